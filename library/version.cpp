#include "tavrin/tavrin.h"

namespace tavrin {

const char* version() {
  return TAVRIN_VERSION;
}

const char* tokenKindName(TokenKind kind) {
  switch (kind) {
    case TokenKind::Word:
      return "word";
    case TokenKind::Stretch:
      return "stretch";
    case TokenKind::Character:
      return "char";
    case TokenKind::Number:
      return "number";
    case TokenKind::Latin:
      return "latin";
    case TokenKind::Run:
      return "run";
  }
  return "word";
}

}  // namespace tavrin
