#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tolv::core {

// An incremental SHA-256 (OpenSSL), for digests of files read or received in
// pieces.
class Sha256Hasher {
 public:
  Sha256Hasher();
  ~Sha256Hasher();
  Sha256Hasher(Sha256Hasher&&) noexcept;
  Sha256Hasher& operator=(Sha256Hasher&&) noexcept;

  void update(std::string_view bytes);
  // The digest of everything given so far, as 64 lower-case hex digits. The
  // hasher starts again empty afterwards.
  std::string finishHex();
  // Forgets everything given so far.
  void reset();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace tolv::core
