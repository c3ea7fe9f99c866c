/* Compiled as C89 with -pedantic-errors: <tavrin/tavrin_c.h> asks nothing of C99. */
#include <tavrin/tavrin_c.h>

/* A use of every type, so that the compiler reads each declaration. */
size_t tavrin_c89_token_length(const tavrin_tokens* tokens, size_t i);

size_t tavrin_c89_token_length(const tavrin_tokens* tokens, size_t i) {
  const tavrin_token* token = tavrin_tokens_at(tokens, i);
  tavrin_options options = TAVRIN_OPTIONS_INIT;
  tavrin_token_callback callback = 0;
  tavrin_status status = TAVRIN_OK;

  options.mode = TAVRIN_MODE_QUERY;
  options.encoding = TAVRIN_ENCODING_GBK;
  (void)options;
  (void)callback;
  (void)status;
  return token ? token->length : 0;
}
