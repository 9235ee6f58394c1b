#pragma once

// The character replacement table of a replacement pack: the character data
// and the offsets into it, as the pack's two entries hold them. Sessions keep
// a share of it for their lifetime; nothing in the library looks codes up.

#include <cstdint>
#include <mutex>
#include <type_traits>
#include <vector>

#include "sdk/nuvesk_processing_data_base.h"
#include "sdk/sdk_log.h"

namespace nuvesk::ocr {

// Code is the code unit the table replaces, Offset the unsigned type of the
// offsets, stored little-endian in the pack.
template <class Code, class Offset>
class NuveskCodeStringBinarySearch : public NuveskProcessingDataBase {
  static_assert(std::is_unsigned_v<Code> && std::is_unsigned_v<Offset>);

 public:
  using NuveskProcessingDataBase::Load;
  using NuveskProcessingDataBase::NuveskProcessingDataBase;
  using NuveskProcessingDataBase::Update;

  // Both need exactly two non-empty buffers: the character data, then the
  // offsets (a trailing partial offset is ignored). Otherwise they log and
  // return false with the table unchanged.
  bool Load(const NuveskBuffers& buffers) override { return UpdatePrivateWithLock(buffers); }
  bool Update(const NuveskBuffers& buffers) override { return UpdatePrivateWithLock(buffers); }

  int Clean() override {
    const std::unique_lock writing(lock_);
    character_data_.clear();
    offsets_.clear();
    return 0;
  }

  std::vector<std::uint8_t> character_data() const {
    const std::shared_lock reading(lock_);
    return character_data_;
  }
  std::vector<Offset> offsets() const {
    const std::shared_lock reading(lock_);
    return offsets_;
  }

 private:
  bool UpdatePrivateWithLock(const NuveskBuffers& buffers) {
    const auto usable = [](const auto& buffer) { return buffer.first != nullptr && buffer.second != 0; };
    if (buffers.size() != 2 || !usable(buffers[0]) || !usable(buffers[1])) {
      NUVESK_OCR_LOG_E("zho char code is invalid");
      return false;
    }
    Clean();
    const std::unique_lock writing(lock_);
    const auto& [characters, character_size] = buffers[0];
    character_data_.insert(character_data_.end(), characters, characters + character_size);
    const auto& [offset_bytes, offset_size] = buffers[1];
    for (std::size_t at = 0; at + sizeof(Offset) <= offset_size; at += sizeof(Offset)) {
      Offset value = 0;
      for (std::size_t i = 0; i < sizeof(Offset); ++i) {
        value = static_cast<Offset>(value | static_cast<Offset>(offset_bytes[at + i]) << (8 * i));
      }
      offsets_.push_back(value);
    }
    return true;
  }

  std::vector<std::uint8_t> character_data_;
  std::vector<Offset> offsets_;
};

using NuveskReplacementTable = NuveskCodeStringBinarySearch<unsigned short, unsigned short>;

}  // namespace nuvesk::ocr
