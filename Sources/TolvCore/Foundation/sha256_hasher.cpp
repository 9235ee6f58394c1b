/*
 * Feeds pieces of input into one OpenSSL digest context, kept behind a pointer so that the header
 * needs no OpenSSL types. The constructor and finishHex both end in reset, so update may follow
 * either directly.
 */
#include "TolvCore/Foundation/sha256_hasher.h"

#include <new>

#include <openssl/evp.h>

namespace tolv::core {

struct Sha256Hasher::Context {
  struct Free {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> digest{EVP_MD_CTX_new()};
};

Sha256Hasher::Sha256Hasher() : context_(std::make_unique<Context>()) { reset(); }

Sha256Hasher::~Sha256Hasher() = default;
// Moving leaves the source with a null context, which update, finishHex and reset would
// dereference; assign to a moved-from hasher before using it again.
Sha256Hasher::Sha256Hasher(Sha256Hasher&&) noexcept = default;
Sha256Hasher& Sha256Hasher::operator=(Sha256Hasher&&) noexcept = default;

void Sha256Hasher::reset() {
  // Only an allocation failure inside OpenSSL can make these fail.
  if (!context_->digest || EVP_DigestInit_ex(context_->digest.get(), EVP_sha256(), nullptr) != 1) {
    throw std::bad_alloc();
  }
}

void Sha256Hasher::update(std::string_view bytes) {
  if (EVP_DigestUpdate(context_->digest.get(), bytes.data(), bytes.size()) != 1) throw std::bad_alloc();
}

std::string Sha256Hasher::finishHex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_->digest.get(), digest, &length) != 1) throw std::bad_alloc();
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0x0f];
  }
  // A finalised context takes no more data until it is initialised again.
  reset();
  return hex;
}

}  // namespace tolv::core
