/*
 * Finds and reads the application's information file and works out where its resources and
 * executable lie. locate() tries the possible places in a fixed order and leaves the reading to
 * open() or openInstalled(), which differ only in the folder layout. Both go through readInfo(),
 * which reports failures as text in an optional `error`. The process-wide bundle sits in one slot
 * behind a mutex; main() fills it on first use and installMain() replaces it.
 */
#include "Platform/Bundle/bundle.h"

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace tolv::platform {
namespace {

constexpr std::string_view kBundleFolder = "TolvType.app";
constexpr std::string_view kDefaultExecutable = "TolvType";

void setError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// A variable that is set but empty counts as not set.
std::optional<std::filesystem::path> namedBundle() {
  const char* named = std::getenv("TOLV_BUNDLE");
  if (named == nullptr || *named == '\0') return std::nullopt;
  return std::filesystem::path(named);
}

// Whether `path` is `folder` or lies below it, both taken as they resolve.
bool liesInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  // The calls with an error code do not throw. weakly_canonical also accepts a path whose last
  // parts do not exist, and resolves symbolic links in the part that does.
  std::error_code ec;
  const auto resolvedPath = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  const auto resolvedFolder = std::filesystem::weakly_canonical(folder, ec);
  if (ec || resolvedFolder.empty()) return false;
  // Compares whole path parts: "/b/tools/x" against "/b" gives "tools/x" and is inside, while
  // "/b2/x" gives "../b2/x" and is not. The folder itself gives "." and counts as inside.
  const auto relative = resolvedPath.lexically_relative(resolvedFolder);
  return !relative.empty() && *relative.begin() != "..";
}

std::filesystem::path executablePath() {
  std::error_code ec;
  // The link leads to the running program whatever its working directory or argv[0]; an empty path
  // stands for failure.
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

std::mutex& mainMutex() {
  static std::mutex mutex;
  return mutex;
}

// Null until main() or installMain() fills it. Touch it only while holding mainMutex().
std::shared_ptr<const Bundle>& mainSlot() {
  static std::shared_ptr<const Bundle> bundle;
  return bundle;
}

// The information in `contents`, or none with the reason.
std::optional<QJsonObject> readInfo(const std::filesystem::path& contents, std::string* error) {
  const auto infoPath = contents / "Info.json";
  QFile file(QString::fromStdString(infoPath.string()));
  if (!file.open(QIODevice::ReadOnly)) {
    setError(error, "cannot read the bundle information " + infoPath.string() + ": " +
                        file.errorString().toStdString());
    return std::nullopt;
  }
  QJsonParseError parseError;
  const auto document = QJsonDocument::fromJson(file.readAll(), &parseError);
  // Well-formed JSON such as an array is refused too; only a parse error adds its own text after
  // the colon.
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    setError(error, "the bundle information " + infoPath.string() + " is not a JSON object" +
                        (parseError.error != QJsonParseError::NoError
                             ? ": " + parseError.errorString().toStdString()
                             : std::string()));
    return std::nullopt;
  }
  return document.object();
}

std::filesystem::path executableName(const QJsonObject& info) {
  const auto name = info.value(QStringLiteral("CFBundleExecutable"));
  // A missing name, or one that is not a text, falls back to the default.
  return name.isString() ? name.toString().toStdString() : std::string(kDefaultExecutable);
}

// The installation prefix of a program folder that ends in the installed
// program folder ("lib/tolvtype", as the build installs it); none for any
// other folder.
std::optional<std::filesystem::path> installedPrefix(const std::filesystem::path& programFolder) {
  const std::filesystem::path installed(TOLV_INSTALLED_PROGRAM_FOLDER);
  auto prefix = programFolder.lexically_normal();
  // A trailing slash leaves an empty last part, which would match nothing: "/usr/lib/tolvtype/"
  // becomes "/usr/lib/tolvtype".
  if (!prefix.has_filename()) prefix = prefix.parent_path();
  std::vector<std::filesystem::path> parts(installed.begin(), installed.end());
  // Compares from the end backwards. With "lib/tolvtype", the folder "/usr/lib/tolvtype" loses
  // "tolvtype", then "lib", and leaves "/usr"; "/opt/tolvtype" fails at "lib".
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    if (prefix.filename() != *part) return std::nullopt;
    prefix = prefix.parent_path();
  }
  return prefix;
}

// Where an installed program's information and resources lie; none when
// `programFolder` is no installed program folder.
std::optional<std::filesystem::path> installedData(const std::filesystem::path& programFolder) {
  // Judged by the folder's name alone, without a look at the disk; a missing Info.json shows only
  // when openInstalled() reads it.
  const auto prefix = installedPrefix(programFolder);
  if (!prefix) return std::nullopt;
  return *prefix / TOLV_INSTALLED_DATA_FOLDER;
}

}  // namespace

