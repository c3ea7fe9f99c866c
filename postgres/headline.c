/*
 * ts_headline for the tavrin parser: PostgreSQL's own headline builder (prsd_headline), told which
 * of our tokens are blanks and which part of a piece matched.
 *
 * PostgreSQL matches a query against a parser token's lexemes, so a piece whose lexemes hold the
 * query's word (中国人民银行 holds 银行) is marked whole. Before the builder runs, each matched Han
 * piece is split at its sub-words: the piece is tokenised again as the dictionary reads it, and
 * the rule is that the parts marked are the piece's own tokens (the piece or a word inside it)
 * that are one of the query's lexemes the piece matched (for a prefix, the shortest of those that
 * begin with it at one place); parts that
 * overlap join, the rest of the piece stays unmarked. Every part keeps the piece's position, and
 * the first marked part carries all the lexemes the piece matched, so the builder finds the same
 * covers as before. A word that begins in the piece and ends in a later one (为生 in 为|生产力,
 * a lexeme the parser gave the piece where it begins) is found by tokenising the piece with the
 * rest of its run, and marked in every piece it covers. The builder knows the default parser's
 * token types only, so each token is then given the default parser's "word" or "blank" type.
 */
#include "postgres.h"
/* PostgreSQL wants its own header first. */

#include "fmgr.h"
#include "tavrin_pg.h"
#include "tsearch/ts_public.h"
#include "tsearch/ts_type.h"
#include "utils/fmgrprotos.h"

PG_FUNCTION_INFO_V1(tavrin_headline);

/* A piece is at most 38 characters; its own tokens are far fewer than this. */
#define MAX_SUB_WORDS 256
/* The longest piece split here (38 characters of up to 4 bytes); a longer one is marked whole. */
#define MAX_PIECE_BYTES 160
/* How far past a piece a word that begins in it is looked for: longer than any word. */
#define MAX_CROSSING_BYTES 96

/* The spans, inside one piece, of its tokens that are among the lexemes it matched. */
typedef struct SubWords {
  TSQuery query;
  QueryOperand** operands; /* the lexemes the piece matched */
  int operand_count;
  int piece_length; /* tokens that begin past it belong to later pieces */
  int starts[MAX_SUB_WORDS];
  int ends[MAX_SUB_WORDS];
  QueryOperand* found[MAX_SUB_WORDS]; /* the lexeme that the span is */
  bool prefix[MAX_SUB_WORDS];         /* found by a prefix lexeme */
  int count;
} SubWords;

static bool is_operand(TSQuery query, const QueryOperand* operand, const char* text,
                       size_t length) {
  const char* lexeme = GETOPERAND(query) + operand->distance;

  if (operand->prefix)
    return length >= operand->length && memcmp(lexeme, text, operand->length) == 0;
  return length == operand->length && memcmp(lexeme, text, length) == 0;
}

/* Called from inside the library: no ERROR. */
static int keep_sub_word(void* context, const tavrin_token* token) {
  SubWords* sub = (SubWords*)context;
  int i;

  if (sub->count == MAX_SUB_WORDS) return 1;
  if ((int)token->start >= sub->piece_length) return 0;
  for (i = 0; i < sub->operand_count; i++) {
    if (is_operand(sub->query, sub->operands[i], token->text, token->length)) {
      int j;

      /* A prefix marks the shortest word that begins with it where several start together. */
      if (sub->operands[i]->prefix)
        for (j = 0; j < sub->count; j++)
          if (sub->prefix[j] && sub->starts[j] == (int)token->start) {
            if ((int)token->end < sub->ends[j]) sub->ends[j] = (int)token->end;
            return 0;
          }
      sub->prefix[sub->count] = sub->operands[i]->prefix;
      sub->found[sub->count] = sub->operands[i];
      sub->starts[sub->count] = (int)token->start;
      sub->ends[sub->count] = (int)token->end;
      sub->count++;
      break;
    }
  }
  return 0;
}

