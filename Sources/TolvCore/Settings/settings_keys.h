#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "TolvCore/Base/candidate_skin.h"
#include "TolvCore/Base/latin_switch_key.h"
#include "TolvCore/Base/mongolian_encoding.h"
#include "TolvCore/Base/voice_punct_style.h"
#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::core {

// Typed keys of the settings. A plain key is read and written through the
// generic accessors of ImeSettings (`get`, `set`); a composite key only
// through its own property, whose rule the generic accessors would skip.
struct BoolKey {
  std::string_view key;
};
struct IntKey {
  std::string_view key;
  // Reads and writes are clamped to [min, max].
  std::int64_t min = std::numeric_limits<std::int64_t>::min();
  std::int64_t max = std::numeric_limits<std::int64_t>::max();
};
struct DoubleKey {
  std::string_view key;
};
struct StringKey {
  std::string_view key;
};
struct StringListKey {
  std::string_view key;
};
// Stored as the case's raw value; anything unrecognised reads `fallback`.
template <class E>
struct EnumKey {
  std::string_view key;
  E fallback;
};
struct CompositeKey {
  std::string_view key;
};

// Every setting key, named after the property that reads it.
struct SettingsKey {
  static constexpr CompositeKey inputLanguage{"input.language"};
  static constexpr BoolKey learningEnabled{"learning.enabled"};
  static constexpr BoolKey incognito{"learning.incognito"};
  static constexpr BoolKey typoCorrection{"recall.typoCorrection"};
  static constexpr BoolKey morphRecall{"recall.morph"};
  static constexpr BoolKey abbrevInput{"recall.abbrev"};
  static constexpr BoolKey translitFuzzy{"recall.translitFuzzy"};
  static constexpr BoolKey numAssoc{"recall.numAssoc"};
  static constexpr BoolKey phraseAssoc{"recall.phraseAssoc"};
  static constexpr BoolKey phraseInComplete{"recall.phraseInComplete"};
  static constexpr EnumKey<MongolianEncoding> mvfEncoding{"mvf.encoding", MongolianEncoding::unicode};
  static constexpr EnumKey<BoKeyboardVariant> boVariant{"bo.keyboardVariant", BoKeyboardVariant::monlam};
  static constexpr BoolKey boAutoTsheg{"bo.autoTsheg"};
  static constexpr BoolKey boSpaceTsheg{"bo.spaceTsheg"};
  static constexpr EnumKey<TibetanDialect> tibetanDialect{"tibetan_dialect", TibetanDialect::weizang};
  static constexpr BoolKey ugAutoHamza{"ug.autoHamza"};
  static constexpr IntKey zhLayoutMode{"zh.layoutMode"};
  static constexpr CompositeKey zhFuzzyMask{"zh.fuzzyMask"};
  static constexpr BoolKey zhTraditional{"zh.traditional"};
  static constexpr BoolKey zhPunctChinese{"zh.punctChinese"};
  static constexpr BoolKey zhSpaceLatin{"zh_space_latin"};
  static constexpr BoolKey zhSpaceDigit{"zh_space_digit"};
  static constexpr BoolKey zhSlashCaesura{"zh_slash_comma"};
  static constexpr BoolKey zhFullwidthAscii{"zh_fullwidth_ascii"};
  static constexpr BoolKey zhMixedEnglish{"zh_mixed_english"};
  static constexpr BoolKey zhCommaPeriodPaging{"zh_comma_period_paging"};
  static constexpr BoolKey zhPunctCtrlPeriod{"zh_punct_ctrl_period"};
  static constexpr BoolKey autoNumbering{"auto_numbering"};
  static constexpr BoolKey pairComplete{"pair_complete"};
  static constexpr BoolKey symbolAutoconvert{"symbol_autoconvert"};
  static constexpr BoolKey autoSpaceMixed{"commit.autoSpaceMixed"};
  static constexpr EnumKey<SpaceSelectMode> spaceSelect{"space_select", SpaceSelectMode::smart};
  static constexpr BoolKey doubleSpacePeriod{"double_space_period"};
  static constexpr BoolKey correctionMark{"correction_mark"};
  static constexpr BoolKey emojiSuggest{"emoji_suggest"};
  static constexpr BoolKey gameMode{"game_mode"};
  static constexpr BoolKey keySound{"key_sound"};
  static constexpr IntKey keySoundVolume{"key_sound_volume", 10, 100};
  static constexpr EnumKey<LatinSwitchKey> latinSwitchKey{"latin.switchKey", LatinSwitchKey::shift};
  static constexpr BoolKey latinSwitchCommitsComposing{"latin.switchCommitsComposing"};
  static constexpr CompositeKey latinAutoApps{"latin_auto_apps"};
  static constexpr CompositeKey perAppLatin{"perApp.latin"};
  static constexpr CompositeKey candidateTextScale{"candidate.textScale"};
  static constexpr CompositeKey candidateFontSize{"candidate.fontSize"};
  static constexpr EnumKey<CandidateLayout> candidateLayout{"candidate_layout", CandidateLayout::horizontal};
  static constexpr EnumKey<CandidateSkin> skin{"ui.skin", CandidateSkin::paper};
  static constexpr EnumKey<AppearanceMode> appearance{"ui.appearance", AppearanceMode::system};
  static constexpr EnumKey<AppTheme> appTheme{"app_theme", AppTheme::minimal};
  static constexpr EnumKey<Backdrop> backdrop{"backdrop", Backdrop::grassland};
  static constexpr IntKey panelCornerRadius{"ui.panelCornerRadius", 0, 16};
  static constexpr IntKey panelPadding{"ui.panelPadding", 4, 20};
  static constexpr CompositeKey uiLanguage{"ui.language"};
  static constexpr BoolKey emojiPanel{"emoji_panel"};
  static constexpr BoolKey switchHud{"switch_hud"};
  static constexpr BoolKey statusBar{"status_bar"};
  static constexpr BoolKey phraseInCandidates{"panel.phraseInCandidates"};
  static constexpr BoolKey phraseRecentFirst{"phrase_recent_first"};
  static constexpr CompositeKey phrasePresetsSeeded{"phrase_presets_seeded"};
  static constexpr BoolKey clipboardEnabled{"panel.clipboardEnabled"};
  static constexpr BoolKey clipboardPromptShown{"panel.clipboardPromptShown"};
  static constexpr CompositeKey clipboardLimit{"clipboard_limit"};
  static constexpr BoolKey hotwordsEnabled{"hotwords_enabled"};
  static constexpr CompositeKey voiceLanguage{"voice.language"};
  static constexpr BoolKey voiceTrimTrailingPunct{"voice.trimTrailingPunct"};
  static constexpr EnumKey<VoicePunctStyle> voicePunctStyle{"voice_punct_style", VoicePunctStyle::asIs};
  static constexpr BoolKey voiceArabicDigits{"voice_arabic_digits"};
  static constexpr BoolKey voiceAiPolish{"voice_ai_polish"};
  static constexpr StringKey voiceMicUID{"voice_mic_uid"};
  static constexpr BoolKey hotkeyAiEnabled{"hotkey_ai_enabled"};
  static constexpr CompositeKey hotkeyAiKey{"hotkey_ai_key"};
  static constexpr BoolKey hotkeyZhTradEnabled{"hotkey_zhtrad_enabled"};
  static constexpr CompositeKey hotkeyZhTradKey{"hotkey_zhtrad_key"};
  static constexpr BoolKey hotkeyFullwidthEnabled{"hotkey_fullwidth_enabled"};
  static constexpr CompositeKey hotkeyFullwidthKey{"hotkey_fullwidth_key"};
  static constexpr BoolKey hotkeyZhPunctEnabled{"hotkey_zhpunct_enabled"};
  static constexpr CompositeKey hotkeyZhPunctKey{"hotkey_zhpunct_key"};
  static constexpr BoolKey hotkeyTranslateEnabled{"hotkey_translate_enabled"};
  static constexpr CompositeKey hotkeyTranslateKey{"hotkey_translate_key"};
  static constexpr StringListKey shortcutCombos{"hotkey_combinations"};
  static constexpr BoolKey autoBackup{"auto_backup"};
  static constexpr DoubleKey lastAutoBackupAt{"last_auto_backup_at"};
  static constexpr CompositeKey backedUpLangs{"backed_up_languages"};
  static constexpr BoolKey syncClipboard{"sync_clipboard"};
  static constexpr BoolKey syncClipboardPromptShown{"sync_clipboard_prompt_shown"};
  static constexpr BoolKey syncPhrases{"sync_phrases"};
  static constexpr BoolKey syncLexicon{"sync_lexicon"};
  static constexpr CompositeKey apiBaseURL{"api.baseURL"};
  static constexpr BoolKey offlineMode{"offline_mode"};
  static constexpr BoolKey offlineAiEnabled{"offline_ai_enabled"};
  static constexpr CompositeKey offlineAiLanguages{"offline_ai_languages"};
  static constexpr BoolKey updateAutoCheck{"update.autoCheck"};
  static constexpr CompositeKey updateFeedURL{"update.feedURL"};
  static constexpr BoolKey fontInstallPrompted{"fonts.installPrompted"};
  static constexpr BoolKey onboardingDone{"onboarding_done"};
  static constexpr CompositeKey statusBarOrigin{"status_bar_origin"};
  static constexpr CompositeKey translateWindowFrame{"translate_window_frame"};
};

