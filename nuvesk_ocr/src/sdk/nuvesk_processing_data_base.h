#pragma once

// Data loaded from the entries of a resource pack and shared between
// sessions through a NuveskDataSet (nuvesk_data_set.h).

#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

namespace nuvesk::ocr {

namespace nuvesk_arsenal {
class c_in_pack_file;
}

// Entry bodies to load from: a data pointer and its length in bytes.
using NuveskBuffers = std::vector<std::pair<const std::uint8_t*, std::size_t>>;

class NuveskProcessingDataBase {
 public:
  // `key` is the key the instance is held under in its data set.
  explicit NuveskProcessingDataBase(std::string key) : key_(std::move(key)) {}
  NuveskProcessingDataBase(const NuveskProcessingDataBase&) = delete;
  NuveskProcessingDataBase& operator=(const NuveskProcessingDataBase&) = delete;
  virtual ~NuveskProcessingDataBase() = default;

  // Loading straight from a pack is not supported: data always comes from
  // buffers. Both print one line on standard output and return false.
  virtual bool Load(nuvesk_arsenal::c_in_pack_file& pack);
  virtual bool Update(nuvesk_arsenal::c_in_pack_file& pack);

  virtual bool Load(const NuveskBuffers& buffers) = 0;
  virtual bool Update(const NuveskBuffers& buffers) = 0;
  // Empties the data; returns 0.
  virtual int Clean() = 0;

  const std::string& key() const { return key_; }

 protected:
  // Guards the derived data: writers hold it exclusively.
  mutable std::shared_mutex lock_;

 private:
  std::string key_;
};

}  // namespace nuvesk::ocr
