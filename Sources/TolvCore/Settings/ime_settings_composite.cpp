#include <algorithm>
#include <cmath>

#include <QUrl>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Base/tolv_edition.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

constexpr std::int64_t kMinFontSize = 12;
constexpr std::int64_t kMaxFontSize = 32;
constexpr double kStandardCandidateSize = 18.0;

bool isAbsoluteHttpsURL(std::string_view text) {
  if (text.empty()) return false;
  const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
  return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty();
}

std::optional<double> numberIn(const nlohmann::json& dictionary, const char* name) {
  const auto it = dictionary.find(name);
  if (it == dictionary.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

}  // namespace

std::string ImeSettings::defaultAPIBaseURL() { return TOLV_SERVICE_ORIGIN; }

std::string ImeSettings::fullFeedURL() { return defaultAPIBaseURL() + "/ime/macos/appcast.xml"; }

std::string ImeSettings::mongolianFeedURL() { return defaultAPIBaseURL() + "/ime/macos/appcast-mongolian.xml"; }

std::string ImeSettings::defaultFeedURL() {
  return TolvEdition::current() == TolvEdition::mongolian ? mongolianFeedURL() : fullFeedURL();
}

Language ImeSettings::inputLanguage() const {
  const auto edition = TolvEdition::current();
  const auto language = fromRawValue<Language>(stringOrEmpty(Key::inputLanguage.key));
  if (language && *language != Language::latin && edition.offers(rawValue(*language))) return *language;
  return edition.languages().front();
}

void ImeSettings::setInputLanguage(Language language) {
  if (language == Language::latin || !TolvEdition::current().offers(rawValue(language))) return;
  if (language == inputLanguage()) return;
  write(Key::inputLanguage.key, Value(std::string(rawValue(language))));
}

UiLanguage ImeSettings::uiLanguage() const {
  constexpr auto fallback = Key::uiLanguage.fallback;
  const auto stored = fromRawValue<UiLanguage>(stringOrEmpty(Key::uiLanguage.key)).value_or(fallback);
  const auto choices = UiLanguage::choices();
  return std::find(choices.begin(), choices.end(), stored) != choices.end() ? stored : fallback;
}

void ImeSettings::setUiLanguage(UiLanguage language) {
  const auto choices = UiLanguage::choices();
  const bool offered = std::find(choices.begin(), choices.end(), language) != choices.end();
  write(Key::uiLanguage.key, Value(std::string(rawValue(offered ? language : Key::uiLanguage.fallback))));
}

// Localisation sits below the settings, so its one hook that reads them lives
// here, beside the property it reads.
void L10n::syncFromSettings(const ImeSettings& settings) { L10n::apply(settings.uiLanguage()); }

CandidateTextScale ImeSettings::candidateTextScale() const {
  return fromRawValue<CandidateTextScale>(stringOrEmpty(Key::candidateTextScale.key))
      .value_or(Key::candidateTextScale.fallback);
}

void ImeSettings::setCandidateTextScale(CandidateTextScale scale) {
  storeDirectly(Key::candidateFontSize.key, std::nullopt);
  write(Key::candidateTextScale.key, Value(std::string(rawValue(scale))));
}

std::int64_t ImeSettings::candidateFontSize() const {
  const auto stored = defaults_->object(Key::candidateFontSize.key);
  if (stored && stored->is_number()) {
    const double points = stored->get<double>();
    if (std::isfinite(points)) {
      return static_cast<std::int64_t>(std::clamp(std::trunc(points), double(kMinFontSize), double(kMaxFontSize)));
    }
  }
  return static_cast<std::int64_t>(std::round(kStandardCandidateSize * factor(candidateTextScale())));
}

void ImeSettings::setCandidateFontSize(std::int64_t points) {
  write(Key::candidateFontSize.key, Value(std::clamp(points, kMinFontSize, kMaxFontSize)));
}

RecallFlags ImeSettings::recallFlags() const {
  RecallFlags flags{RecallFlags::wlComplete};
  if (get(Key::typoCorrection)) flags.insert(RecallFlags::fuzzy | RecallFlags::edit);
  if (get(Key::morphRecall)) flags.insert(RecallFlags::morph);
  if (get(Key::abbrevInput)) flags.insert(RecallFlags::abbrev);
  if (get(Key::translitFuzzy)) {
    flags.insert(RecallFlags::translitFuzzy | RecallFlags::translitMorph | RecallFlags::translitOmit);
  }
  if (get(Key::numAssoc)) flags.insert(RecallFlags::numAssoc);
  if (get(Key::phraseAssoc)) flags.insert(RecallFlags::phraseAssoc);
  return flags;
}

std::uint32_t ImeSettings::zhFuzzyMask() const {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(defaults_->integer(Key::zhFuzzyMask.key)));
}