// Private, so a bundle with content comes only from open() or openInstalled(), after its
// information was read.
Bundle::Bundle(std::filesystem::path contents, std::filesystem::path resources, std::filesystem::path executable,
               QJsonObject info)
    : contents_(std::move(contents)),
      resources_(std::move(resources)),
      executable_(std::move(executable)),
      info_(std::move(info)) {}

std::optional<Bundle> Bundle::open(const std::filesystem::path& contents, std::string* error) {
  auto info = readInfo(contents, error);
  if (!info) return std::nullopt;
  // The path is only put together; whether the program exists is not checked.
  auto executable = contents / "MacOS" / executableName(*info);
  return Bundle(contents, contents / "Resources", std::move(executable), std::move(*info));
}

std::optional<Bundle> Bundle::openInstalled(const std::filesystem::path& programFolder, std::string* error) {
  const auto data = installedData(programFolder);
  if (!data) {
    setError(error, programFolder.string() + " is no installed program folder (<prefix>/" +
                        TOLV_INSTALLED_PROGRAM_FOLDER + ")");
    return std::nullopt;
  }
  auto info = readInfo(*data, error);
  if (!info) return std::nullopt;
  auto executable = programFolder / executableName(*info);
  // Installed, one folder holds both the information and the resources.
  return Bundle(*data, *data, std::move(executable), std::move(*info));
}

std::optional<Bundle> Bundle::locate(std::string* error) {
  if (auto path = namedBundle()) {
    // Accepts the ".app" folder as well as its "Contents".
    if (std::filesystem::is_directory(*path / "Contents")) *path /= "Contents";
    // A named bundle is final: when it cannot be read, the search ends with that error and does
    // not turn to another bundle.
    return open(*path, error);
  }
  const auto executable = executablePath();
  if (executable.empty()) {
    setError(error, "cannot find the program's own executable (/proc/self/exe)");
    return std::nullopt;
  }
  const auto folder = executable.parent_path();
  // In the build layout the program is "TolvType.app/Contents/MacOS/TolvType", so the parent of
  // its folder is "Contents".
  if (folder.parent_path().filename() == "Contents" &&
      std::filesystem::exists(folder.parent_path() / "Info.json")) {
    return open(folder.parent_path(), error);
  }
  // An executable in an installed folder uses the installed data or fails; a bundle beside it is
  // not tried.
  if (installedData(folder)) return openInstalled(folder, error);
  const auto beside = folder / kBundleFolder / "Contents";
  if (std::filesystem::exists(beside / "Info.json")) return open(beside, error);
  setError(error, "no bundle: TOLV_BUNDLE is not set (it names the TolvType.app folder) and neither " +
                      beside.string() + " nor the folder around " + folder.string() + " holds Info.json");
  return std::nullopt;
}

std::optional<Bundle> Bundle::locateForTool(const std::filesystem::path& buildFolder,
                                            const std::filesystem::path& buildBundle, std::string* error) {
  // The reason is held back, since a build bundle may still be found; it reaches `error` only when
  // that way is not open.
  std::string reason;
  if (auto bundle = locate(&reason)) return bundle;
  // With TOLV_BUNDLE set, the build bundle does not stand in, so a wrong setting is reported.
  if (!namedBundle() && liesInside(executablePath(), buildFolder))
    return open(buildBundle / "Contents", error);
  setError(error, std::move(reason));
  return std::nullopt;
}

std::shared_ptr<const Bundle> Bundle::main() {
  // The lock is held during the search, so threads that come first together share one result.
  std::lock_guard lock(mainMutex());
  auto& slot = mainSlot();
  // An empty bundle is stored like any other, so a failed search is not repeated; its reason is
  // dropped here.
  if (!slot) slot = std::make_shared<const Bundle>(locate().value_or(Bundle()));
  return slot;
}

void Bundle::installMain(Bundle bundle) {
  std::lock_guard lock(mainMutex());
  // Callers that still hold the earlier pointer keep the old bundle alive; later calls of main()
  // give the new one.
  mainSlot() = std::make_shared<const Bundle>(std::move(bundle));
}

std::filesystem::path Bundle::resource(std::string_view name) const { return resources() / name; }

std::optional<std::string> Bundle::infoString(std::string_view key) const {
  // The length is passed along because a string_view need not end in a null character.
  const auto value = info_.value(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
  if (!value.isString()) return std::nullopt;
  return value.toString().toStdString();
}

std::optional<std::string> Bundle::identifier() const { return infoString("CFBundleIdentifier"); }

}  // namespace tolv::platform
