/*
 * Gives interface languages their table column and their name, and limits them to what the edition
 * offers. choices and resolveSystem each read the current edition once per call and test codes
 * against it. resolveSystem never returns system, so its result can serve as the current language.
 */
#include "TolvCore/Base/ui_language.h"

#include "TolvCore/Base/ascii_case.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/tolv_edition.h"

namespace tolv::core {

std::string_view UiLanguage::tableKey() const {
  return value_ == system ? std::string_view("zh") : rawValue(*this);
}

std::string UiLanguage::displayName() const {
  switch (value_) {
    case system:
      return L10n::t("ui.language.system");
    case zh:
      return "中文";
    case en:
      return "English";
    case bo:
      return "བོད་ཡིག";
    case mnCyrl:
      return "Монгол";
    case ug:
      return "ئۇيغۇرچە";
    case kkArab:
      return "قازاقشا";
  }
  return {};
}

std::vector<UiLanguage> UiLanguage::choices() {
  const auto edition = TolvEdition::current();
  std::vector<UiLanguage> offered;
  for (auto language : allCases<UiLanguage>()) {
    // system is tested by its column "zh", which no edition excludes, so it stays among the
    // choices.
    if (edition.offers(language.tableKey())) offered.push_back(language);
  }
  return offered;
}

UiLanguage UiLanguage::resolveSystem(std::span<const std::string> preferredTags) {
  const auto edition = TolvEdition::current();
  const auto offeredOrZh = [&](UiLanguage language) {
    return edition.offers(rawValue(language)) ? language : UiLanguage(zh);
  };
  // The first recognised tag ends the search even when its language is excluded: "ug" before "en"
  // gives zh in the Mongolian edition, not en. Unrecognised tags such as "fr" are passed over.
  for (const auto& tag : preferredTags) {
    const auto lower = asciiLowercased(tag);
    const std::string_view view(lower);
    if (view.starts_with("bo")) return offeredOrZh(bo);
    if (view.starts_with("ug")) return offeredOrZh(ug);
    if (view.starts_with("kk")) return offeredOrZh(kkArab);
    // "mn-Mong-CN" contains "mong" once lower-cased and gives zh, while "mn-MN" gives mnCyrl.
    if (view.starts_with("mn")) return view.find("mong") != std::string_view::npos ? UiLanguage(zh) : offeredOrZh(mnCyrl);
    if (view.starts_with("zh")) return zh;
    if (view.starts_with("en")) return offeredOrZh(en);
  }
  return zh;
}

}  // namespace tolv::core
