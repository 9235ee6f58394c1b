#include "TolvCore/Base/utf8_validation.h"

#include "TolvCore/Base/utf8.h"

namespace tolv::core {

bool isValidUtf8(std::string_view bytes) {
  for (std::size_t offset = 0; offset < bytes.size();) {
    const Utf8Step step = decodeUtf8(bytes, offset);
    if (!step.scalar) return false;
    offset += step.byteLength;
  }
  return true;
}

std::string utf8Repairing(std::string_view bytes) {
  std::string repaired;
  repaired.reserve(bytes.size());
  for (std::size_t offset = 0; offset < bytes.size();) {
    const Utf8Step step = decodeUtf8(bytes, offset);
    appendUtf8(repaired, step.scalar.value_or(U'\uFFFD'));
    offset += step.byteLength;
  }
  return repaired;
}

}  // namespace tolv::core