/* Sorts the spans by start and joins those that overlap (a joined span keeps its first lexeme). */
static void join_spans(SubWords* sub) {
  int i, j, n = 0;

  for (i = 1; i < sub->count; i++)
    for (j = i; j > 0 && sub->starts[j] < sub->starts[j - 1]; j--) {
      int s = sub->starts[j], e = sub->ends[j];
      QueryOperand* f = sub->found[j];

      sub->starts[j] = sub->starts[j - 1];
      sub->ends[j] = sub->ends[j - 1];
      sub->found[j] = sub->found[j - 1];
      sub->starts[j - 1] = s;
      sub->ends[j - 1] = e;
      sub->found[j - 1] = f;
    }
  for (i = 0; i < sub->count; i++) {
    if (n > 0 && sub->starts[i] < sub->ends[n - 1]) {
      if (sub->ends[i] > sub->ends[n - 1]) sub->ends[n - 1] = sub->ends[i];
    } else {
      sub->starts[n] = sub->starts[i];
      sub->ends[n] = sub->ends[i];
      sub->found[n] = sub->found[i];
      n++;
    }
  }
  sub->count = n;
}

/*
 * The entries made from the parser's: a whole piece keeps its text (and the copies that repeat it
 * share it, as PostgreSQL's own do); a part of a piece gets a copy of its bytes.
 */
typedef struct Words {
  HeadlineWordEntry* items;
  int count;
  int room;
} Words;

static HeadlineWordEntry* add_word(Words* words, const HeadlineWordEntry* like, int from, int to) {
  HeadlineWordEntry* word;

  if (words->count == words->room) {
    words->room *= 2;
    words->items = repalloc(words->items, sizeof(HeadlineWordEntry) * words->room);
  }
  word = &words->items[words->count++];
  *word = *like;
  word->len = to - from;
  /*
   * PostgreSQL's headline writer pfree()s each word it leaves out of the headline, so a part of a
   * piece must be a chunk of its own: never a pointer into the piece's text.
   */
  if (from != 0 || to != like->len) {
    word->word = palloc(to - from + 1);
    memcpy(word->word, like->word + from, to - from);
    word->word[to - from] = '\0';
  }
  return word;
}

/* The parser's Han pieces: a word that the query names may begin in any of them. */
static bool is_han_piece(int type) {
  return type == TAVRIN_TOKEN_WORD || type == TAVRIN_TOKEN_STRETCH || type == TAVRIN_TOKEN_RUN ||
         type == TAVRIN_TOKEN_CHAR;
}

/*
 * The piece at prs->words[i] and the Han pieces after it in its run, as far as
 * MAX_CROSSING_BYTES past it, copied into `run` (whole pieces only). Returns the bytes copied.
 */
static int piece_and_run_after(const HeadlineParsedText* prs, int i, char* run) {
  int used = prs->words[i].len, k;

  memcpy(run, prs->words[i].word, used);
  for (k = i + 1; k < prs->curwords; k++) {
    const HeadlineWordEntry* next = &prs->words[k];

    if (next->repeated) continue;
    if (!is_han_piece(next->type) || used + next->len > prs->words[i].len + MAX_CROSSING_BYTES)
      break;
    memcpy(run + used, next->word, next->len);
    used += next->len;
  }
  return used;
}

/*
 * Splits each matched Han piece of `prs` at the sub-words that matched (see the rule above). A
 * word that begins in a piece and ends in a later one (为生 in 为|生产力) is marked in each: its
 * part in a later piece is marked with the lexeme and the position of the piece where it began,
 * so the builder's covers see no lexeme at a position the document did not give it.
 */
