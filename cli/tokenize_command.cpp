// `tavrin tokenize [FILE...]`: every input line is one document; one output line per input line, in
// input order, holding the document's tokens: plain, the token texts separated by one space;
// --json, {"tokens":[{"text","kind","pos","start","end"},...]} with start and end as byte offsets
// into the input line as given (in its own encoding; with --html, every file is one page and the
// offsets are into its bytes). --query gives query-mode tokens, --whole-runs adds the whole Han
// runs, --character-model joins the path's single characters by the character model,
// --stop-words FILE drops the words of a list, --pinyin adds pinyin tokens.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/dictionary_option.h"
#include "cli/document_output.h"
#include "cli/document_reader.h"
#include "cli/input_options.h"
#include "cli/warc_output.h"
#include "tavrin/output.h"
#include "tavrin/tavrin.h"

namespace tavrin::cli {

namespace {

// Registers the `tokenize` subcommand and runs it: command line values gather in one options
// object, which the parse callback hands to runTokenize. That loads the dictionary and any stop
// words, settles one set of token options, and wraps it in writers that turn a document into
// output text. Some writers collect all tokens of a document first, others pass text on while
// tokens are still being made. The shared drivers for WARC records, pages, whole input or lines
// then read the input and call these writers, and their result becomes the exit status.
struct TokenizeOptions {
  InputOptions input;
  std::string dic;
  std::vector<std::string> userDicts;  // --user-dict, in order
  bool json = false;
  bool whole = false;
  bool query = false;
  bool wholeRuns = false;
  bool characterModel = false;
  // Empty means no list: runTokenize then loads nothing and leaves the token options with a null
  // stop word pointer.
  std::string stopWords;
  bool pinyin = false;
};

// Returns the command's exit status. Everything the writers refer to is a local of this function,
// so the drivers must be done with the writers by the time they return, as nothing here outlives
// that.
int runTokenize(const TokenizeOptions& options) {
  const std::optional<Dictionary> dictionary =
      loadCommandDictionary(options.dic, options.userDicts);
  if (!dictionary) return kDictionaryExitStatus;
  std::shared_ptr<const StopWords> stopWords;
  // Loaded before any input is read, so a bad list ends the command with no output, under the same
  // status as a dictionary that fails to load.
  if (!options.stopWords.empty()) {
    try {
      stopWords = StopWords::load(options.stopWords);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tavrin: cannot load the stop words: %s\n", e.what());
      return kDictionaryExitStatus;
    }
  }
  InputOptions input = options.input;  // settled by runOverInput before any document is read
  const bool json = options.json;
  TokenOptions tokenOptions;
  // --query excludes --whole-runs and --pinyin on the command line, so those two are set only
  // together with Index; the character model and the stop words go with either mode.
  tokenOptions.mode = options.query ? TokenMode::Query : TokenMode::Index;
  tokenOptions.wholeRuns = options.wholeRuns;
  tokenOptions.characterModel = options.characterModel;
  tokenOptions.stopWords = stopWords.get();  // kept alive here until every document is done
  tokenOptions.pinyin = options.pinyin;
  // Holds `input` by reference, because its encoding is settled only after this lambda is made; a
  // copy would keep the unsettled value. The token options are copied, but the stop word pointer
  // inside them still refers to the list held above.
  const DocumentWriter write = [&input, json, tokenOptions](Segmenter& segmenter,
                                                            std::string_view document,
                                                            std::string& out) {
    // One result object per worker thread, reused for every document it tokenises.
    thread_local Tokens tokens;
    segmenter.tokenize(document, tokenOptions, tokens, input.encoding);
    if (json) {
      appendJsonTokens(out, tokens);
      // This path has the document's bytes but no PageText and no file name to report, hence the
      // null page and the empty name.
      if (input.reportsEncoding()) appendPageFields(out, input, nullptr, {});
    } else {
      appendPlainTokens(out, tokens);
    }
  };
  const PageWriter writePage = [&input, json, tokenOptions](
                                   Segmenter& segmenter, const PageText& page,
                                   std::string_view file, std::string& out) {
    // A separate object from the one in `write`: each lambda has its own per thread.
    thread_local Tokens tokens;
    segmenter.tokenize(page, tokenOptions, tokens);
    if (json) {
      appendJsonTokens(out, tokens);
      if (input.reportsEncoding()) appendPageFields(out, input, &page, file);
    } else {
      appendPlainTokens(out, tokens);
    }
  };
  // A huge document gives many times its size in tokens: they are written as they are made.
  const StreamedDocumentWriter streamed = [&input, json, tokenOptions](
                                              Segmenter& segmenter, std::string_view document,
                                              std::string& out, const DrainOutput& drain) {
    // Made anew for each document, since it carries state from the first token to finish().
    StreamedTokenOutput output(json);
    bool drained = true;
    segmenter.forEachToken(
        document, tokenOptions,
        [&](const Token& token) {
          output.add(out, token);
          // Tested after each token, so `out` passes the limit by no more than the text of the
          // token just added before it is drained. A failed drain goes back to forEachToken as
          // false, and to the caller as this writer's result.
          if (out.size() > kDrainBytes) drained = drain(out);
          return drained;
        },
        input.encoding);
    // Also runs after a failed drain. What it appends stays in `out` for the caller, and page
    // fields come after it, in the same order as in the writers that collect their tokens.
    output.finish(out);
    if (json && input.reportsEncoding()) appendPageFields(out, input, nullptr, {});
    return drained;
  };
  // Taken before runOverInput, so WARC input does not pass through it. These writers therefore
  // capture no `input` and append no page fields themselves.
  if (input.warc) {
    const WarcWriter warcWrite = [json, tokenOptions](Segmenter& segmenter, const PageText& page,
                                                      std::string& out) {
      thread_local Tokens tokens;
      segmenter.tokenize(page, tokenOptions, tokens);
      if (json) {
        appendJsonTokens(out, tokens);
      } else {
        appendPlainTokens(out, tokens);
      }
    };
    const StreamedWarcWriter warcStreamed = [json, tokenOptions](
                                                Segmenter& segmenter, const PageText& page,
                                                std::string& out, const DrainOutput& drain) {
      StreamedTokenOutput output(json);
      bool drained = true;
      // Named and not const because its address travels as a plain void* and is cast back through
      // decltype(add).
      auto add = [&](const Token& token) {
        output.add(out, token);
        if (out.size() > kDrainBytes) drained = drain(out);
        return drained;
      };
      // This overload takes a function pointer and a context rather than a callable. Only a lambda
      // without captures converts to a function pointer, so the state reaches it through `add`,
      // which lives until the call returns.
      segmenter.tokenize(
          page, tokenOptions,
          [](void* context, const Token& token) {
            return (*static_cast<decltype(add)*>(context))(token);
          },
          &add);
      output.finish(out);
      return drained;
    };
    return writeEachWarcRecord("tokenize", input, *dictionary, json, warcWrite, &warcStreamed);
  }
  // The same for a long line read through the page path (an encoding other than UTF-8 or GBK).
  const StreamedPageWriter streamedPage = [&input, json, tokenOptions](
                                              Segmenter& segmenter, const PageText& page,
                                              std::string& out, const DrainOutput& drain) {
    StreamedTokenOutput output(json);
    bool drained = true;
    auto add = [&](const Token& token) {
      output.add(out, token);
      if (out.size() > kDrainBytes) drained = drain(out);
      return drained;
    };
    segmenter.tokenize(
        page, tokenOptions,
        [](void* context, const Token& token) {
          return (*static_cast<decltype(add)*>(context))(token);
        },
        &add);
    output.finish(out);
    if (json && input.reportsEncoding()) appendPageFields(out, input, &page, {});
    return drained;
  };
  // Holds the addresses of the two streamed writers, so both must stay in scope until runOverInput
  // returns.
  const DocumentWriters writers{write, writePage, &streamed, &streamedPage};
  // The order of the tests matters: with both --html and --whole set, the input is handled page by
  // page. Pages get only the collecting writer, while the other two drivers receive all four and
  // can stream.
  return runOverInput("tokenize", input, options.whole,
                      [&](DocumentReader& reader, bool& writeFailed, std::string& firstBadLine) {
                        if (input.html) {
                          return writeEachPage(reader, *dictionary, input, writePage, writeFailed);
                        }
                        if (options.whole) {
                          return writeWhole(reader, *dictionary, input, writers, writeFailed);
                        }
                        return writeEachLine(reader, *dictionary, input, writers, writeFailed,
                                             firstBadLine);
                      });
}

}  // namespace

void addTokenizeCommand(CLI::App& app, int& exitStatus) {
  // Shared with the callback, which runs during app.parse(), after this function has returned.
  // CLI11 writes the parsed values straight into these fields, so the object must live that long.
  auto options = std::make_shared<TokenizeOptions>();
  CLI::App* command =
      app.add_subcommand("tokenize", "Tokens for a search index, with positions and byte offsets");
  command->footer(
      "Every input line is one document, and one line is written for it, in input order: its "
      "tokens in text order. Positions count units (a Han character, or a whole number or Latin "
      "run) and a token is at the position of its first unit. Index mode (the default) gives every "
      "piece, and after each the other dictionary words that start inside it (colocated); "
      "--query gives the pieces only, for what a user types into a search box. Plain output is "
      "the token texts separated by one space; --json gives each token's text, kind (word, "
      "stretch, char, number, latin, run), position and byte offsets into the input line. A line "
      "ends at CR LF, LF or a lone CR; with --html, every input file is one page. "
      "With --warc every page of the WARC files is one document, its line led by its URI and a TAB "
      "(--json: \"uri\" and \"record\" fields, offsets into the record's payload); damaged records "
      "are warnings. "
      "Exit status 0 when all is done; 1 when an input cannot be "
      "read (the others are still done) or the output cannot be written; 2 when the dictionary "
      "or the stop words cannot be loaded or the command line cannot be understood.");
  addDictionaryOption(*command, options->dic, options->userDicts);
  command->add_flag("--json", options->json,
                    "Write one JSON object {\"tokens\":[{\"text\":..,\"kind\":..,\"pos\":..,"
                    "\"start\":..,\"end\":..},...]} per document (with --encoding auto or "
                    "--html also \"encoding\" and \"encoding_source\"; with --html \"file\", "
                    "\"title\" and \"description\")");
  // Kept so that later options can exclude it. CLI11 applies an exclusion both ways: `tokenize
  // --query --pinyin` is a parse error in either order, and main turns it into status 2.
  CLI::Option* query = command->add_flag("--query", options->query,
                                         "Query mode: the pieces only, no colocated words");
  command
      ->add_flag("--whole-runs", options->wholeRuns,
                 "Also give each Han run of three or more characters whole, at the position of "
                 "its first character")
      ->excludes(query);
  command->add_flag("--character-model", options->characterModel,
                    "Join two or more single characters of the path into the words of the "
                    "dictionary folder's character model (chars.dat), as jieba's HMM does");
  command
      ->add_option("--stop-words", options->stopWords,
                   "Give no token for the words of FILE (UTF-8, one word a line), in both modes; "
                   "the positions after a dropped word move up, so phrases meet across it")
      ->type_name("FILE");
  command
      ->add_flag("--pinyin", options->pinyin,
                 "Index mode: after each Han token also its pinyin in full and by initials "
                 "(zhongguo, zg), at its position")
      ->excludes(query);
  CLI::Option* whole =
      command->add_flag("--whole", options->whole, "Treat the whole input as one document");
  // The exclusion applies to the option that addInputOptions returns, the thread count: --whole
  // makes a single document, which leaves nothing to share out among threads.
  addInputOptions(*command, options->input,
                  "Number of threads (default: all cores); output order is kept")
      ->excludes(whole);
  // `options` is captured by value to keep the object alive, `exitStatus` by reference so that the
  // result reaches main's variable.
  command->callback([options, &exitStatus] { exitStatus = runTokenize(*options); });
}

}  // namespace tavrin::cli
