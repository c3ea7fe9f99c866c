/* Compiled as C89 with -pedantic-errors: <tavrin/tavrin_c.h> asks nothing of C99. */
#include <tavrin/tavrin_c.h>

/* A use of every type, so that the compiler reads each declaration. */
size_t tavrin_c89_token_length(const tavrin_tokens* tokens, size_t i);

size_t tavrin_c89_token_length(const tavrin_tokens* tokens, size_t i) {
  const tavrin_token* token = tavrin_tokens_at(tokens, i);
  tavrin_options options = {TAVRIN_MODE_QUERY, 0, TAVRIN_ENCODING_GBK, 0, NULL, 0};
  tavrin_token_callback callback = 0;
  tavrin_status status = TAVRIN_OK;

  (void)options;
  (void)callback;
  (void)status;
  return token ? token->length : 0;
}