// The form of a stored value.
enum class StoredForm { boolean, integer, real, string, stringList, dictionary };

// The value registered as a key's fallback, in its stored form.
struct FactoryDefault {
  enum class Kind { none, boolean, integer, real, string, emptyStringList, builtInServiceOrigin, editionFeedURL };
  Kind kind = Kind::none;
  bool booleanValue = false;
  std::int64_t integerValue = 0;
  double realValue = 0;
  std::string_view stringValue;

  static constexpr FactoryDefault none() { return {}; }
  static constexpr FactoryDefault boolean(bool value) { return {Kind::boolean, value, 0, 0, {}}; }
  static constexpr FactoryDefault integer(std::int64_t value) { return {Kind::integer, false, value, 0, {}}; }
  static constexpr FactoryDefault real(double value) { return {Kind::real, false, 0, value, {}}; }
  static constexpr FactoryDefault string(std::string_view value) { return {Kind::string, false, 0, 0, value}; }
  static constexpr FactoryDefault emptyStringList() { return {Kind::emptyStringList, false, 0, 0, {}}; }
  static constexpr FactoryDefault builtInServiceOrigin() { return {Kind::builtInServiceOrigin, false, 0, 0, {}}; }
  static constexpr FactoryDefault editionFeedURL() { return {Kind::editionFeedURL, false, 0, 0, {}}; }
};

// One row of the settings table: the key, its stored form and factory default.
struct SettingRow {
  std::string_view key;
  StoredForm form;
  FactoryDefault factory;
};

// Every setting, grouped by area.
std::span<const SettingRow> settingsTable();
// The keys a reset clears, in declaration order.
std::span<const std::string_view> settingsOwnedKeys();
// The keys a settings backup may carry, in order.
std::span<const std::string_view> settingsBackupKeys();

}  // namespace tolv::core
