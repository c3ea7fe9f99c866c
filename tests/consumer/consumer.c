/* The C program of a user: only <tavrin/tavrin_c.h>, built against an installed tavrin. It prints
   what consumer.cpp prints. */
#include <stdio.h>
#include <string.h>
#include <tavrin/tavrin_c.h>

/* Returns 1 so that main can pass the result straight on as its exit status; a null message is
   printed as "out of memory". */
static int fail(const char* message) {
  fprintf(stderr, "consumer: %s\n", message ? message : "out of memory");
  return 1;
}

int main(int argc, char** argv) {
  const char* text = "中国人民银行发布公告";
  tavrin_options query = TAVRIN_OPTIONS_INIT;
  tavrin_dictionary* dictionary = NULL;
  tavrin_segmenter* segmenter = NULL;
  tavrin_items* items = tavrin_items_new();
  tavrin_tokens* tokens = tavrin_tokens_new();
  char* message = NULL;
  size_t i;

  query.mode = TAVRIN_MODE_QUERY;
  /* The || chain stops at the first failure, so each call runs only once the handles it needs
     exist. Without an argument the path is NULL, where consumer.cpp calls loadDefault. */
  if (tavrin_dictionary_load(argc > 1 ? argv[1] : NULL, &dictionary, &message) != TAVRIN_OK ||
      tavrin_segmenter_new(dictionary, &segmenter, &message) != TAVRIN_OK ||
      tavrin_segment(segmenter, text, strlen(text), TAVRIN_ENCODING_UTF8, items, &message) !=
          TAVRIN_OK ||
      tavrin_tokenize(segmenter, "銀行", strlen("銀行"), &query, tokens, &message) != TAVRIN_OK)
    return fail(message);
  for (i = 0; i < tavrin_items_word_count(items); i++) {
    size_t length;
    const char* word = tavrin_items_word(items, i, &length);
    /* The length comes back separately and bounds the print; the precision of %.*s must be an int,
       hence the cast. */
    printf("%.*s ", (int)length, word);
  }
  printf("|");
  for (i = 0; i < tavrin_tokens_count(tokens); i++) {
    const tavrin_token* t = tavrin_tokens_at(tokens, i);
    printf(" %.*s@%lu-%lu", (int)t->length, t->text, (unsigned long)t->start,
           (unsigned long)t->end);
  }
  printf("\n");
  tavrin_tokens_free(tokens);
  tavrin_items_free(items);
  /* The segmenter was made from the dictionary, so it is freed first. */
  tavrin_segmenter_free(segmenter);
  tavrin_dictionary_free(dictionary);
  return 0;
}
