/*
 * Runs an ImeSettings over a suite of its own and prints a tick or a cross for each expectation.
 * run() passes one store and one Checks through the groups, so values written by a group are still
 * there for the next. The order is therefore part of the test: the factory values are read before
 * anything is written, and the reset comes last, when there are changes to undo. A failed check
 * stops nothing; its label is kept and repeated in the closing lines.
 */
#include "TolvType/RenderModes/settings_smoke.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Notifications/notification_center.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Base/candidate_skin.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Base/tolv_edition.h"
#include "TolvCore/Catalogs/skin_colors.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::app::SettingsSmoke {
namespace {

using core::ImeSettings;
using core::RecallFlags;
using Key = core::SettingsKey;

// Prints each outcome and keeps the labels of the failed checks in order.
class Checks {
 public:
  // Holds only a reference, so the stream must outlive the checks.
  explicit Checks(std::ostream& out) : out_(out) {}

  void heading(const char* text) { out_ << text << '\n'; }
  void check(const std::string& label, bool passed) {
    out_ << "  " << (passed ? "✓" : "✗") << ' ' << label << '\n';
    // Only failures are stored, so an empty list is what finish() takes for success.
    if (!passed) failed_.push_back(label);
  }
  // The closing lines; true when nothing failed.
  bool finish() {
    if (failed_.empty()) {
      out_ << "\n设置往返自检通过。\n";
      return true;
    }
    out_ << "\n✗ " << failed_.size() << " 项失败:";
    // Empty before the first label and "、" afterwards, so two failures read "a、b" with no
    // separator at either end.
    const char* separator = "";
    for (const auto& label : failed_) {
      out_ << separator << label;
      separator = "、";
    }
    out_ << '\n';
    return false;
  }

