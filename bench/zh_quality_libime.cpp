/*
 * Turns a string of pinyin keys into a list of candidate texts through libime. The dictionary and
 * language model are loaded once, when the object is built; each page call then reuses the one
 * context, clearing it before it types, and selects no candidate.
 */
#include "zh_quality_libime.h"

#include <libime/core/languagemodel.h>
#include <libime/core/userlanguagemodel.h>
#include <libime/pinyin/pinyincontext.h>
#include <libime/pinyin/pinyindictionary.h>
#include <libime/pinyin/pinyinencoder.h>
#include <libime/pinyin/pinyinime.h>

#include <stdexcept>

namespace tolv::bench {

struct LibimePinyin::State {
  // Declared before context, which is built from its address: members are built in this order and
  // destroyed in reverse.
  libime::PinyinIME ime;
  libime::PinyinContext context;

  State()
      : ime(std::make_unique<libime::PinyinDictionary>(),
            std::make_unique<libime::UserLanguageModel>(
                libime::DefaultLanguageModelResolver::instance().languageModelFileForLanguage("zh_CN"))),
        context(&ime) {
    ime.dict()->load(libime::PinyinDictionary::SystemDict, TOLV_LIBIME_SYSTEM_DICT,
                     libime::PinyinDictFormat::Binary);
    // fcitx5's pinyin defaults: "Number of sentence" 2, and of its fuzzy
    // pinyin only ue -> ve, the common typos, the inner segments and the
    // partial finals.
    ime.setNBest(2);
    ime.setFuzzyFlags(libime::PinyinFuzzyFlags{libime::PinyinFuzzyFlag::VE_UE} |
                      libime::PinyinFuzzyFlag::CommonTypo | libime::PinyinFuzzyFlag::Inner |
                      libime::PinyinFuzzyFlag::InnerShort | libime::PinyinFuzzyFlag::PartialFinal);
  }
};

LibimePinyin::LibimePinyin() : state_(std::make_unique<State>()) {}
// Defaulted here, where State is complete, as unique_ptr needs to delete it.
LibimePinyin::~LibimePinyin() = default;

std::vector<std::string> LibimePinyin::page(std::string_view keys, std::size_t count) {
  state_->context.clear();
  state_->context.type(keys);
  std::vector<std::string> out;
  for (const auto& candidate : state_->context.candidates()) {
    // Tested before the append, so a count of 0 gives an empty list.
    if (out.size() == count) break;
    out.push_back(candidate.toString());
  }
  return out;
}

}  // namespace tolv::bench
