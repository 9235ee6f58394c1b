/*
 * Holds the settings as one macro list and turns each row into compile-time data. SettingsKey
 * expands the list into typed constants, whose types carry details such as a clamp range or a
 * fallback. The settings table expands the same list again and flattens each constant into a
 * SettingRow, so that code handling all settings can loop over one type. FactoryDefault serves
 * both: it describes a default by kind and value, and form() ties that kind to a stored form.
 * Nothing here holds a user's value; the rows describe keys only.
 */
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "TolvCore/Base/candidate_skin.h"
#include "TolvCore/Base/latin_switch_key.h"
#include "TolvCore/Base/mongolian_encoding.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Base/ui_language.h"
#include "TolvCore/Base/voice_punct_style.h"
#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::core {

// The form of a stored value.
enum class StoredForm { boolean, integer, real, string, stringList, dictionary };

// The value registered as a key's fallback, in its stored form.
struct FactoryDefault {
  // The kind says which value field counts, and the other fields keep their zero or empty values.
  // It must be read first: boolean(false) and none() both hold false in booleanValue, and only the
  // kind tells a registered false from no default at all. The last three kinds have no value
  // field, so whoever registers the default has to work out the value from the kind.
  enum class Kind { none, boolean, integer, real, string, emptyStringList, builtInServiceOrigin, editionFeedURL };
  Kind kind = Kind::none;
  bool booleanValue = false;
  std::int64_t integerValue = 0;
  double realValue = 0;
  // A view, not a copy: the text must outlive the key, which holds for the string literals in the
  // rows.
  std::string_view stringValue;

  static constexpr FactoryDefault none() { return {}; }
  // The braces fill the fields by position: kind, boolean, integer, real, string. Moving a field
  // above means reordering the braces in this function and those below it.
  static constexpr FactoryDefault boolean(bool value) { return {Kind::boolean, value, 0, 0, {}}; }
  static constexpr FactoryDefault integer(std::int64_t value) { return {Kind::integer, false, value, 0, {}}; }
  static constexpr FactoryDefault real(double value) { return {Kind::real, false, 0, value, {}}; }
  static constexpr FactoryDefault string(std::string_view value) { return {Kind::string, false, 0, 0, value}; }
  static constexpr FactoryDefault emptyStringList() { return {Kind::emptyStringList, false, 0, 0, {}}; }
  // The kind stands for a string that is not spelled out here. api.baseURL uses it, and its row
  // still gets the string form, because form() groups this kind with string.
  static constexpr FactoryDefault builtInServiceOrigin() { return {Kind::builtInServiceOrigin, false, 0, 0, {}}; }
  static constexpr FactoryDefault editionFeedURL() { return {Kind::editionFeedURL, false, 0, 0, {}}; }

  // The stored form of the value; none has no form of its own.
  constexpr std::optional<StoredForm> form() const {
    // Each kind has a case and there is no default label, so a compiler that warns about unhandled
    // enumerators will point here when a kind is added. The result feeds two places: CompositeKey
    // takes its stored form from it, and a static assertion on the table compares it with the
    // row's form.
    switch (kind) {
      case Kind::boolean: return StoredForm::boolean;
      case Kind::integer: return StoredForm::integer;
      case Kind::real: return StoredForm::real;
      case Kind::string:
      case Kind::builtInServiceOrigin:
      case Kind::editionFeedURL: return StoredForm::string;
      case Kind::emptyStringList: return StoredForm::stringList;
      case Kind::none: break;
    }
    return std::nullopt;
  }
};

