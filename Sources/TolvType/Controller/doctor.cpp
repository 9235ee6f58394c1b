/*
 * Builds the self-check report as one pass down the installation: bundle, input framework,
 * layouts, fonts, packs, learned words, permissions, settings and versions. The helpers above
 * runDoctor each turn one subject into text, while runDoctor prints it and keeps the verdict. A
 * failed check does not stop the pass, so a single run shows every problem it can find. Layout
 * checks depend on the store being pointed at the bundle's folder first.
 */
#include "TolvType/Controller/doctor.h"

#include <algorithm>
#include <filesystem>

#include "Platform/Audio/audio_engine.h"
#include "Platform/Bundle/bundle.h"
#include "Platform/Desktop/screen_capture.h"
#include "Platform/Desktop/screenshot_portal.h"
#include "Platform/InputMethod/input_sources.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/tolv_edition.h"
#include "TolvCore/Catalogs/update_checker.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/LanguagePacks/bundled_packs.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvCore/Registry/language_preparation.h"
#include "TolvCore/Session/key_layout_store.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/fcitx5_setup.h"
#include "TolvType/Controller/input_source_installer.h"
#include "TolvType/Controller/qt_wayland_input.h"
#include "TolvType/Fonts/font_installer.h"

namespace tolv::app::InputSourceInstaller {
namespace {

namespace fs = std::filesystem;
using core::Language;

// The input-methods folders, user's or system-wide, both end so.
constexpr std::string_view kInputMethodsPath = "/TolvType/InputMethods/";

// The separator goes in only once text holds something: "a" and "b" with ", " give "a, b", and an
// empty list gives an empty string.
std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
  std::string text;
  for (const auto& piece : texts) {
    if (!text.empty()) text += separator;
    text += piece;
  }
  return text;
}

// The leading "  ✗" is more than decoration: runDoctor looks for exactly this prefix to fail the
// check, so a change to the failure text must keep it or change both places.
std::string layoutLine(Language language) {
  const auto code = std::string(core::languageCode(language));
  const auto layout = core::KeyLayoutStore::shared().layout(language);
  if (!layout) return "  ✗ " + code + " 键位表装载失败";
  std::string line = "  ✓ " + code + "  " + std::to_string(layout->keys.size()) + " 键";
  if (layout->asciiPassthrough) line += "(ASCII 直通)";
  if (!layout->stackKeys.empty()) {
    std::vector<std::string> quoted;
    for (const auto& key : layout->stackKeys) quoted.push_back("\"" + key + "\"");
    line += " 叠加键=[" + joined(quoted, ", ") + "]";
  }
  return line;
}

// A folder that is missing or cannot be opened gives an empty list, since the error_code form of
// the iterator then starts at its end instead of throwing. Sorting makes the report repeatable, as
// directory order is unspecified.
std::vector<std::string> folderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

// Reads the access state without asking for it, so the self-check opens no permission dialog. The
// line is information only: even a denied microphone leaves the verdict as it was.
std::string microphoneLine() {
  switch (platform::AudioSystem::shared().microphoneAccess()) {
    case platform::MicrophoneAccess::notDetermined:
      return "· 未申请(首次用语音时弹窗)";
    case platform::MicrophoneAccess::restricted:
      return "✗ 受限(沙盒或管理策略?)";
    case platform::MicrophoneAccess::denied:
      return "✗ 已拒绝(桌面的隐私设置 → 麦克风)";
    case platform::MicrophoneAccess::authorized:
      return "✓ 已授权";
  }
  return "?";
}

// The portal comes first and the command-line tool is named only as its fallback. The tool is a
// command with its arguments, so front() is the program, and each use of it is guarded against an
// empty command.
std::string screenshotLine() {
  const auto tool = platform::ScreenCapture::systemCommand().tool;
  const std::string fallback = tool.empty() ? "无备用截图工具" : "备用 " + tool.front();
  if (platform::ScreenshotPortal::available())
    return "✓ 经桌面门户(xdg-desktop-portal)截图,在它的对话框中选取区域;" + fallback;
  if (!tool.empty()) return "· 使用 " + tool.front() + ",由它选取屏幕区域(会话总线上没有桌面门户)";
  return "△ 会话总线上没有桌面门户(xdg-desktop-portal),也未找到截图工具(gnome-screenshot、spectacle、"
         "xfce4-screenshooter 或 ImageMagick 的 import)";
}

// Read, never repaired: the self-check changes nothing, and a damaged file
// is moved aside only by the service that owns it.
std::string phrasesLine() {
  // No value means the file could not be read, which differs from a count of 0: that prints as "0
  // 条".
  const auto file = core::PhraseStore::sharedFile();
  const auto count = core::PhraseStore::countInFile(file);
  if (!count) return "△ 文件无法读取:" + file.string();
  return std::to_string(*count) + " 条";
}

// A language's learned-word file that the engine would refuse, and the ones
// the service moved aside: read, never moved, like the phrase file.
void reportUserModels(Language language, const fs::path& root, std::ostream& out) {
  const auto code = std::string(core::languageCode(language));
  const auto file = core::LanguagePreparation::userModelFile(root, language);
  // The value is the reason for the refusal, so having one means the file is bad; none means there
  // is nothing to report.
  if (const auto refusal = core::EngineHandle::userModelRefusal(language, file)) {
    out << "  △ " << code << " 学习记录文件无法读取:" << file.string() << "(" << *refusal
        << ");装载该语种时会把它移到一旁,不带学习记录打开\n";
  }
  // Listed whatever the check above found, because files set aside earlier can lie beside a
  // current file that reads well.
  for (const auto& aside : core::LanguagePreparation::setAsideUserModels(root, language)) {
    out << "  △ " << code << " 学习记录文件曾无法读取,已移到 " << aside.string() << ",该语种不带它打开\n";
  }
}

// Works from a snapshot of the account state, so kLoading is an ordinary answer here: it means
// that nothing has read the account yet, not that something failed.
std::string accountLine() {
  const auto state = core::AccountTokenStore::snapshot();
  switch (state.kind()) {
    case core::AccountSessionState::Kind::kSignedIn:
      return "已登录";
    case core::AccountSessionState::Kind::kFailed:
      return "账号读取失败：" + state.requestError().value_or(core::AiError{}).message;
    case core::AccountSessionState::Kind::kLoading:
      return "尚未完成账号读取(自检不读取密钥环)";
    case core::AccountSessionState::Kind::kSignedOut:
      return "未登录";
  }
  return "未登录";
}

}  // namespace

