#include "library/token_kind_names.h"
#include "tavrin/tavrin.h"

namespace tavrin {

const char* version() {
  return TAVRIN_VERSION;
}

const char* tokenKindName(TokenKind kind) {
  // A value outside the enumeration (a cast) is named like the first kind, as before.
  return kind <= TokenKind::Run ? tokenKindView(kind).data() : kTokenKindNames[0].data();
}

}  // namespace tavrin
