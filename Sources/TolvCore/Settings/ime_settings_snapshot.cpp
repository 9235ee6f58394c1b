/*
 * Copies the current settings into two plain value objects, a CandidatePolicy and a
 * SessionSettings. snapshot builds the policy first and takes the learning, incognito and
 * typo-correction state from it, so the rules that combine several settings are applied in one
 * place.
 */
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

// The weight of the engine's recency cache, the same for every language.
constexpr double kCacheGamma = 0.15;

}  // namespace

// The language parameter is unnamed because the result does not depend on it.
CandidatePolicy ImeSettings::candidatePolicy(Language) const {
  CandidatePolicy policy;
  policy.recallFlags = recallFlags();
  policy.phraseInComplete = get(Key::phraseInComplete);
  policy.incognito = get(Key::incognito);
  // Incognito wins over the learning switch: with both on, learningEnabled is false. It reads the
  // field set just above, so the order matters.
  policy.learningEnabled = get(Key::learningEnabled) && !policy.incognito;
  policy.cacheGamma = kCacheGamma;
  return policy;
}

SessionSettings ImeSettings::snapshot(Language language) const {
  const auto policy = candidatePolicy(language);
  // The factory picks commitMode from the language, and nothing below overwrites it.
  SessionSettings settings = SessionSettings::factory(language);
  settings.mvfEncoding = get(Key::mvfEncoding);
  settings.boAutoTsheg = get(Key::boAutoTsheg);
  settings.boSpaceTsheg = get(Key::boSpaceTsheg);
  settings.ugAutoHamza = get(Key::ugAutoHamza);
  settings.learningEnabled = policy.learningEnabled;
  settings.incognito = policy.incognito;
  settings.autoSpaceMixed = get(Key::autoSpaceMixed);
  settings.zhLayoutMode = get(Key::zhLayoutMode);
  settings.zhFuzzyMask = zhFuzzyMask();
  // Needs both bits, 0x1 and 0x2: flags of 0x3 give true, 0x2 alone gives false.
  settings.zhInputEditEnabled = policy.recallFlags.contains(RecallFlags::fuzzy | RecallFlags::edit);
  settings.zhTraditional = get(Key::zhTraditional);
  settings.zhPunctChinese = get(Key::zhPunctChinese);
  settings.phraseInCandidates = get(Key::phraseInCandidates);
  settings.autoNumbering = get(Key::autoNumbering);
  settings.pairComplete = get(Key::pairComplete);
  settings.symbolAutoconvert = get(Key::symbolAutoconvert);
  settings.zhSpaceLatin = get(Key::zhSpaceLatin);
  settings.zhSpaceDigit = get(Key::zhSpaceDigit);
  settings.zhSlashCaesura = get(Key::zhSlashCaesura);
  settings.emojiSuggest = get(Key::emojiSuggest);
  settings.zhMixedEnglish = get(Key::zhMixedEnglish);
  settings.zhFullwidthAscii = get(Key::zhFullwidthAscii);
  settings.spaceSelectMode = get(Key::spaceSelect);
  settings.doubleSpacePeriod = get(Key::doubleSpacePeriod);
  return settings;
}

}  // namespace tolv::core