bool runDoctor(platform::InputSources& sources, const std::vector<std::string>& hotkeyLabels,
               std::ostream& out) {
  // Only ever goes from true to false. Lines that leave it alone are information or warnings, such
  // as the Qt warning, a missing pack, the permissions and the account.
  bool passed = true;
  const auto bundle = platform::Bundle::main();
  const auto bundlePath = bundle->contents().parent_path().string();
  out << "== TolvType 自检 ==\n"
      << "bundle 路径: " << bundlePath << '\n';
  // The constant ends in a slash, so the bundle must lie inside the folder:
  // "/a/TolvType/InputMethods/b" matches, while "/a/TolvType/InputMethods" does not. A bundle
  // elsewhere still passes when a system package provides the component.
  if (bundlePath.find(kInputMethodsPath) != std::string::npos) {
    out << "  ✓ 位置正确\n";
  } else if (const auto package = sources.systemPackageComponent()) {
    out << "  ✓ 由系统软件包安装(" << package->string() << ")\n";
  } else {
    out << "  ✗ 不在 TolvType/InputMethods 目录\n";
    passed = false;
  }
  const auto identifier = bundle->identifier();
  out << "bundle id: " << identifier.value_or("?") << '\n';
  if (identifier && identifier->find(".inputmethod.") != std::string::npos) {
    out << "  ✓ 含 .inputmethod.\n";
  } else {
    out << "  ✗ 缺 .inputmethod. 子串\n";
    passed = false;
  }
  const auto connection = bundle->infoString("InputMethodConnectionName");
  out << "连接名: " << connection.value_or("(缺)") << '\n';
  if (!connection) passed = false;
  for (const auto& issue : registrationIssues(bundle->info())) {
    out << "  ✗ " << issue << '\n';
    passed = false;
  }
  if (!reportInputFramework(sources, out)) passed = false;
  // Qt's own module of the framework in use.
  const auto module = frameworkName(sources) == "fcitx5" ? "fcitx" : "ibus";
  if (const auto qt = QtWaylandInput::warning(QtWaylandInput::current(), module)) out << *qt << '\n';
  if (!reportInputSourceState(sources, out)) passed = false;
  out << "输入菜单列出 TolvType 和它的各语种输入源；以上 " << frameworkName(sources)
      << " 状态不代替真实菜单验证。\n";

  auto& layouts = core::KeyLayoutStore::shared();
  const auto layoutsFolder = bundle->resource("layouts");
  std::error_code error;
  // Must come before the loop below, whose layoutLine calls read from this shared store. The
  // setting outlives the report. A missing folder, or one that cannot be examined, becomes none
  // instead of an exception.
  layouts.layoutsDirectory =
      fs::is_directory(layoutsFolder, error) ? std::optional<fs::path>(layoutsFolder) : std::nullopt;
  out << "键位表目录: " << (layouts.layoutsDirectory ? layouts.layoutsDirectory->string() : "(缺)") << '\n';
  const auto edition = core::TolvEdition::current().languages();
  for (const auto language : edition) {
    const auto line = layoutLine(language);
    if (line.starts_with("  ✗")) passed = false;
    out << line << '\n';
  }

  const auto fonts = folderEntries(bundle->resource("Fonts"));
  out << "随包字体(" << fonts.size() << " 个): " << joined(fonts, ", ") << '\n';

  const auto bundled = core::PackInstaller::bundledLanguages(*bundle);
  std::vector<std::string> bundledCodes;
  for (const auto language : bundled) bundledCodes.emplace_back(core::languageCode(language));
  out << "随包词库(" << bundled.size() << "/" << edition.size()
      << " 个):" << (bundled.empty() ? "(无 —— 本次构建未含词库)" : joined(bundledCodes, ", ")) << '\n';
  // Warns without failing, so a build that carries no packs can still pass the self-check.
  if (bundled.empty()) {
    out << "  △ 本次构建没有随包词库；正式发行版必须带上。\n";
  }
  const auto registry = core::EngineRegistry::shared();
  out << "词库目录: " << core::EngineRegistry::packsRoot().string() << '\n';
  for (const auto language : edition) {
    const auto code = std::string(core::languageCode(language));
    // A language without a pack is not a failure, and its caches are not examined.
    if (!registry->isPackInstalled(language)) {
      out << "  · " << code << "  没有词库 → 该语种无候选\n";
      continue;
    }
    const auto caches = registry->auxCacheState(language);
    const bool needsTranslit = language == Language::mvf || language == Language::zh;
    // The translit cache counts only for mvf and zh. With core present and translit absent, zh is
    // incomplete and fails the self-check, while any other language with the same caches passes.
    const bool complete = caches.core && (!needsTranslit || caches.translit);
    out << "  ✓ " << code << "  缓存:core=" << (caches.core ? "✓" : "✗");
    if (needsTranslit) out << " translit=" << (caches.translit ? "✓" : "✗");
    out << (complete ? "  → 装载走命中路径" : "  → △ 缓存缺失,装载会走全量构建(慢)") << '\n';
    if (!complete) passed = false;
  }

  const auto userModelRoot = core::EngineRegistry::userModelRoot();
  out << "学习记录目录: " << userModelRoot.string() << '\n';
  // Follows the whole edition, not just the languages with a pack, so learned words are checked
  // even where no pack is installed.
  for (const auto language : edition) reportUserModels(language, userModelRoot, out);

  out << "权限:\n"
      << "  麦克风(语音输入): " << microphoneLine() << '\n'
      << "  截图 OCR: " << screenshotLine() << '\n'
      << "  全局热键: X 服务器按键抓取(XGrabKey),不做全局事件监听;Wayland 会话中只在 X 程序有焦点时生效\n";
  out << "快捷键: " << (hotkeyLabels.empty() ? std::string("(未注册)") : joined(hotkeyLabels, " / ")) << '\n';
  const auto settings = core::ImeSettings::shared();
  out << "剪贴板历史: " << (settings->get(core::SettingsKey::clipboardEnabled) ? "已开启" : "关闭(出厂值)")
      << '\n';
  out << "个性短语: " << phrasesLine() << '\n';
  const auto installedFonts = FontInstaller::installedNames(*bundle);
  out << "已装进用户字体库: " << (installedFonts.empty() ? std::string("(无)") : joined(installedFonts, ", "))
      << '\n';
  out << "自更新: 只下载并校验签名,不自动安装"
      << "  feed=" << settings->updateFeedURL() << '\n';
  out << "后台 API: " << settings->apiBaseURL() << "  账号:" << accountLine() << '\n';
  out << "引擎版本: " << core::EngineHandle::engineVersion() << '\n';
  out << "引擎构建: " << core::EngineHandle::engineBuildIdentity() << '\n';
  out << "app 版本: " << core::UpdateChecker::localVersionName(*bundle) << "(构建 "
      << core::UpdateChecker::localVersionCode(*bundle) << ")\n";
  out << (passed ? "\n自检通过。\n" : "\n自检发现问题,见上面 ✗ 项。\n");
  return passed;
}

}  // namespace tolv::app::InputSourceInstaller
