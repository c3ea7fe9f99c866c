// Compiles only when a user's program sees tavrin's public headers and none of its internal ones:
// the folders' headers are the core library's own, whatever way tavrin was brought in.
#if !__has_include(<tavrin/tavrin.h>) || !__has_include(<tavrin/tokens.h>)
#error "the public headers are not on the include path"
#endif

#if __has_include("dictionary/table.h") || __has_include(<dictionary/table.h>)
#error "dictionary/table.h, internal to tavrin, is on a user's include path"
#endif
#if __has_include("text/codec.h") || __has_include(<text/codec.h>)
#error "text/codec.h, internal to tavrin, is on a user's include path"
#endif
#if __has_include("segmenter/state.h") || __has_include(<segmenter/state.h>)
#error "segmenter/state.h, internal to tavrin, is on a user's include path"
#endif
#if __has_include("index/word_index.h") || __has_include(<index/word_index.h>)
#error "index/word_index.h, internal to tavrin, is on a user's include path"
#endif
#if __has_include("library/segmenter_state.h") || __has_include(<library/segmenter_state.h>)
#error "library/segmenter_state.h, internal to tavrin, is on a user's include path"
#endif
#if __has_include("cli/commands.h") || __has_include(<cli/commands.h>)
#error "cli/commands.h, internal to tavrin, is on a user's include path"
#endif

int main() {
  return 0;
}
