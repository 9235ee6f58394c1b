#pragma once

#include <mutex>
#include <optional>

#include "base/sha256.h"

namespace ime::choice_receipt {

// A receipt's digest, taken the first time it is read: most receipts are
// shown and dropped, and hashing nine of them on every key costs more than
// the key's analysis. A copy carries the digest if it was taken. Receipts
// live in shared pages read on several threads, hence the lock.
class ReceiptDigest {
 public:
  ReceiptDigest() = default;
  ReceiptDigest(const ReceiptDigest& other) : value_(other.taken()) {}
  ReceiptDigest& operator=(const ReceiptDigest& other) {
    if (this != &other) {
      const auto value = other.taken();
      std::lock_guard lock(lock_);
      value_ = value;
    }
    return *this;
  }

  // The digest, computed by `compute` on the first call.
  template <typename Compute>
  Sha256Digest get(Compute&& compute) const {
    std::lock_guard lock(lock_);
    if (!value_) value_ = compute();
    return *value_;
  }
  // The digest if it was taken.
  std::optional<Sha256Digest> taken() const {
    std::lock_guard lock(lock_);
    return value_;
  }
  void forget() {
    std::lock_guard lock(lock_);
    value_.reset();
  }

 private:
  mutable std::mutex lock_;
  mutable std::optional<Sha256Digest> value_;  // cache of the first read
};

}  // namespace ime::choice_receipt
