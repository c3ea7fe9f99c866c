// Bounding how deeply a page nests its elements before gumbo builds its tree. gumbo's tree
// builder walks the stack of open elements for many tags, so its time grows with the square of
// the depth (80,000 nested <div>: 12 s; a million: hours). A page that nests deeper than the
// bound is read with the tags below it left out: each stretch of them (with the spaces between)
// becomes a comment of the same length, or spaces when too short for one, so that every offset
// stays and their text is kept, as text of the element at the bound.
//
// The depth is an estimate made in one pass over the markup, as the tree builder would nest the
// elements: void elements, raw text (script, style, textarea, ...), comments, and the elements
// that a later one of their kind closes (p, li, td, a, ...) add nothing; an end tag closes the
// innermost open element of its name and those inside it; <x/> nests but in svg and math.
//
// Ownership: none kept; the scratch is per thread. Thread safety: may be called from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin::web {

// Deeper than any page written for people (browsers stop nesting at a few hundred); gumbo builds
// a tree this deep in some 50 ms.
inline constexpr std::size_t kMaxHtmlDepth = 4096;

// False when `html` nests at most `maxDepth` elements deep (`out` untouched). Else true, with
// `out` a copy of `html` in which each start tag that would open an element below that depth,
// and the end tag that closes it, is left out as said above.
bool flattenDeepNesting(std::string_view html, std::size_t maxDepth, std::string& out);

}  // namespace tavrin::web
