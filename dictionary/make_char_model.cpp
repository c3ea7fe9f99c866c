// Build step: turns the character model's text (data/char_model.txt) into chars.dat of the
// shipped dictionary folder (dictionary/char_model_file.h).
//
// Usage: make_char_model TEXT OUTPUT
#include <cstdio>
#include <exception>

#include "dictionary/char_model_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_char_model TEXT OUTPUT\n");
    return 2;
  }
  try {
    const tavrin::CharacterModel model = tavrin::readCharModelText(argv[1]);
    tavrin::writeCharModelFile(model, argv[2]);
    std::printf("make_char_model: %zu characters written to %s\n", model.characters().size(),
                argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_char_model: %s\n", e.what());
    return 1;
  }
  return 0;
}
