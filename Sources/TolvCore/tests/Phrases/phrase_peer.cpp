// A second process over the same phrase file: "add FILE PREFIX COUNT" adds
// COUNT phrases whose texts are PREFIX followed by their number.
#include <cstdlib>
#include <iostream>
#include <string>

#include "TolvCore/Phrases/phrase_store.h"

int main(int argc, char** argv) {
  if (argc != 5 || std::string(argv[1]) != "add") {
    std::cerr << "usage: tolv_phrase_peer add FILE PREFIX COUNT\n";
    return 2;
  }
  tolv::core::PhraseStore store(argv[2]);
  const int count = std::atoi(argv[4]);
  for (int i = 0; i < count; ++i) {
    if (!store.add(std::string(argv[3]) + std::to_string(i), "")) return 1;
  }
  return 0;
}