// Typed keys of the settings, each with its factory default. A plain key is
// read and written through the generic accessors of ImeSettings (`get`,
// `set`); a composite key only through its own property, whose rule the
// generic accessors would skip.
struct BoolKey {
  std::string_view key;
  // Has three states: true, false and absent. onboarding_done is the one row that passes nullopt,
  // which its table row turns into FactoryDefault::none(); a default of false, as in game_mode, is
  // still registered.
  std::optional<bool> factory;  // none: nothing registered, a missing value reads false
};
struct IntKey {
  std::string_view key;
  // Has to lie within the range below, or it would not survive the clamp. The rows keep to this:
  // 60 in 10 to 100, 8 in 0 to 16, 10 in 4 to 20, and 0 where no limits are given.
  std::int64_t factory = 0;
  // Reads and writes are clamped to [min, max].
  std::int64_t min = std::numeric_limits<std::int64_t>::min();
  // The limits default to the whole 64-bit range, so zh.layoutMode, which gives none, is in effect
  // unclamped. panelPadding gives 4 and 20: a value of 2 clamps to 4, and 25 clamps to 20.
  std::int64_t max = std::numeric_limits<std::int64_t>::max();
};
struct DoubleKey {
  std::string_view key;
  double factory = 0;
};
struct StringKey {
  std::string_view key;
  std::string_view factory;
};
struct StringListKey {
  std::string_view key;
  // The default is given as a kind because FactoryDefault has no field for a list value.
  // hotkey_combinations passes none(); its row has the stringList form all the same, since
  // settingRow sets that form itself and does not ask form().
  FactoryDefault factory;  // none or the empty list; a missing list reads empty
};
// Stored as the case's raw value; anything unrecognised reads `fallback`,
// which is also the factory default.
template <class E>
struct EnumKey {
  std::string_view key;
  // Kept as an enumerator, so a misspelt fallback in a row fails to compile; settingRow turns it
  // into the stored string with rawValue.
  E fallback;
};
// Lets a row write EnumKey("ui.skin", CandidateSkin::paper) without naming the enumeration: the
// literal is taken as const char* and E comes from the second argument. The guide only selects the
// type; the key itself is still held as a string_view.
template <class E>
EnumKey(const char*, E) -> EnumKey<E>;
// An enumeration with a property of its own; `fallback` as for EnumKey.
template <class E>
struct CompositeEnumKey {
  // The members match those of EnumKey, and the separate type is what counts: overloads can tell
  // the two apart, and a function taking EnumKey<E> does not accept this key by accident. The
  // table row is built the same way for both.
  std::string_view key;
  E fallback;
};
template <class E>
CompositeEnumKey(const char*, E) -> CompositeEnumKey<E>;
struct CompositeKey {
  std::string_view key;
  // Derived from the default when there is one and stated outright when there is not, so the two
  // cannot disagree. zh.fuzzyMask passes integer(0) and gets the integer form; candidate.fontSize
  // has no default and names integer itself.
  StoredForm form;
  FactoryDefault factory;

  // The default must not be none(), whose form() is nullopt: dereferencing that is not a constant
  // expression, so such a row would not compile. In the initialisers, factory means the parameter.
  // That matters because members are set in declaration order, form before factory, so the member
  // is not yet filled when form is derived.
  constexpr CompositeKey(std::string_view key, FactoryDefault factory)
      : key(key), form(*factory.form()), factory(factory) {}
  // A key without a factory default.
  constexpr CompositeKey(std::string_view key, StoredForm form) : key(key), form(form) {}
};
// Which keys a hot key accepts besides its fallback.
enum class HotkeyChoice { kLetter, kLetterOrPunctuation };
// A hot key's key, read and written through its sanitizer; `fallback`
// replaces anything else and is also the factory default.
struct HotkeyKey {
  std::string_view key;
  std::string_view fallback;
  // Not copied into the table row, so it can be read from the typed key only. hotkey_ai_key and
  // hotkey_translate_key take kLetter, the other three kLetterOrPunctuation.
  HotkeyChoice choice;
};

// What a reset does to a setting, and its place in the backup list.
enum class OnReset { kClear, kKeep };
// Short names for the reset column of the rows. That column is independent of the backup place:
// phrase_recent_first is kept on a reset and still backed up at 29, while input.language is
// cleared and has no backup place.
inline constexpr OnReset kCleared = OnReset::kClear;
inline constexpr OnReset kKept = OnReset::kKeep;
// Places start at 0, so -1 cannot collide with one. Rows are tested for backup by comparing with
// this constant; another negative number would count as a place and fail the static assertion on
// places.
inline constexpr int kNoBackup = -1;
// Returns its argument unchanged and only marks the number in a row as a place. Places are
// assigned by hand and do not follow row order. With 0 to 68 taken, a new backed-up setting can
// take 69 without moving the others, and the expected total beside the table rises to 70. Taking a
// place out of the middle leaves a gap that the static assertion rejects, so another row has to
// fill it.
constexpr int backupAt(int place) { return place; }

