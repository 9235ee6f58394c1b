/*
 * Describes this computer to the service. The identifier is looked up in the user defaults and
 * created under their file lock when absent, while the name and model are read from the system
 * with a shared fallback. registrationPayload() gathers these values into one record.
 */
#include "TolvCore/Foundation/device_identity.h"

#include <fstream>
#include <optional>

#include <QSysInfo>
#include <QUuid>

#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Base/text_trimming.h"

namespace tolv::core {
namespace {

constexpr std::string_view kFallbackName = "Mac";
// The firmware's product name, readable by every user.
constexpr const char* kProductNameFile = "/sys/class/dmi/id/product_name";

std::optional<std::string> storedId(const platform::UserDefaults& defaults) {
  // An empty stored string counts as absent, so it is replaced by a new identifier.
  auto stored = defaults.string(DeviceIdentity::idKey);
  if (!stored || stored->empty()) return std::nullopt;
  return stored;
}

std::string newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString(); }

}  // namespace

std::string DeviceIdentity::id() { return id(*platform::UserDefaults::standard()); }

std::string DeviceIdentity::id(platform::UserDefaults& defaults) {
  // The usual case returns here without taking the file lock.
  if (auto stored = storedId(defaults)) return *stored;
  std::string result;
  const auto makeOnce = [&] {
    // Looked up again because another caller may have stored an identifier between the first look
    // and the lock.
    if (auto stored = storedId(defaults)) {
      result = *stored;
      return;
    }
    result = newId();
    (void)defaults.set(idKey, result);
  };
  // Under the file lock a second thread or process finds the first one's
  // identifier instead of storing its own.
  if (!defaults.withFileLock(makeOnce)) makeOnce();
  return result;
}

std::string DeviceIdentity::name() {
  auto host = QSysInfo::machineHostName().toStdString();
  return host.empty() ? std::string(kFallbackName) : host;
}

std::string DeviceIdentity::model() {
  auto model = hardwareModel();
  return model.empty() ? std::string(kFallbackName) : model;
}

std::string DeviceIdentity::hardwareModel() {
  std::ifstream file(kProductNameFile);
  std::string line;
  // A missing or empty file gives an empty model, which model() turns into the fallback name.
  if (!file || !std::getline(file, line)) return {};
  return trimmingWhitespaceAndNewlines(line);
}

std::map<std::string, std::string> DeviceIdentity::registrationPayload() {
  return {{"device_id", id()}, {"platform", std::string(platform)}, {"name", name()}, {"model", model()}};
}

}  // namespace tolv::core
