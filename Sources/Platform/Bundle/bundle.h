#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QJsonObject>

namespace tolv::platform {

// The application bundle: the bundle information "Info.json" and the
// resources. The build tree lays it out as "TolvType.app/Contents" with the
// folder "Resources" and the program in "MacOS"; installed for every user the
// program lies in "<prefix>/lib/tolvtype" and the information with the
// resources in "<prefix>/share/tolvtype".
class Bundle {
 public:
  // Reads the bundle whose "Contents" folder lies at `contents`. Gives no value,
  // and the reason in `error` when given, if "Info.json" is missing or is not a
  // JSON object.
  static std::optional<Bundle> open(const std::filesystem::path& contents, std::string* error = nullptr);
  // Reads the installed bundle of the program in `programFolder`
  // ("<prefix>/lib/tolvtype"), whose information and resources lie in
  // "<prefix>/share/tolvtype"; fails as open() does.
  static std::optional<Bundle> openInstalled(const std::filesystem::path& programFolder,
                                             std::string* error = nullptr);

  // Finds the program's bundle: the folder named by TOLV_BUNDLE when it is set
  // (the ".app" folder or its "Contents"), otherwise the "Contents" folder that
  // holds the executable's folder, otherwise the installed bundle of the
  // executable's folder, otherwise "TolvType.app" beside the executable.
  static std::optional<Bundle> locate(std::string* error = nullptr);
  // The bundle of a developer tool: the one locate() finds; else, when
  // TOLV_BUNDLE is not set and the executable lies inside `buildFolder`, the
  // bundle laid out there (`buildBundle`, the ".app" folder).
  static std::optional<Bundle> locateForTool(const std::filesystem::path& buildFolder,
                                             const std::filesystem::path& buildBundle,
                                             std::string* error = nullptr);

  // The process's bundle, located on first use; an empty bundle (no
  // information, no resources) when none was found.
  static std::shared_ptr<const Bundle> main();
  // Replaces the process's bundle (tests, and programs that open another one).
  static void installMain(Bundle bundle);

  Bundle() = default;

  // The folder of "Info.json"; empty for the empty bundle.
  const std::filesystem::path& contents() const { return contents_; }
  const std::filesystem::path& resources() const { return resources_; }
  std::filesystem::path resource(std::string_view name) const;
  // The program: "MacOS/<CFBundleExecutable>" in the build tree's layout, the
  // program folder's "TolvType" when installed.
  const std::filesystem::path& executable() const { return executable_; }

  // The information value of `key` when it is a text, otherwise no value.
  std::optional<std::string> infoString(std::string_view key) const;
  const QJsonObject& info() const { return info_; }

  // "CFBundleIdentifier" of the information.
  std::optional<std::string> identifier() const;

 private:
  Bundle(std::filesystem::path contents, std::filesystem::path resources, std::filesystem::path executable,
         QJsonObject info);

  std::filesystem::path contents_;
  std::filesystem::path resources_;
  std::filesystem::path executable_;
  QJsonObject info_;
};

}  // namespace tolv::platform
