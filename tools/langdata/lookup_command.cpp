// imetool lookup LANG|FILE WORD...: each word's id and weight in a language's
// lexicon, read straight from the file (no engine, so every language works).

#include <iostream>

#include "command.h"
#include "data/format/lexicon.h"
#include "language_path.h"

namespace imetool {
namespace {

int run_lookup(const std::vector<std::string>& args) {
  if (args.size() < 2) return fail("usage: imetool lookup LANG|FILE WORD...");
  auto path = tolv::langdata::lexicon_argument(args[0]);
  if (!path) return fail(path.error().message);
  auto lexicon = ime::format::Lexicon::open(*path);
  if (!lexicon) return fail(lexicon.error().message());
  int status = 0;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const auto id = lexicon->word_id(args[i]);
    if (!id) {
      std::cout << args[i] << "\tnot found\n";
      status = 1;
      continue;
    }
    std::cout << args[i] << "\tid " << *id << "\tweight " << lexicon->unigram(*id) << '\n';
  }
  return status;
}

const Registration kRegistration{
    {"lookup", "lookup LANG|FILE WORD...   id and weight of each word in a language's lexicon", run_lookup}};

}  // namespace
}  // namespace imetool
