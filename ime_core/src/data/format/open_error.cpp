/*
 * Turns an OpenError into its display text. One switch picks the wording by kind and reads just
 * the fields that the matching factory filled in, with checksums in hex and sizes in decimal.
 */
#include "data/format/open_error.h"

#include <cstdio>

namespace ime::format {
namespace {

std::string hex(std::uint64_t value) {
  // Room for "0x", sixteen hex digits and the terminating null, which the largest 64-bit value
  // fills exactly.
  char text[19];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

std::string OpenError::message() const {
  switch (kind) {
    case Kind::kIo:
      return "IO: " + detail;
    case Kind::kNotImlx:
      return "不是 IMLX 词库文件";
    case Kind::kUnsupportedVersion:
      return "不支持的词库版本 " + std::to_string(version);
    case Kind::kInvalid:
      return "词库模型无效: " + detail;
    case Kind::kChecksum:
      return "词库损坏(校验和 " + hex(computed) + " \u2260 " + hex(stored) + ")";
    case Kind::kTruncated:
      return "词库截断或头部计数损坏(需 " + std::to_string(needed) + " 字节,实际 " + std::to_string(present) +
             ")";
  }
  return {};
}

}  // namespace ime::format