// Every setting, one row each, grouped by area in the order the settings
// report lists them: the property that reads it, its typed key (key string,
// factory default, clamp or fallback), whether a reset clears it, and its
// place in the ordered backup list. The typed keys below, the settings table,
// the owned keys and the backup keys are all derived from these rows.
#define TOLV_SETTINGS(SETTING)                                                                              \
  /* Input language and learning */                                                                         \
  SETTING(inputLanguage, CompositeKey("input.language", FactoryDefault::string("mvf")),                     \
          kCleared, kNoBackup)                                                                              \
  SETTING(learningEnabled, BoolKey("learning.enabled", true), kCleared, backupAt(0))                        \
  SETTING(incognito, BoolKey("learning.incognito", false), kCleared, kNoBackup)                             \
  SETTING(typoCorrection, BoolKey("recall.typoCorrection", true), kCleared, backupAt(2))                    \
  SETTING(morphRecall, BoolKey("recall.morph", true), kCleared, backupAt(3))                                \
  SETTING(abbrevInput, BoolKey("recall.abbrev", true), kCleared, backupAt(4))                               \
  SETTING(translitFuzzy, BoolKey("recall.translitFuzzy", true), kCleared, backupAt(5))                      \
  SETTING(numAssoc, BoolKey("recall.numAssoc", true), kCleared, backupAt(6))                                \
  SETTING(phraseAssoc, BoolKey("recall.phraseAssoc", true), kCleared, backupAt(7))                          \
  SETTING(phraseInComplete, BoolKey("recall.phraseInComplete", false), kCleared, backupAt(8))               \
  /* Mongolian, Tibetan and Uyghur */                                                                       \
  SETTING(mvfEncoding, EnumKey("mvf.encoding", MongolianEncoding::unicode), kCleared, backupAt(9))          \
  SETTING(boVariant, EnumKey("bo.keyboardVariant", BoKeyboardVariant::monlam), kCleared, backupAt(12))      \
  SETTING(boAutoTsheg, BoolKey("bo.autoTsheg", true), kCleared, backupAt(10))                               \
  SETTING(boSpaceTsheg, BoolKey("bo.spaceTsheg", false), kCleared, backupAt(11))                            \
  SETTING(tibetanDialect, EnumKey("tibetan_dialect", TibetanDialect::weizang), kCleared, backupAt(62))      \
  SETTING(ugAutoHamza, BoolKey("ug.autoHamza", true), kCleared, backupAt(13))                               \
  /* Chinese */                                                                                             \
  SETTING(zhLayoutMode, IntKey("zh.layoutMode", 0), kCleared, backupAt(14))                                 \
  SETTING(zhFuzzyMask, CompositeKey("zh.fuzzyMask", FactoryDefault::integer(0)), kCleared, backupAt(15))    \
  SETTING(zhTraditional, BoolKey("zh.traditional", false), kCleared, backupAt(16))                          \
  SETTING(zhPunctChinese, BoolKey("zh.punctChinese", true), kCleared, backupAt(17))                         \
  SETTING(zhSpaceLatin, BoolKey("zh_space_latin", true), kCleared, backupAt(38))                            \
  SETTING(zhSpaceDigit, BoolKey("zh_space_digit", true), kCleared, backupAt(39))                            \
  SETTING(zhSlashCaesura, BoolKey("zh_slash_comma", true), kCleared, backupAt(40))                          \
  SETTING(zhFullwidthAscii, BoolKey("zh_fullwidth_ascii", false), kCleared, backupAt(41))                   \
  SETTING(zhMixedEnglish, BoolKey("zh_mixed_english", true), kCleared, backupAt(43))                        \
  SETTING(zhCommaPeriodPaging, BoolKey("zh_comma_period_paging", true), kCleared, backupAt(57))             \
  SETTING(zhPunctCtrlPeriod, BoolKey("zh_punct_ctrl_period", true), kCleared, backupAt(60))                 \
  /* Typing aids */                                                                                         \
  SETTING(autoNumbering, BoolKey("auto_numbering", true), kCleared, backupAt(35))                           \
  SETTING(pairComplete, BoolKey("pair_complete", true), kCleared, backupAt(36))                             \
  SETTING(symbolAutoconvert, BoolKey("symbol_autoconvert", true), kCleared, backupAt(37))                   \
  SETTING(autoSpaceMixed, BoolKey("commit.autoSpaceMixed", true), kCleared, backupAt(1))                    \
  SETTING(spaceSelect, EnumKey("space_select", SpaceSelectMode::smart), kCleared, backupAt(65))             \
  SETTING(doubleSpacePeriod, BoolKey("double_space_period", true), kCleared, backupAt(67))                  \
  SETTING(correctionMark, BoolKey("correction_mark", true), kCleared, backupAt(68))                         \
  SETTING(emojiSuggest, BoolKey("emoji_suggest", true), kCleared, backupAt(42))                             \
  SETTING(gameMode, BoolKey("game_mode", false), kCleared, backupAt(66))                                    \
  SETTING(keySound, BoolKey("key_sound", false), kCleared, backupAt(45))                                    \
  SETTING(keySoundVolume, IntKey("key_sound_volume", 60, 10, 100), kCleared, backupAt(46))                  \
  /* Latin switching */                                                                                     \
  SETTING(latinSwitchKey, EnumKey("latin.switchKey", LatinSwitchKey::shift), kCleared, backupAt(24))        \
  SETTING(latinSwitchCommitsComposing, BoolKey("latin.switchCommitsComposing", true),                       \
          kCleared, backupAt(25))                                                                           \
  SETTING(latinAutoApps, CompositeKey("latin_auto_apps", FactoryDefault::emptyStringList()),                \
          kKept, kNoBackup)                                                                                 \
  SETTING(perAppLatin, CompositeKey("perApp.latin", StoredForm::dictionary), kKept, kNoBackup)              \
  /* Candidate window and appearance */                                                                     \
  SETTING(candidateTextScale, CompositeEnumKey("candidate.textScale", CandidateTextScale::medium),          \
          kCleared, backupAt(19))                                                                           \
  SETTING(candidateFontSize, CompositeKey("candidate.fontSize", StoredForm::integer),                       \
          kCleared, backupAt(18))                                                                           \
  SETTING(candidateLayout, EnumKey("candidate_layout", CandidateLayout::horizontal),                        \
          kCleared, backupAt(59))                                                                           \
  SETTING(candidateWindow, EnumKey("candidate_window", CandidateWindow::automatic), kCleared, kNoBackup)    \
  SETTING(skin, EnumKey("ui.skin", CandidateSkin::paper), kCleared, backupAt(21))                           \
  SETTING(appearance, EnumKey("ui.appearance", AppearanceMode::system), kCleared, backupAt(20))             \
  SETTING(appTheme, EnumKey("app_theme", AppTheme::minimal), kKept, kNoBackup)                              \
  SETTING(backdrop, EnumKey("backdrop", Backdrop::grassland), kKept, kNoBackup)                             \
  SETTING(panelCornerRadius, IntKey("ui.panelCornerRadius", 8, 0, 16), kCleared, backupAt(22))              \
  SETTING(panelPadding, IntKey("ui.panelPadding", 10, 4, 20), kCleared, backupAt(23))                       \
  SETTING(uiLanguage, CompositeEnumKey<UiLanguage>("ui.language", UiLanguage::system),                      \
          kCleared, kNoBackup)                                                                              \
  SETTING(emojiPanel, BoolKey("emoji_panel", true), kCleared, backupAt(44))                                 \
  SETTING(switchHud, BoolKey("switch_hud", true), kCleared, backupAt(56))                                   \
  SETTING(statusBar, BoolKey("status_bar", true), kCleared, backupAt(58))                                   \
  /* Phrases, clipboard and word packs */                                                                   \
  SETTING(phraseInCandidates, BoolKey("panel.phraseInCandidates", true), kCleared, backupAt(28))            \
  SETTING(phraseRecentFirst, BoolKey("phrase_recent_first", true), kKept, backupAt(29))                     \
  SETTING(phrasePresetsSeeded, CompositeKey("phrase_presets_seeded", StoredForm::string),                   \
          kKept, kNoBackup)                                                                                 \
  SETTING(clipboardEnabled, BoolKey("panel.clipboardEnabled", false), kCleared, backupAt(26))               \
  SETTING(clipboardPromptShown, BoolKey("panel.clipboardPromptShown", false), kKept, kNoBackup)             \
  SETTING(clipboardLimit, CompositeKey("clipboard_limit", FactoryDefault::integer(20)),                     \
          kCleared, backupAt(27))                                                                           \
  SETTING(hotwordsEnabled, BoolKey("hotwords_enabled", true), kKept, kNoBackup)                             \
  /* Voice */                                                                                               \
  SETTING(voiceLanguage, CompositeKey("voice.language", FactoryDefault::string("")),                        \
          kCleared, backupAt(30))                                                                           \
  SETTING(voiceTrimTrailingPunct, BoolKey("voice.trimTrailingPunct", false), kCleared, backupAt(31))        \
  SETTING(voicePunctStyle, EnumKey("voice_punct_style", VoicePunctStyle::asIs), kCleared, backupAt(32))     \
  SETTING(voiceArabicDigits, BoolKey("voice_arabic_digits", false), kCleared, backupAt(33))                 \
  SETTING(voiceAiPolish, BoolKey("voice_ai_polish", false), kCleared, backupAt(34))                         \
  SETTING(voiceMicUID, StringKey("voice_mic_uid", ""), kCleared, kNoBackup)                                 \
  /* Hot keys */                                                                                            \
  SETTING(hotkeyAiEnabled, BoolKey("hotkey_ai_enabled", true), kCleared, backupAt(48))                      \
  SETTING(hotkeyAiKey, HotkeyKey("hotkey_ai_key", "a", HotkeyChoice::kLetter), kCleared, backupAt(49))      \
  SETTING(hotkeyZhTradEnabled, BoolKey("hotkey_zhtrad_enabled", true), kCleared, backupAt(50))              \
  SETTING(hotkeyZhTradKey, HotkeyKey("hotkey_zhtrad_key", "f", HotkeyChoice::kLetterOrPunctuation),         \
          kCleared, backupAt(51))                                                                           \
  SETTING(hotkeyFullwidthEnabled, BoolKey("hotkey_fullwidth_enabled", true), kCleared, backupAt(52))        \
  SETTING(hotkeyFullwidthKey, HotkeyKey("hotkey_fullwidth_key", "h", HotkeyChoice::kLetterOrPunctuation),   \
          kCleared, backupAt(53))                                                                           \
  SETTING(hotkeyZhPunctEnabled, BoolKey("hotkey_zhpunct_enabled", true), kCleared, backupAt(54))            \
  SETTING(hotkeyZhPunctKey, HotkeyKey("hotkey_zhpunct_key", ".", HotkeyChoice::kLetterOrPunctuation),       \
          kCleared, backupAt(55))                                                                           \
  SETTING(hotkeyTranslateEnabled, BoolKey("hotkey_translate_enabled", true), kCleared, backupAt(63))        \
  SETTING(hotkeyTranslateKey, HotkeyKey("hotkey_translate_key", "t", HotkeyChoice::kLetter),                \
          kCleared, backupAt(64))                                                                           \
  SETTING(shortcutCombos, StringListKey("hotkey_combinations", FactoryDefault::none()),                     \
          kCleared, backupAt(47))                                                                           \
  /* Backup and sync */                                                                                     \
  SETTING(autoBackup, BoolKey("auto_backup", false), kCleared, kNoBackup)                                   \
  SETTING(lastAutoBackupAt, DoubleKey("last_auto_backup_at", 0.0), kKept, kNoBackup)                        \
  SETTING(backedUpLangs, CompositeKey("backed_up_languages", FactoryDefault::emptyStringList()),            \
          kKept, kNoBackup)                                                                                 \
  SETTING(syncClipboard, BoolKey("sync_clipboard", false), kCleared, kNoBackup)                             \
  SETTING(syncClipboardPromptShown, BoolKey("sync_clipboard_prompt_shown", false), kKept, kNoBackup)        \
  SETTING(syncPhrases, BoolKey("sync_phrases", true), kCleared, kNoBackup)                                  \
  SETTING(syncLexicon, BoolKey("sync_lexicon", true), kCleared, kNoBackup)                                  \
  /* Service, AI and offline work */                                                                        \
  SETTING(apiBaseURL, CompositeKey("api.baseURL", FactoryDefault::builtInServiceOrigin()),                  \
          kCleared, kNoBackup)                                                                              \
  SETTING(offlineMode, BoolKey("offline_mode", false), kCleared, kNoBackup)                                 \
  SETTING(offlineAiEnabled, BoolKey("offline_ai_enabled", false), kCleared, kNoBackup)                      \
  SETTING(offlineAiLanguages, CompositeKey("offline_ai_languages", FactoryDefault::emptyStringList()),      \
          kCleared, backupAt(61))                                                                           \
  /* Updates and first run */                                                                               \
  SETTING(updateAutoCheck, BoolKey("update.autoCheck", true), kCleared, kNoBackup)                          \
  SETTING(updateFeedURL, CompositeKey("update.feedURL", FactoryDefault::editionFeedURL()),                  \
          kCleared, kNoBackup)                                                                              \
  SETTING(fontInstallPrompted, BoolKey("fonts.installPrompted", false), kKept, kNoBackup)                   \
  SETTING(onboardingDone, BoolKey("onboarding_done", std::nullopt), kKept, kNoBackup)                       \
  /* Window positions */                                                                                    \
  SETTING(statusBarOrigin, CompositeKey("status_bar_origin", StoredForm::dictionary), kKept, kNoBackup)     \
  SETTING(translateWindowFrame, CompositeKey("translate_window_frame", StoredForm::dictionary),             \
          kKept, kNoBackup)

