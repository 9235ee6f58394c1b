// imetool imlx-info FILE: the header of an IMLX lexicon, its counts and
// whether its checksum holds, or why it cannot be opened.

#include <iostream>

#include "base/sha256.h"
#include "command.h"
#include "data/format/lexicon.h"

namespace imetool {
namespace {

using ime::format::Lexicon;

int run_imlx_info(const std::vector<std::string>& args) {
  if (args.size() != 1) return fail("usage: imetool imlx-info FILE");
  auto opened = Lexicon::open_with(args[0], false);
  if (!opened) return fail(opened.error().message());
  const Lexicon& lex = *opened;
  std::cout << "version: " << lex.version() << '\n'
            << "language: " << (lex.lang().empty() ? "(none)" : lex.lang()) << '\n'
            << "words: " << lex.word_count() << '\n'
            << "unigram total: " << lex.uni_total() << '\n'
            << "bigram contexts: " << lex.bi_ctx_count() << " (rows " << lex.bi_row_count() << ")\n"
            << "trigram contexts: " << lex.tri_ctx_count() << " (rows " << lex.tri_row_count() << ")\n"
            << "phrases: " << lex.phrase_count() << '\n'
            << "flags: " << lex.flags() << '\n';
  if (lex.has_kneser_ney()) {
    std::cout << "kneser-ney: bigram discount " << lex.bi_discount() << ", trigram discount "
              << lex.tri_discount() << ", continuation total " << lex.cont_total() << '\n';
  }
  if (lex.prob_scale()) std::cout << "probability scale: " << *lex.prob_scale() << '\n';
  if (lex.source_identity()) std::cout << "source identity: " << ime::to_hex(*lex.source_identity()) << '\n';
  std::cout << "size: " << lex.file_bytes().size() << " bytes\n";
  if (lex.version() < 2) {
    std::cout << "checksum: none\n";
    return 0;
  }
  const std::uint64_t computed = ime::format::compute_checksum(lex.file_bytes(), lex.version());
  if (computed != lex.checksum()) {
    std::cout << "checksum: " << ime::format::OpenError::checksum(lex.checksum(), computed).message() << '\n';
    return 1;
  }
  std::cout << "checksum: ok\n";
  return 0;
}

const Registration kRegistration{
    {"imlx-info", "imlx-info FILE   header, counts and checksum status of an IMLX lexicon", run_imlx_info}};

}  // namespace
}  // namespace imetool
