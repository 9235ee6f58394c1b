/*
 * Turns an install failure into text: an InstallError puts a prefix chosen by its kind before its
 * detail, and a system error gives its own message.
 */
#include "TolvCore/LanguagePacks/pack_install_error.h"

namespace tolv::core::PackInstaller {

std::string InstallError::description() const {
  switch (kind) {
    case Case::extractFailed:
      return "分发包解包失败: " + detail;
    case Case::manifestUnreadable:
      return "落盘清单不可解析: " + detail;
    case Case::verifyFailed:
      return "落盘校验失败: " + detail;
  }
  // Reached only if kind holds none of the named values.
  return detail;
}

std::string description(const InstallFailure& failure) {
  if (const auto* own = std::get_if<InstallError>(&failure)) return own->description();
  return std::get<std::error_code>(failure).message();
}

}  // namespace tolv::core::PackInstaller
