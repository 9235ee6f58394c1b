// The settings model's maintenance actions: the update check, the feedback
// mail, the diagnostics file, clearing the crash log and the reset of every
// setting.
#include "TolvType/Kit/system_clipboard.h"
#include "TolvType/Settings/settings_model.h"

#include <ctime>
#include <utility>

#include <QNetworkAccessManager>
#include <QSysInfo>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/file_writing.h"
#include "Platform/Processes/standard_output_capture.h"
#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Base/utf8_validation.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Foundation/crash_log.h"
#include "TolvCore/Foundation/feedback_mail.h"
#include "TolvCore/Foundation/log.h"

namespace tolv::app {
namespace {

using namespace std::chrono_literals;

// A self-check that never closes its output holds the export no longer.
constexpr auto kSelfCheckDrainLimit = 3s;

// gmtime_r and localtime_r fill the local structure instead of a shared one. strftime returns the
// length it wrote, or 0 when the text does not fit in 64 bytes, which gives an empty string. The
// stamp format "%Y%m%d-%H%M%S", for example, takes 15 characters for a four-digit year.
std::string formatted(std::chrono::system_clock::time_point time, const char* format, bool utc) {
  const auto seconds = std::chrono::system_clock::to_time_t(time);
  std::tm parts{};
  if (utc) {
    gmtime_r(&seconds, &parts);
  } else {
    localtime_r(&seconds, &parts);
  }
  char text[64];
  return std::string(text, std::strftime(text, sizeof text, format, &parts));
}

std::string operatingSystem() { return QSysInfo::prettyProductName().toStdString(); }

// The name is what the user reads; the code is the number handed to the version check.
struct LocalVersion {
  std::string name;
  std::int64_t code = 0;
};

LocalVersion localVersion() {
  const auto bundle = platform::Bundle::main();
  return {core::UpdateChecker::localVersionName(*bundle), core::UpdateChecker::localVersionCode(*bundle)};
}

// The verdict's info is dereferenced only for an available or required update, so the checker has
// to supply it for those two. With name 2.3 and code 57, an available update shows the text for
// 2.3 followed by the build text for 57 in brackets. An up-to-date verdict names the local version
// instead.
std::string updateStatusOf(const core::Result<core::UpdateVerdict, core::AiError>& result,
                           const std::string& localName) {
  if (!result.ok()) return core::L10n::t("about.update.failed", result.error().message);
  const auto& verdict = result.value();
  switch (verdict.kind) {
    case core::UpdateVerdict::Kind::available:
      return core::L10n::t("about.update.available", verdict.info->versionName) + "(" +
             core::L10n::t("about.update.build", std::to_string(verdict.info->versionCode)) + ")";
    case core::UpdateVerdict::Kind::required:
      return core::L10n::t("about.update.required", verdict.info->versionName);
    case core::UpdateVerdict::Kind::upToDate:
      break;
  }
  return core::L10n::t("about.update.upToDate", localName);
}

}  // namespace

// Fills only the operations left empty, so those supplied by the creator win. The methods below
// call them without testing, so this has to run before any of them.
void SettingsModel::completeMaintenanceOperations() {
  // A model without an updater or a self-check, as in a program that only
  // draws the pages, checks with the service alone and reports no self-check.
  if (!operations_.checkUpdaterNow) operations_.checkUpdaterNow = [] {};
  if (!operations_.checkVersion) {
    // Captures the settings and not the model, so the operation itself does not depend on the
    // model's lifetime.
    operations_.checkVersion = [settings = s_](std::string_view baseURL, std::int64_t localCode,
                                               core::UpdateChecker::Completion completion) {
      // One session for every check, on the main thread like its caller.
      static auto* session = new QNetworkAccessManager;
      core::UpdateChecker::check(*settings, baseURL, localCode, *session, std::move(completion));
    };
  }
  if (!operations_.openMailLink) {
    operations_.openMailLink = [](std::string_view url) {
      // Without a program for mailto nothing is opened, and the false result sends composeFeedback
      // to the clipboard.
      return platform::Workspace::applicationForScheme("mailto") && platform::Workspace::open(url);
    };
  }
  if (!operations_.copyToClipboard) {
    operations_.copyToClipboard = copyTextToClipboard;
  }
  if (!operations_.runSelfCheck) operations_.runSelfCheck = [] {};
  if (!operations_.now) operations_.now = [] { return std::chrono::system_clock::now(); };
}

std::chrono::system_clock::time_point SettingsModel::now() const { return operations_.now(); }

// The checking text is set first so that the result, posted later, replaces it. Offline mode skips
// only the updater here; checkVersion is called either way, and its default passes the settings on
// to the checker.
void SettingsModel::checkForUpdates() {
  setUpdateStatus(core::L10n::t("about.update.checking"));
  if (s_->get(Key::offlineMode)) {
    core::Log::info(core::Log::Category::panel, "单机模式:跳过更新检查");
  } else {
    operations_.checkUpdaterNow();
  }
  const auto local = localVersion();
  // The local name is captured with the request, so the status names the version whose code was
  // sent.
  operations_.checkVersion(s_->apiBaseURL(), local.code,
                           [life = std::weak_ptr<SettingsModel*>(life_), queue = &mainQueue_,
                            localName = local.name](core::Result<core::UpdateVerdict, core::AiError> result) {
                             queue->post([life, localName, result = std::move(result)] {
                               if (const auto model = life.lock())
                                 (*model)->setUpdateStatus(updateStatusOf(result, localName));
                             });
                           });
}

// Tries a mail link first and falls back to copying the same subject, body and address, so the
// user has the text whether or not a mail program opens.
void SettingsModel::composeFeedback() {
  const auto local = localVersion();
  const auto subject = core::FeedbackMail::subject(local.name, local.code);
  std::string packs;
  // The map's order is the codes' ascending order.
  for (const auto& [code, installed] : packInstalled_) {
    // Codes a, b and c with only b not installed give "a c"; the space is added only once
    // something precedes it.
    if (!installed) continue;
    if (!packs.empty()) packs += ' ';
    packs += code;
  }
  // The crash log size is the last published value, as set by reloadEnvironment or clearCrashLog,
  // and is not measured again here.
  const core::FeedbackMail::Context context{
      .osVersion = operatingSystem(),
      .engineVersion = core::EngineHandle::engineVersion(),
      .imeLanguage = std::string(core::rawValue(s_->inputLanguage())),
      .uiLanguage = std::string(core::rawValue(s_->uiLanguage())),
      .diagnosticsSummary = "词库:" + packs + "\n崩溃日志:" + std::to_string(crashLogBytes_) + " 字节",
  };
  const auto body = core::FeedbackMail::body(context);
  const auto address = core::FeedbackMail::address;
  // The link is opened only if one could be built; either failure falls through to the clipboard.
  if (const auto url = core::FeedbackMail::mailtoURL(subject, body, address);
      url && operations_.openMailLink(*url)) {
    setFeedbackMessage(core::L10n::t("feedback.sent"));
    return;
  }
  operations_.copyToClipboard(core::FeedbackMail::clipboardTemplate(subject, body, address));
  setFeedbackMessage(core::L10n::t("feedback.copied"));
}

// Runs the self-check with standard output redirected. A failed capture or output that is not
// UTF-8 becomes a fixed line, so the text file is not given broken bytes. Empty output is no
// failure and leaves its section blank.
std::string SettingsModel::captureSelfCheck() const {
  const auto report = platform::captureStandardOutput(operations_.runSelfCheck, kSelfCheckDrainLimit);
  if (!report || !core::isValidUtf8(*report)) return "(抓取失败)";
  return *report;
}

// Running the self-check is part of building the text, so a call can take as long as that check
// plus its drain limit.
std::string SettingsModel::diagnosticsText(std::chrono::system_clock::time_point time) const {
  const auto local = localVersion();
  auto crashes = core::CrashLog::shared()->readAll();
  if (crashes.empty()) crashes = "(空 —— 没有记录到崩溃)";
  // The "+0000" is literal text in the format and is true only because UTC is requested alongside
  // it.
  const std::string lines[] = {
      "TolvType 诊断信息  " + formatted(time, "%Y-%m-%d %H:%M:%S +0000", true),
      "版本 " + local.name + "(构建 " + std::to_string(local.code) + ")",
      "引擎 " + core::EngineHandle::engineVersion(),
      "系统 " + operatingSystem(),
      "界面语言 " + std::string(core::rawValue(core::L10n::current())) + " / 皮肤 " +
          std::string(core::rawValue(s_->get(Key::skin))),
      "",
      "──────── 自检 ────────",
      captureSelfCheck(),
      "",
      "──────── 崩溃日志 ────────",
      crashes,
  };
  std::string text;
  for (const auto& line : lines) {
    // Comparing addresses finds the first line, so breaks fall between lines and none follows the
    // last. The loop must bind by reference: a copy would never have the first element's address.
    if (&line != &lines[0]) text += '\n';
    text += line;
  }
  return text;
}

// The file name carries local time while the report inside states UTC. The clock is read again
// after the dialog, so the report's time is when the user had chosen a file, not when the dialog
// opened.
void SettingsModel::exportDiagnostics() {
  const auto stamp = formatted(now(), "%Y%m%d-%H%M%S", false);
  const auto target =
      operations_.chooseSaveFile(core::L10n::t("about.diag.filename", stamp), FileType::plainText);
  // Cancelling leaves the previous message in place, and the self-check is not run.
  if (!target) return;
  const auto text = diagnosticsText(now());
  std::error_code error;
  if (!platform::writeFileAtomically(*target, text, &error)) {
    setDiagnosticsMessage(core::L10n::t("about.diag.exportFailed", error.message()));
    return;
  }
  // The size is in bytes, not characters: a Chinese character here usually counts as 3. Only the
  // file's name is shown, not its folder.
  setDiagnosticsMessage(core::L10n::t("common.exportedBytes", std::to_string(text.size())) + " → " +
                        target->filename().string());
}

// The published size is set to zero along with the log, so a feedback mail written next does not
// report the old figure.
void SettingsModel::clearCrashLog() {
  core::CrashLog::shared()->clear();
  publish(crashLogBytes_, std::int64_t{0});
  setDiagnosticsMessage(core::L10n::t("about.diag.cleared"));
}

void SettingsModel::resetAllSettings() {
  const auto confirmed = operations_.confirm({
      .title = core::L10n::t("about.resetAll.title"),
      .message = core::L10n::t("about.resetAll.body"),
      .confirm = core::L10n::t("about.resetAll.confirm"),
      .cancel = core::L10n::t("common.cancel"),
      .intent = ConfirmationIntent::destructive,
      .field = std::nullopt,
  });
  if (!confirmed) return;
  s_->resetToDefaults();
  // The model still holds the values from before the reset, so it has to load them again from the
  // store.
  reload();
}

}  // namespace tolv::app
