/*
 * Builds fixed candidate lists in three scripts and picks one by language. The list functions wrap
 * their words with candidate(), which varies just the word and the origin and gives every other
 * field the same value. listFor() sends ug and kkArab to one list and falls back to the Chinese
 * one. Nothing is shared: each call builds a new list.
 */
#include "TolvType/tools/candidate_fixture.h"

#include <utility>

namespace tolv::app::fixture {

using core::CandidateOrigin;

core::Candidate candidate(std::string word, CandidateOrigin origin) {
  return core::Candidate(std::move(word), 0, -1, std::nullopt, std::nullopt, origin, std::nullopt,
                         std::nullopt);
}

std::vector<core::Candidate> chineseList() {
  std::vector<core::Candidate> list;
  for (const char* word : {"中国", "中国人", "种", "中", "重", "终于", "钟表", "众多",
                           "中国人民银行总行营业部", "忠诚", "中央", "中文", "重要", "肿", "仲"}) {
    list.push_back(candidate(word));
  }
  // The three inserts go from front to back, so each index is also the final place: the emoji ends
  // at 3, "zhong" at 6 and the phrase at 8 of 18 entries. In another order, later inserts would
  // shift earlier ones.
  list.insert(list.begin() + 3, candidate("🇨🇳", CandidateOrigin::emoji()));
  list.insert(list.begin() + 6, candidate("zhong", CandidateOrigin::english()));
  list.insert(list.begin() + 8, candidate("中华人民共和国", CandidateOrigin::phrase()));
  return list;
}

std::vector<core::Candidate> mongolianList() {
  std::vector<core::Candidate> list;
  for (const char* word : {"ᠮᠣᠩᠭᠣᠯ", "ᠪᠢᠴᠢᠭ", "ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ ᠦᠨ ᠦᠰᠦᠭ ᠢ ᠳᠡᠭᠡᠷᠡ ᠡᠴᠡ ᠳᠣᠣᠰ\u202Fᠢ ᠪᠢᠴᠢᠨ᠎ᠡ", "ᠦᠰᠦᠭ",
                           "ᠬᠡᠯᠡ", "ᠮᠣᠷᠢ", "ᠨᠣᠮ", "ᠰᠤᠷᠭᠠᠭᠤᠯᠢ", "ᠠᠭᠤᠯᠠ", "ᠭᠣᠣᠯ", "ᠲᠡᠨᠭᠷᠢ", "ᠨᠠᠷᠠ"}) {
    list.push_back(candidate(word));
  }
  return list;
}

std::vector<core::Candidate> uyghurList() {
  std::vector<core::Candidate> list;
  for (const char* word :
       {"ئۇيغۇر", "تىل", "يېزىق", "كىتاب", "مەكتەپ", "ئۇيغۇرچە يېزىق ۋە ھەرپلەر", "دوست"}) {
    list.push_back(candidate(word));
  }
  return list;
}

std::vector<core::Candidate> listFor(core::Language language) {
  switch (language) {
    case core::Language::mvf:
      return mongolianList();
    case core::Language::ug:
    case core::Language::kkArab:
      return uyghurList();
    default:
      return chineseList();
  }
}

}  // namespace tolv::app::fixture