void ImeSettings::setZhFuzzyMask(std::uint32_t mask) {
  write(Key::zhFuzzyMask.key, Value(static_cast<std::int64_t>(mask)));
}

std::string ImeSettings::apiBaseURL() const {
  auto url = trimmingWhitespaceAndNewlines(stringOrEmpty(Key::apiBaseURL.key));
  return isAbsoluteHttpsURL(url) ? url : defaultAPIBaseURL();
}

void ImeSettings::setApiBaseURL(std::string_view url) {
  auto trimmed = trimmingWhitespaceAndNewlines(url);
  if (!isAbsoluteHttpsURL(trimmed)) trimmed.clear();
  write(Key::apiBaseURL.key, Value(trimmed));
}

std::string ImeSettings::updateFeedURL() const {
  auto url = trimmingWhitespaceAndNewlines(stringOrEmpty(Key::updateFeedURL.key));
  if (url == fullFeedURL() || url == mongolianFeedURL() || !isAbsoluteHttpsURL(url)) return defaultFeedURL();
  return url;
}

void ImeSettings::setUpdateFeedURL(std::string_view url) {
  auto trimmed = trimmingWhitespaceAndNewlines(url);
  if (!isAbsoluteHttpsURL(trimmed)) trimmed.clear();
  write(Key::updateFeedURL.key, Value(trimmed));
}

std::string ImeSettings::voiceLanguage() const { return stringOrEmpty(Key::voiceLanguage.key); }

void ImeSettings::setVoiceLanguage(std::string_view language) {
  write(Key::voiceLanguage.key, Value(trimmingWhitespace(language)));
}

// Anything but a choice reads and is stored as the factory default.
static_assert(SettingsKey::clipboardLimit.factory.integerValue == ImeSettings::clipboardLimitChoices.front());

std::int64_t ImeSettings::clipboardLimit() const {
  const auto stored = defaults_->integer(Key::clipboardLimit.key);
  const auto& choices = clipboardLimitChoices;
  return std::find(choices.begin(), choices.end(), stored) != choices.end() ? stored : choices.front();
}

void ImeSettings::setClipboardLimit(std::int64_t limit) {
  const auto& choices = clipboardLimitChoices;
  write(Key::clipboardLimit.key,
        Value(std::find(choices.begin(), choices.end(), limit) != choices.end() ? limit : choices.front()));
}

std::vector<std::string> ImeSettings::latinAutoApps() const {
  return defaults_->stringList(Key::latinAutoApps.key).value_or(std::vector<std::string>());
}

void ImeSettings::setLatinAutoApps(const std::vector<std::string>& bundleIdentifiers) {
  std::set<std::string> normalised;
  for (const auto& identifier : bundleIdentifiers) {
    auto trimmed = trimmingWhitespace(identifier);
    if (!trimmed.empty()) normalised.insert(std::move(trimmed));
  }
  write(Key::latinAutoApps.key, Value(std::vector<std::string>(normalised.begin(), normalised.end())));
}

std::optional<bool> ImeSettings::rememberedLatinMode(std::string_view bundleIdentifier) const {
  if (trimmingWhitespaceAndNewlines(bundleIdentifier).empty()) return std::nullopt;
  const auto remembered = defaults_->dictionary(Key::perAppLatin.key);
  if (!remembered) return std::nullopt;
  const auto entry = remembered->find(std::string(bundleIdentifier));
  if (entry == remembered->end() || !entry->is_boolean()) return std::nullopt;
  return entry->get<bool>();
}

