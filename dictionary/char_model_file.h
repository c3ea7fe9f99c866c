// chars.dat, the character model of a dictionary folder (dictionary/char_model.h), and the text
// it is made from (data/char_model.txt, written by scripts/make-char-model). The build turns the
// text into chars.dat beside m.dat and key.dat; a folder without chars.dat has no character model.
// The file does not depend on the words, so it may be copied into any folder.
//
// chars.dat layout (little-endian), so that loading is one read into arrays:
//   offset   0: the mark "TVHM"
//   offset   4: uint32 version (1)
//   offset   8: uint32 character count N
//   offset  12: uint32 0 (reserved)
//   offset  16: 4 doubles, the start log probabilities of states B, M, E, S
//   offset  48: 16 doubles, the transition log probabilities, from B, M, E, S to B, M, E, S
//   offset 176: N uint32, the characters, increasing, each within U+4E00..U+9FD5
//   then        N times 4 doubles, each character's emission log probabilities in B, M, E, S
// so the file is 176 + 36 * N bytes, and exactly that long.
//
// The text: lines of tab-separated fields, states in the order B M E S, "-" for an entry the model
// lacks: `start B M E S`, four lines `trans FROM B M E S`, then `CHAR B M E S` per character in
// code point order. Characters outside U+4E00..U+9FD5 are left out (the model never meets them).
//
// Ownership: the functions return models the caller owns. Thread safety: may be called from any
// thread.
#pragma once

#include <filesystem>
#include <memory>

#include "dictionary/char_model.h"

namespace tavrin {

inline constexpr char kCharModelFileName[] = "chars.dat";

// Reads the text form. Throws DictionaryError naming the file and line when a line is not of the
// layout above.
CharacterModel readCharModelText(const std::filesystem::path& file);

// Writes `file` (under a pending name first, then renamed into place). Throws DictionaryError
// when it cannot be written.
void writeCharModelFile(const CharacterModel& model, const std::filesystem::path& file);

// dicDir/chars.dat, or null when the folder has none. Throws DictionaryError naming the file when
// it is not a regular file, cannot be read or is damaged (a wrong mark, version or size,
// characters out of order or out of range, a value that is not a finite number).
std::shared_ptr<const CharacterModel> loadCharModelFile(const std::filesystem::path& dicDir);

}  // namespace tavrin