 private:
  std::ostream& out_;
  std::vector<std::string> failed_;
};

// Must run on a freshly emptied suite, before any group that writes; the const reference keeps
// this group from writing itself.
void checkFactoryDefaults(Checks& checks, const ImeSettings& settings) {
  checks.heading("出厂值:");
  checks.check("候选字号 = 标准", settings.candidateTextScale() == core::CandidateTextScale::medium);
  checks.check("明暗 = 跟随系统", settings.get(Key::appearance) == core::AppearanceMode::system);
  checks.check("皮肤 = 纸墨", settings.get(Key::skin) == core::CandidateSkin::paper);
  checks.check("圆角 = 8 / 边距 = 10",
               settings.get(Key::panelCornerRadius) == 8 && settings.get(Key::panelPadding) == 10);
  checks.check("界面语言 = 跟随系统", settings.uiLanguage() == core::UiLanguage::system);
  checks.check("拉丁切换键 = Shift", settings.get(Key::latinSwitchKey) == core::LatinSwitchKey::shift);
  // Compares with RecallFlags::all and not with the number in the label, so the label has to be
  // changed by hand if the set of flags changes.
  checks.check("召回掩码 = 全开(0x3FF)", settings.recallFlags() == RecallFlags(RecallFlags::all));
  checks.check("剪贴板出厂关", !settings.get(Key::clipboardEnabled));
  // Only the languages of the current edition are tested. The commit mode comes from a free
  // function that isn't given the settings, so this check doesn't depend on the suite.
  const auto languages = core::TolvEdition::current().languages();
  checks.check("全语种候选拦截", std::ranges::all_of(languages, [](core::Language language) {
                 return core::defaultCommitMode(language) == core::CommitMode::intercept;
               }));
  checks.check("bo 键位方案 = Monlam", settings.get(Key::boVariant) == core::BoKeyboardVariant::monlam);
  checks.check("bo 空格出 tsheg 出厂关", !settings.get(Key::boSpaceTsheg));
  checks.check("bo 候选自动补 tsheg 出厂开", settings.get(Key::boAutoTsheg));
  checks.check("切换提示出厂开 / 逗号句号翻页出厂开",
               settings.get(Key::switchHud) && settings.get(Key::zhCommaPeriodPaging));
}

// Writes and reads go through the same object. The values are left in place on purpose for
// checkReset(), which needs a skin and an interface language that differ from the factory ones.
void checkRoundTrips(Checks& checks, ImeSettings& settings) {
  checks.heading("写入-读出往返:");
  // The factory value was medium, so a write that got lost would show here.
  settings.setCandidateTextScale(core::CandidateTextScale::xlarge);
  checks.check("候选字号特大", settings.candidateTextScale() == core::CandidateTextScale::xlarge);
  settings.set(Key::appearance, core::AppearanceMode::dark);
  checks.check("明暗深色", settings.get(Key::appearance) == core::AppearanceMode::dark);
  settings.set(Key::mvfEncoding, core::MongolianEncoding::menksoft);
  checks.check("mvf 编码蒙科立", settings.get(Key::mvfEncoding) == core::MongolianEncoding::menksoft);
  settings.set(Key::boVariant, core::BoKeyboardVariant::sambhota);
  checks.check("bo 键位班智达", settings.get(Key::boVariant) == core::BoKeyboardVariant::sambhota);
  // Bits 0 and 2 are set and bit 1 is clear, so the mask has to come back as a whole: keeping just
  // one bit, or filling the gap, fails the check.
  settings.setZhFuzzyMask(0b101);
  checks.check("中文模糊音掩码 0b101", settings.zhFuzzyMask() == 0b101);
  settings.set(Key::skin, core::CandidateSkin::indigo);
  checks.check("皮肤黛蓝", settings.get(Key::skin) == core::CandidateSkin::indigo);
  // Out of range on purpose: 99 must read back as 16, and the padding of 0 below as 4. Only the
  // value read is tested, not whether the limit is applied on writing or on reading.
  settings.set(Key::panelCornerRadius, 99);
  checks.check("圆角上限夹到 16", settings.get(Key::panelCornerRadius) == 16);
  settings.set(Key::panelPadding, 0);
  checks.check("边距下限夹到 4", settings.get(Key::panelPadding) == 4);
  settings.setUiLanguage(core::UiLanguage::ug);
  checks.check("界面语言维文", settings.uiLanguage() == core::UiLanguage::ug);
  settings.set(Key::latinSwitchKey, core::LatinSwitchKey::shift);
  checks.check("拉丁切换键改 Shift", settings.get(Key::latinSwitchKey) == core::LatinSwitchKey::shift);
  settings.set(Key::boSpaceTsheg, true);
  checks.check("bo 空格出 tsheg 开", settings.get(Key::boSpaceTsheg));
  settings.set(Key::zhCommaPeriodPaging, false);
  checks.check("逗号句号翻页关", !settings.get(Key::zhCommaPeriodPaging));
}

// Needs no settings: the languages are named in the calls, so the interface language written by
// the previous group plays no part.
void checkLocalization(Checks& checks) {
  checks.heading("界面本地化:");
  checks.check("文案表非空", !core::L10n::allKeys().empty());
  bool complete = true;
  for (const auto language : core::allCases<core::UiLanguage>()) {
    // This value means following the system and is no language of its own, so it isn't expected to
    // have texts.
    if (language == core::UiLanguage::system) continue;
    // With a language given, a missing text tests as false. The form without one, checked last,
    // gives back the key instead and could not reveal a gap this way.
    if (!core::L10n::t("tab.general", language)) {
      complete = false;
      break;
    }
  }
  checks.check("七语种齐(以 tab.general 为样)", complete);
  checks.check("未知 key 回落成 key 本身", core::L10n::t("不存在") == "不存在");
}

void checkSkins(Checks& checks) {
  checks.heading("皮肤色板:");
  const auto skins = core::allCases<core::CandidateSkin>();
  // The label's groups add up to the number: 5 + 5 + 3 = 13. A new skin needs both changed.
  checks.check("皮肤目录(纯色五 + 风景五 + 气泡三)", std::ranges::size(skins) == 13);
  // Only the background is compared; skins whose other colors alone differed between light and
  // dark would fail.
  checks.check("每档浅深不同", std::ranges::all_of(skins, [](core::CandidateSkin skin) {
                 return core::colors(skin, false).background != core::colors(skin, true).background;
               }));
}

// No earlier group touches these switches, so they start at their factory values. They are turned
// off step by step and not turned on again, and the last check relies on all of them being off.
void checkRecallFlags(Checks& checks, ImeSettings& settings) {
  checks.heading("召回掩码组装:");
  settings.set(Key::typoCorrection, false);
  auto flags = settings.recallFlags();
  // An empty intersection means that both bits are gone; if just one of the two were left, the
  // check would fail.
  checks.check("关拼写容错 → FUZZY/EDIT 双灭",
               flags.intersection(RecallFlags{RecallFlags::fuzzy, RecallFlags::edit}).isEmpty());
  settings.set(Key::translitFuzzy, false);
  flags = settings.recallFlags();
  checks.check("关转写容错 → TRANSLIT 三位全灭",
               flags
                   .intersection(RecallFlags{RecallFlags::translitFuzzy, RecallFlags::translitMorph,
                                             RecallFlags::translitOmit})
                   .isEmpty());
  checks.check("白名单保底始终在", flags.contains(RecallFlags::wlComplete));
  for (const auto key : {Key::morphRecall, Key::abbrevInput, Key::numAssoc, Key::phraseAssoc})
    settings.set(key, false);
  // Equality and not contains(): any other bit still set fails. A new recall flag with a switch of
  // its own must have that switch turned off above.
  checks.check("全关后只剩白名单位", settings.recallFlags() == RecallFlags(RecallFlags::wlComplete));
}

void checkChangeNotification(Checks& checks, ImeSettings& settings) {
  checks.heading("即时生效通知:");
  // The observer captures this counter by reference, so it has to be removed before the function
  // returns.
  int count = 0;
  auto& center = platform::NotificationCenter::local();
  const auto observer = center.addObserver(std::string(ImeSettings::didChangeNotification), nullptr,
                                           [&count](const platform::Notification&) { ++count; });
  settings.set(Key::learningEnabled, false);
  settings.set(Key::incognito, true);
  center.removeObserver(observer);
  // The main loop isn't run between the writes and this line, so the broadcasts must arrive while
  // set() is running to be counted.
  checks.check("两次写入 → 两次广播", count == 2);
}

// Undoes what the earlier groups left: the mask reduced to wlComplete, the indigo skin and the ug
// interface language. Run on its own after the factory checks, it would prove nothing.
void checkReset(Checks& checks, ImeSettings& settings) {
  checks.heading("恢复默认:");
  settings.resetToDefaults();
  checks.check("召回掩码回全开", settings.recallFlags() == RecallFlags(RecallFlags::all));
  checks.check("皮肤回纸墨", settings.get(Key::skin) == core::CandidateSkin::paper);
  checks.check("界面语言回跟随系统", settings.uiLanguage() == core::UiLanguage::system);
  checks.check("拉丁切换键回 Shift", settings.get(Key::latinSwitchKey) == core::LatinSwitchKey::shift);
}

}  // namespace