// Every setting key, named after the property that reads it.
struct SettingsKey {
// Uses the first two columns and ignores the reset and backup ones. The panelPadding row becomes a
// static constant of that name and of type IntKey, as auto takes the type from the expression.
// Typed keys have to be built with parentheses, since these protect the commas inside from
// splitting the macro's arguments, which braces would not do.
#define TOLV_SETTING_KEY(property, typedKey, onReset, backupPlace) static constexpr auto property = typedKey;
  // Two rows with the same property name would declare one member twice and fail here, whereas a
  // repeated key string is caught by the uniqueness assertion on the table. The headings between
  // the rows are block comments because continued lines are joined before comments are removed: a
  // heading begun with two slashes would swallow the rest of the list.
  TOLV_SETTINGS(TOLV_SETTING_KEY)
#undef TOLV_SETTING_KEY
};

// One row of the settings table, derived from its typed key.
struct SettingRow {
  // One plain type for all typed keys, which lets them share an array. Some details are lost on
  // the way: the clamp range, the enumerator and the hot key choice stay in SettingsKey alone.
  std::string_view key;
  StoredForm form;
  FactoryDefault factory;
  OnReset onReset;
  // Also the index of the key in the list from settingsBackupKeys(), so it has to stay below that
  // list's length.
  int backupPlace;  // kNoBackup: never in a backup
};

// Every setting, in row order.
std::span<const SettingRow> settingsTable();
// The keys a reset clears, in row order.
std::span<const std::string_view> settingsOwnedKeys();
// The keys a settings backup may carry, in their fixed order.
std::span<const std::string_view> settingsBackupKeys();

}  // namespace tolv::core
