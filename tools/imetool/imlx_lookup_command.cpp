// imetool imlx-lookup FILE WORD: the word id and unigram value of a word.

#include <iostream>

#include "command.h"
#include "data/format/lexicon.h"

namespace imetool {
namespace {

int run_imlx_lookup(const std::vector<std::string>& args) {
  if (args.size() != 2) return fail("usage: imetool imlx-lookup FILE WORD");
  auto lex = ime::format::Lexicon::open(args[0]);
  if (!lex) return fail(lex.error().message());
  const auto id = lex->word_id(args[1]);
  if (!id) {
    std::cout << "not found\n";
    return 1;
  }
  std::cout << "id: " << *id << "\nunigram: " << lex->unigram(*id) << '\n';
  return 0;
}

const Registration kRegistration{
    {"imlx-lookup", "imlx-lookup FILE WORD   word id and unigram value of WORD", run_imlx_lookup}};

}  // namespace
}  // namespace imetool
