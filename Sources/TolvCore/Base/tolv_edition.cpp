/*
 * Maps an edition to constant tables of offered languages and excluded codes. offers searches the
 * excluded list alone, so a code that appears in neither table counts as offered. The returned
 * spans point at static constants and stay valid after the edition object is gone.
 */
#include "TolvCore/Base/tolv_edition.h"

#include <algorithm>

#include "Platform/Bundle/bundle.h"

namespace tolv::core {
namespace {

constexpr std::array kFullLanguages{Language::mvf, Language::mnCyrl, Language::bo,
                                    Language::ug,  Language::kkArab, Language::zh};
constexpr std::array kMongolianLanguages{Language::mvf, Language::mnCyrl, Language::zh};
// Codes are compared whole, so "kk" does not cover "kk_arab" and each needs its own entry.
constexpr std::array<std::string_view, 10> kMongolianExcluded{"bo",    "ug",    "kk",    "kk_arab", "zw",
                                                              "zw-wz", "zw-ad", "zw-kb", "ww",      "hw"};

}  // namespace

TolvEdition TolvEdition::current() {
  const auto edition = platform::Bundle::main()->infoString("TolvEdition");
  return edition == "mongolian" ? mongolian : full;
}

std::span<const Language> TolvEdition::languages() const {
  if (value_ == mongolian) return kMongolianLanguages;
  return kFullLanguages;
}

std::span<const std::string_view> TolvEdition::excludedCodes() const {
  if (value_ == mongolian) return kMongolianExcluded;
  // An empty span makes offers true for every code.
  return {};
}

bool TolvEdition::offers(std::string_view code) const {
  const auto excluded = excludedCodes();
  return std::find(excluded.begin(), excluded.end(), code) == excluded.end();
}

}  // namespace tolv::core
