#pragma once

#include <cstdint>
#include <string>

namespace tolv::core {

// The status of one keychain call, in the one numbering of keychain status
// codes that the store's errors carry, so that a code means the same
// whichever keychain answered.
struct KeychainStatus {
  static constexpr std::int32_t kSuccess = 0;
  static constexpr std::int32_t kParam = -50;
  static constexpr std::int32_t kUserCanceled = -128;
  static constexpr std::int32_t kInternalComponent = -2070;
  static constexpr std::int32_t kNotAvailable = -25291;
  static constexpr std::int32_t kAuthFailed = -25293;
  static constexpr std::int32_t kDuplicateItem = -25299;
  static constexpr std::int32_t kItemNotFound = -25300;
  static constexpr std::int32_t kDecode = -26275;

  std::int32_t code = kSuccess;
  // The keychain's own words for a failure, empty when it gave none.
  std::string message;

  bool succeeded() const { return code == kSuccess; }
};

}  // namespace tolv::core
