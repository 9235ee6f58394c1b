/*
 * The table that drives langdata_build: main finds the row whose code equals its LANG argument,
 * requires exactly source_count paths, and passes them in the listed order to that row's build
 * function.
 */
#include "language_builders.h"

namespace tolv::langdata {

std::span<const LanguageBuilder> language_builders() {
  static constexpr LanguageBuilder kBuilders[] = {
      {"latin", "SCOWL_FOLDER KEYBOARD_LAYOUT CORPUS_LIST", 3, build_latin},
      {"mn_cyrl", "AFFIX_FILE DICTIONARY KEYBOARD_LAYOUT CORPUS_LIST", 4, build_mn_cyrl},
      {"bo", "AFFIX_FILE DICTIONARY TESSERACT_MODEL KEYBOARD_LAYOUT CORPUS_LIST", 5, build_bo},
      {"ug", "TESSERACT_MODEL KEYBOARD_LAYOUT CORPUS_LIST", 3, build_ug},
      {"kk_arab", "AFFIX_FILE DICTIONARY TESSERACT_MODEL KEYBOARD_LAYOUT CORPUS_LIST", 5, build_kk_arab},
      {"mvf", "IBUS_TABLE_DATABASE", 1, build_mvf},
      {"zh", "RIME_TABLE OPENCC_FOLDER LANGUAGE_MODEL|- OPEN_GRAM_MODEL|- OPEN_GRAM_LEXICON|-", 5, build_zh},
  };
  // The array is static, so the span outlives the call.
  return kBuilders;
}

}  // namespace tolv::langdata
