#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace ime::format {

// Why a lexicon could not be opened. `display` gives the text that the engine
// passes on as its own failure.
struct OpenError {
  enum class Kind { io, not_imlx, unsupported_version, invalid, checksum, truncated };

  static OpenError io(std::string os_text) { return of(Kind::io, std::move(os_text)); }
  static OpenError not_imlx() { return of(Kind::not_imlx); }
  static OpenError unsupported_version(std::uint32_t version) {
    OpenError e = of(Kind::unsupported_version);
    e.version = version;
    return e;
  }
  static OpenError invalid(std::string detail) { return of(Kind::invalid, std::move(detail)); }
  static OpenError checksum(std::uint64_t stored, std::uint64_t computed) {
    OpenError e = of(Kind::checksum);
    e.stored = stored;
    e.computed = computed;
    return e;
  }
  static OpenError truncated(std::uint64_t needed, std::uint64_t present) {
    OpenError e = of(Kind::truncated);
    e.needed = needed;
    e.present = present;
    return e;
  }

  std::string display() const;

  Kind kind = Kind::io;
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