bool run(std::ostream& out) {
  const auto defaults = platform::UserDefaults::suite(kSuiteName);
  const std::filesystem::path folder = defaults->file().parent_path();
  std::error_code error;
  // Has to be asked before the store is written to, as writing may create the folder and the
  // cleanup could no longer tell who made it.
  const bool folderWasThere = std::filesystem::exists(folder, error);
  // Every run starts from the factory defaults, whatever an earlier run left.
  static_cast<void>(defaults->removePersistentDomain());
  ImeSettings settings(defaults, true);
  Checks checks(out);
  out << "== 设置往返自检 ==\n";
  checkFactoryDefaults(checks, settings);
  checkRoundTrips(checks, settings);
  checkLocalization(checks);
  checkSkins(checks);
  checkRecallFlags(checks, settings);
  checkChangeNotification(checks, settings);
  checkReset(checks, settings);
  // Nothing of the check stays: its store, the store's lock file (no other
  // process writes this suite) and the preferences folder when the run made
  // it and it is empty.
  static_cast<void>(defaults->removePersistentDomain());
  std::filesystem::remove(defaults->file().string() + ".lock", error);
  // remove() deletes a directory only when it is empty, so a folder that has gained other files
  // stays. The error code keeps a refusal from throwing, and it isn't counted as a failed check.
  if (!folderWasThere) std::filesystem::remove(folder, error);
  // Comes after the cleanup, so a failed run leaves no more behind than a passed one.
  return checks.finish();
}

}  // namespace tolv::app::SettingsSmoke
