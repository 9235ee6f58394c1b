#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace ime::format {

// Why a lexicon could not be opened. `message` gives the display text that the
// engine passes on as its own failure.
struct OpenError {
  enum class Kind { kIo, kNotImlx, kUnsupportedVersion, kInvalid, kChecksum, kTruncated };

  static OpenError io(std::string os_text) { return of(Kind::kIo, std::move(os_text)); }
  static OpenError not_imlx() { return of(Kind::kNotImlx); }
  static OpenError unsupported_version(std::uint32_t version) {
    OpenError e = of(Kind::kUnsupportedVersion);
    e.version = version;
    return e;
  }
  static OpenError invalid(std::string detail) { return of(Kind::kInvalid, std::move(detail)); }
  static OpenError checksum(std::uint64_t stored, std::uint64_t computed) {
    OpenError e = of(Kind::kChecksum);
    e.stored = stored;
    e.computed = computed;
    return e;
  }
  static OpenError truncated(std::uint64_t needed, std::uint64_t present) {
    OpenError e = of(Kind::kTruncated);
    e.needed = needed;
    e.present = present;
    return e;
  }

  std::string message() const;

  Kind kind = Kind::kIo;
  std::string detail;  // the operating-system text (io) or what is invalid (invalid)
  std::uint32_t version = 0;
  std::uint64_t stored = 0;
  std::uint64_t computed = 0;
  std::uint64_t needed = 0;
  std::uint64_t present = 0;

 private:
  static OpenError of(Kind kind, std::string detail = {}) {
    OpenError e;
    e.kind = kind;
    e.detail = std::move(detail);
    return e;
  }
};

}  // namespace ime::format