void ImeSettings::rememberLatinMode(bool latin, std::string_view bundleIdentifier) {
  if (trimmingWhitespaceAndNewlines(bundleIdentifier).empty()) return;
  underFileLock([&] {
    if (rememberedLatinMode(bundleIdentifier) == latin) return;
    auto remembered = defaults_->dictionary(Key::perAppLatin.key).value_or(Value::object());
    remembered[std::string(bundleIdentifier)] = latin;
    storeDirectly(Key::perAppLatin.key, remembered);
  });
}

std::vector<std::string> ImeSettings::offlineAiLanguages() const {
  const auto stored = defaults_->stringList(Key::offlineAiLanguages.key).value_or(std::vector<std::string>());
  const std::set<std::string> wanted(stored.begin(), stored.end());
  std::vector<std::string> codes;
  for (auto language : TolvEdition::current().languages()) {
    const std::string code(rawValue(language));
    if (wanted.contains(code)) codes.push_back(code);
  }
  return codes;
}

void ImeSettings::setOfflineAiLanguages(const std::vector<std::string>& codes) {
  const std::set<std::string> wanted(codes.begin(), codes.end());
  std::vector<std::string> reduced;
  for (auto language : TolvEdition::current().languages()) {
    const std::string code(rawValue(language));
    if (wanted.contains(code)) reduced.push_back(code);
  }
  write(Key::offlineAiLanguages.key, Value(reduced));
}

std::vector<Language> ImeSettings::backedUpLanguages() const {
  std::vector<Language> languages;
  for (const auto& code : defaults_->stringList(Key::backedUpLangs.key).value_or(std::vector<std::string>())) {
    if (auto language = fromRawValue<Language>(code)) languages.push_back(*language);
  }
  return languages;
}

void ImeSettings::setBackedUpLanguages(const std::vector<Language>& languages) {
  std::vector<std::string> codes;
  for (auto language : languages) codes.emplace_back(rawValue(language));
  write(Key::backedUpLangs.key, Value(codes));
}

std::set<std::string> ImeSettings::phrasePresetsSeeded() const {
  std::set<std::string> presets;
  const auto stored = stringOrEmpty(Key::phrasePresetsSeeded.key);
  std::size_t start = 0;
  while (start <= stored.size()) {
    const auto end = std::min(stored.find(',', start), stored.size());
    if (end > start) presets.insert(stored.substr(start, end - start));
    start = end + 1;
  }
  return presets;
}

void ImeSettings::setPhrasePresetsSeeded(const std::set<std::string>& presets) {
  std::string joined;
  for (const auto& preset : presets) {
    if (!joined.empty()) joined.push_back(',');
    joined += preset;
  }
  write(Key::phrasePresetsSeeded.key, Value(joined));
}

std::optional<ImeSettings::Point> ImeSettings::statusBarOrigin() const {
  const auto stored = defaults_->dictionary(Key::statusBarOrigin.key);
  if (!stored) return std::nullopt;
  const auto x = numberIn(*stored, "x");
  const auto y = numberIn(*stored, "y");
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

void ImeSettings::setStatusBarOrigin(const std::optional<Point>& origin) {
  if (!origin) {
    storeDirectly(Key::statusBarOrigin.key, std::nullopt);
    return;
  }
  storeDirectly(Key::statusBarOrigin.key, Value{{"x", origin->x}, {"y", origin->y}});
}

std::optional<ImeSettings::Rect> ImeSettings::translateWindowFrame() const {
  const auto stored = defaults_->dictionary(Key::translateWindowFrame.key);
  if (!stored) return std::nullopt;
  const auto x = numberIn(*stored, "x");
  const auto y = numberIn(*stored, "y");
  const auto w = numberIn(*stored, "w");
  const auto h = numberIn(*stored, "h");
  if (!x || !y || !w || !h || !(*w > 0) || !(*h > 0)) return std::nullopt;
  return Rect{*x, *y, *w, *h};
}

void ImeSettings::setTranslateWindowFrame(const std::optional<Rect>& frame) {
  if (!frame) {
    storeDirectly(Key::translateWindowFrame.key, std::nullopt);
    return;
  }
  storeDirectly(Key::translateWindowFrame.key, Value{{"x", frame->x},
                                                     {"y", frame->y},
                                                     {"w", std::abs(frame->width)},
                                                     {"h", std::abs(frame->height)}});
}

}  // namespace tolv::core