static void split_matched_pieces(HeadlineParsedText* prs, TSQuery query) {
  Words words = {palloc(sizeof(HeadlineWordEntry) * (prs->curwords + 16)), 0, prs->curwords + 16};
  SubWords* sub = palloc(sizeof(SubWords));
  QueryOperand** operands = palloc(sizeof(QueryOperand*) * (query->size + 1));
  char* run = palloc(MAX_PIECE_BYTES + MAX_CROSSING_BYTES);
  int carried = 0; /* bytes still to mark of a word that began in an earlier piece */
  QueryOperand* carried_item = NULL;
  WordEntryPos carried_pos = 0;
  int i = 0;

  sub->query = query;
  while (i < prs->curwords) {
    HeadlineWordEntry piece = prs->words[i];
    int matched = 0, j, at = 0, marked = 0;

    if (piece.repeated || !is_han_piece(piece.type) || (piece.item == NULL && carried == 0) ||
        piece.len > MAX_PIECE_BYTES) {
      if (!piece.repeated && !is_han_piece(piece.type)) carried = 0;
      add_word(&words, &piece, 0, piece.len);
      i++;
      continue;
    }
    sub->count = 0;
    if (piece.item != NULL) {
      /* The piece's entry and the copies that hold its other matched lexemes. */
      operands[0] = piece.item;
      matched = 1;
      while (i + matched < prs->curwords && prs->words[i + matched].repeated &&
             prs->words[i + matched].word == piece.word && matched <= query->size)
        operands[matched] = prs->words[i + matched].item, matched++;
      sub->operands = operands;
      sub->operand_count = matched;
      sub->piece_length = piece.len;
      tavrin_pg_tokenize_each(run, (size_t)piece_and_run_after(prs, i, run), 1, keep_sub_word, sub);
      join_spans(sub);
    }
    if (carried == 0 && (sub->count == 0 ||
                         (sub->count == 1 && sub->starts[0] == 0 && sub->ends[0] == piece.len))) {
      for (j = 0; j < matched; j++) add_word(&words, &prs->words[i + j], 0, piece.len);
      i += matched;
      continue;
    }
    if (carried > 0) {
      int head = carried < piece.len ? carried : piece.len;

      carried -= head;
      /* A word of the piece's own that covers the head marks it in one part. */
      if (sub->count == 0 || sub->starts[0] > 0 || sub->ends[0] < head) {
        HeadlineWordEntry* part = add_word(&words, &piece, 0, head);

        part->item = carried_item;
        part->pos = carried_pos;
        at = head;
      }
    }
    for (j = 0; j < sub->count; j++) {
      HeadlineWordEntry plain = piece;
      int from = sub->starts[j] > at ? sub->starts[j] : at;
      int to = sub->ends[j] < piece.len ? sub->ends[j] : piece.len;
      int k;

      /* Past the piece: the rest is marked in the pieces after it. */
      if (sub->ends[j] - piece.len > carried) {
        carried = sub->ends[j] - piece.len;
        carried_item = sub->found[j];
        carried_pos = piece.pos;
      }
      if (from >= to) continue;
      plain.item = NULL;
      if (from > at) add_word(&words, &plain, at, from);
      add_word(&words, &piece, from, to)->item = sub->found[j];
      /* Every lexeme the piece matched stays at its position, for the builder's covers. */
      if (!marked)
        for (k = 0; k < matched; k++) {
          HeadlineWordEntry* copy = add_word(&words, &piece, from, to);

          copy->item = operands[k];
          copy->repeated = 1;
        }
      marked = 1;
      at = to;
    }
    if (at < piece.len) {
      HeadlineWordEntry plain = piece;

      plain.item = NULL;
      add_word(&words, &plain, at, piece.len);
    }
    /* Matched, yet every match lies in the head a word from before covers: keep its lexemes. */
    if (!marked)
      for (j = 0; j < matched; j++) {
        HeadlineWordEntry* copy = add_word(&words, &piece, 0, piece.len);

        copy->item = operands[j];
        copy->repeated = 1;
      }
    i += matched > 0 ? matched : 1;
  }
  pfree(run);
  pfree(sub);
  pfree(operands);
  pfree(prs->words);
  prs->words = words.items;
  prs->curwords = words.count;
  prs->lenwords = words.room;
}

static int default_parser_type(const char* alias) {
  LexDescr* descr = (LexDescr*)DatumGetPointer(DirectFunctionCall1(prsd_lextype, (Datum)0));
  int i;

  for (i = 0; descr[i].lexid != 0; i++)
    if (strcmp(descr[i].alias, alias) == 0) return descr[i].lexid;
  elog(ERROR, "tavrin: the default text search parser has no token type \"%s\"", alias);
  return 0;
}

Datum tavrin_headline(PG_FUNCTION_ARGS) {
  static int word_type = 0;
  static int blank_type = 0;
  HeadlineParsedText* prs = (HeadlineParsedText*)PG_GETARG_POINTER(0);
  TSQuery query = PG_GETARG_TSQUERY(2);
  int i;

  if (word_type == 0) {
    word_type = default_parser_type("word");
    blank_type = default_parser_type("blank");
  }
  if (prs->curwords > 0) split_matched_pieces(prs, query);
  for (i = 0; i < prs->curwords; i++)
    prs->words[i].type = prs->words[i].type == TAVRIN_PG_BLANK ? blank_type : word_type;
  return DirectFunctionCall3(prsd_headline, PG_GETARG_DATUM(0), PG_GETARG_DATUM(1),
                             PointerGetDatum(query));
}
