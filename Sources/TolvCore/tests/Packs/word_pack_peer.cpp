// The other process of the word-pack store's two-process tests.
//   save ROOT LANG PREFIX COUNT  save packs PREFIX0 .. PREFIX<COUNT-1>
//   churn ROOT LANG ID           save ID over and over, alternating two bodies
//                                (see churnBody); prints "ready" after the first
//                                save and runs until it is killed
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TolvCore/Packs/word_pack_store.h"
#include "TolvCore/tests/Packs/word_pack_peer.h"

namespace {

using tolv::core::Language;
using tolv::core::WordPackMeta;
using tolv::core::WordPackStore;

int save(WordPackStore& store, Language language, const std::string& prefix, int count) {
  for (int i = 0; i < count; ++i) {
    const WordPackMeta meta{.id = prefix + std::to_string(i), .name = "peer"};
    if (!store.save(language, meta, "词\t1\n", "", i)) return 1;
  }
  return 0;
}

int churn(WordPackStore& store, Language language, const std::string& id) {
  for (long round = 0;; ++round) {
    const WordPackMeta meta{.id = id, .version = round};
    if (!store.save(language, meta, tolv::core::testing::churnBody(round % 2), "",
                    static_cast<double>(round))) {
      return 1;
    }
    if (round == 0) {
      std::puts("ready");
      std::fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::string command = argv[1];
  WordPackStore store(argv[2]);
  const auto language = tolv::core::languageFrom(argv[3]);
  if (!language) return 2;
  if (command == "save" && argc == 6) return save(store, *language, argv[4], std::atoi(argv[5]));
  if (command == "churn") return churn(store, *language, argv[4]);
  return 2;
}
