#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QJsonObject>

namespace tolv::platform {

// The application bundle: a folder laid out as "TolvType.app/Contents" with the
// bundle information "Info.json" and the folder "Resources".
class Bundle {
 public:
  // Reads the bundle whose "Contents" folder lies at `contents`. Gives no value,
  // and the reason in `error` when given, if "Info.json" is missing or is not a
  // JSON object.
  static std::optional<Bundle> open(const std::filesystem::path& contents, std::string* error = nullptr);

  // Finds the program's bundle: the folder named by TOLV_BUNDLE when it is set
  // (the ".app" folder or its "Contents"), otherwise the "Contents" folder that
  // holds the executable's folder, otherwise "TolvType.app" beside the
  // executable.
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

  const std::filesystem::path& contents() const { return contents_; }
  std::filesystem::path resources() const;
  std::filesystem::path resource(std::string_view name) const;

  // The information value of `key` when it is a text, otherwise no value.
  std::optional<std::string> infoString(std::string_view key) const;
  const QJsonObject& info() const { return info_; }

  // "CFBundleIdentifier" of the information.
  std::optional<std::string> identifier() const;

 private:
  Bundle(std::filesystem::path contents, QJsonObject info);

  std::filesystem::path contents_;
  QJsonObject info_;
};

}  // namespace tolv::platform
