#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "base/little_endian.h"

namespace ime {

// How a record type is stored: `kSize` bytes, little-endian, read by `read`
// and written by `append`. Integers are stored as they are; a record type of
// several fields specialises this beside its definition, so that its bytes
// carry no padding and are the same on every host.
template <class T>
struct LeCodec {
  static constexpr std::size_t kSize = sizeof(T);
  static T read(const std::uint8_t* at) { return load_le<T>(at); }
  static void append(std::vector<std::uint8_t>& out, T value) { append_le(out, value); }
};

// Records stored one after another, read in place one at a time by
// `Reader`: `Reader::read(at)` gives the record at `at` by value and
// `Reader::size(at)` its byte count.
template <class Reader>
class RecordIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = decltype(Reader::read(nullptr));
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = value_type;

  RecordIterator() = default;
  explicit RecordIterator(const std::uint8_t* at) : at_(at) {}
  value_type operator*() const { return Reader::read(at_); }
  RecordIterator& operator++() {
    at_ += Reader::size(at_);
    return *this;
  }
  RecordIterator operator++(int) {
    RecordIterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const RecordIterator&, const RecordIterator&) = default;

 private:
  const std::uint8_t* at_ = nullptr;
};

// Records of T read in place from their stored bytes, one at a time: indexes
// and iterates like a span of T without assuming the bytes are aligned for
// T. The bytes hold a whole number of records.
template <class T>
class LeSpan {
  struct Reader {
    static T read(const std::uint8_t* at) { return LeCodec<T>::read(at); }
    static std::size_t size(const std::uint8_t*) { return LeCodec<T>::kSize; }
  };

 public:
  using Iterator = RecordIterator<Reader>;

  LeSpan() = default;
  explicit LeSpan(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size() / LeCodec<T>::kSize; }
  bool empty() const { return bytes_.empty(); }
  T operator[](std::size_t i) const { return LeCodec<T>::read(bytes_.data() + i * LeCodec<T>::kSize); }
  Iterator begin() const { return Iterator(bytes_.data()); }
  Iterator end() const { return Iterator(bytes_.data() + size() * LeCodec<T>::kSize); }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace ime
