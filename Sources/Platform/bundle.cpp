/*
 * Finds the folder that holds the program's Info.json and reads it into a Bundle value. open does
 * the reading; locate picks the folder and passes it to open, and locateForTool adds a build
 * folder as a last resort. main keeps one result for the whole process in a slot shared with
 * installMain, and both touch that slot only under the same mutex.
 */
#include "Platform/bundle.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace tolv::platform {
namespace {

constexpr std::string_view kBundleFolder = "TolvType.app";

void setError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// A variable set to nothing counts as not set, so the search goes on to the executable's
// surroundings.
std::optional<std::filesystem::path> namedBundle() {
  const char* named = std::getenv("TOLV_BUNDLE");
  if (named == nullptr || *named == '\0') return std::nullopt;
  return std::filesystem::path(named);
}

// Whether `path` is `folder` or lies below it, both taken as they resolve.
bool liesInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code ec;
  const auto resolvedPath = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  const auto resolvedFolder = std::filesystem::weakly_canonical(folder, ec);
  if (ec || resolvedFolder.empty()) return false;
  // Compared by path component: against /b/out, /b/out/bin/tool gives "bin/tool" and is inside,
  // while /b/output/tool gives "../output/tool" and is not. The folder itself gives "." and counts
  // as inside.
  const auto relative = resolvedPath.lexically_relative(resolvedFolder);
  return !relative.empty() && *relative.begin() != "..";
}

std::filesystem::path executablePath() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

std::mutex& mainMutex() {
  static std::mutex mutex;
  return mutex;
}

// Read or replace the pointer only with mainMutex held.
std::shared_ptr<const Bundle>& mainSlot() {
  static std::shared_ptr<const Bundle> bundle;
  return bundle;
}

}  // namespace

Bundle::Bundle(std::filesystem::path contents, QJsonObject info)
    : contents_(std::move(contents)), info_(std::move(info)) {}

std::optional<Bundle> Bundle::open(const std::filesystem::path& contents, std::string* error) {
  const auto infoPath = contents / "Info.json";
  QFile file(QString::fromStdString(infoPath.string()));
  if (!file.open(QIODevice::ReadOnly)) {
    setError(error, "cannot read the bundle information " + infoPath.string() + ": " +
                        file.errorString().toStdString());
    return std::nullopt;
  }
  QJsonParseError parseError;
  const auto document = QJsonDocument::fromJson(file.readAll(), &parseError);
  // Valid JSON that is not an object, such as a list, fails here too, but its reason carries no
  // parser message.
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    setError(error, "the bundle information " + infoPath.string() + " is not a JSON object" +
                        (parseError.error != QJsonParseError::NoError
                             ? ": " + parseError.errorString().toStdString()
                             : std::string()));
    return std::nullopt;
  }
  return Bundle(contents, document.object());
}

std::optional<Bundle> Bundle::locate(std::string* error) {
  // A named folder is final: if it cannot be opened, the call fails with that reason instead of
  // trying the places below.
  if (auto path = namedBundle()) {
    if (std::filesystem::is_directory(*path / "Contents")) *path /= "Contents";
    return open(*path, error);
  }
  const auto executable = executablePath();
  if (executable.empty()) {
    setError(error, "cannot find the program's own executable (/proc/self/exe)");
    return std::nullopt;
  }
  const auto folder = executable.parent_path();
  // For /x/TolvType.app/Contents/bin/tool the folder is "bin" and its parent is "Contents", which
  // is then opened.
  if (folder.parent_path().filename() == "Contents" &&
      std::filesystem::exists(folder.parent_path() / "Info.json")) {
    return open(folder.parent_path(), error);
  }
  const auto beside = folder / kBundleFolder / "Contents";
  if (std::filesystem::exists(beside / "Info.json")) return open(beside, error);
  setError(error, "no bundle: TOLV_BUNDLE is not set (it names the TolvType.app folder) and neither " +
                      beside.string() + " nor the folder around " + folder.string() + " holds Info.json");
  return std::nullopt;
}

std::optional<Bundle> Bundle::locateForTool(const std::filesystem::path& buildFolder,
                                            const std::filesystem::path& buildBundle, std::string* error) {
  // The reason is held back so that `error` stays untouched when the build bundle opens. If that
  // fails, `error` tells why open failed instead.
  std::string reason;
  if (auto bundle = locate(&reason)) return bundle;
  if (!namedBundle() && liesInside(executablePath(), buildFolder))
    return open(buildBundle / "Contents", error);
  setError(error, std::move(reason));
  return std::nullopt;
}

std::shared_ptr<const Bundle> Bundle::main() {
  std::lock_guard lock(mainMutex());
  auto& slot = mainSlot();
  // A failed search is stored as an empty bundle, so later calls do not search again; only
  // installMain changes the result.
  if (!slot) slot = std::make_shared<const Bundle>(locate().value_or(Bundle()));
  return slot;
}

void Bundle::installMain(Bundle bundle) {
  std::lock_guard lock(mainMutex());
  // Callers that already hold the pointer from main keep the earlier bundle alive and go on seeing
  // it.
  mainSlot() = std::make_shared<const Bundle>(std::move(bundle));
}

std::filesystem::path Bundle::resources() const { return contents_ / "Resources"; }

std::filesystem::path Bundle::resource(std::string_view name) const { return resources() / name; }

std::optional<std::string> Bundle::infoString(std::string_view key) const {
  // The length is passed along because a string_view need not end in a NUL. An absent key gives a
  // value that is not a string, so it ends as no value.
  const auto value = info_.value(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
  if (!value.isString()) return std::nullopt;
  return value.toString().toStdString();
}

std::optional<std::string> Bundle::identifier() const { return infoString("CFBundleIdentifier"); }

}  // namespace tolv::platform
