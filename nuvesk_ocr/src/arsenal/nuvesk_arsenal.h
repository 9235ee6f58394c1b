#pragma once

// Reader of resource packs: single files of named entries with a byte sum
// and a digest table. The format is described in pack_format.md. Packs are
// downloaded files, so every offset, size and name is checked on load.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nuvesk::ocr::nuvesk_arsenal {

// An owned, zero-initialised byte array.
class c_buf {
 public:
  c_buf() = default;
  c_buf(c_buf&&) noexcept = default;
  c_buf& operator=(c_buf&&) noexcept = default;

  // True when the buffer holds at least one byte.
  bool valid() const { return data_ != nullptr && size_ != 0; }
  void reset();
  // Replaces the contents by `size` zero bytes.
  void allocate(std::size_t size);

  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
};

class c_file {
 public:
  // Reads the whole regular file at `path` into `buffer`. False for an empty
  // path (buffer untouched), or, with the buffer left empty, for a file that
  // cannot be opened or read in full, or is empty.
  static bool read(const std::string& path, c_buf& buffer);
};

class c_pack_file {
 public:
  c_pack_file() = default;
  c_pack_file(const c_pack_file&) = delete;
  c_pack_file& operator=(const c_pack_file&) = delete;
  virtual ~c_pack_file() = default;

  virtual bool valid() const { return !blocks_.empty(); }
  virtual void reset() { blocks_.clear(); }

 protected:
  std::vector<c_buf> blocks_;
};

class c_in_pack_file : public c_pack_file {
 public:
  // An entry header as stored in the entry table (140 bytes, little-endian).
  struct t_s_blk_head {
    std::uint32_t size = 0;
    std::uint32_t unused = 0;
    std::uint32_t offset = 0;
    std::string name;
  };

  static constexpr std::size_t kHeaderSize = 524;
  static constexpr std::size_t kEntryHeaderSize = 140;
  static constexpr std::size_t kNameFieldSize = 128;
  static constexpr std::size_t kAbilityRecordSize = 64;

  bool valid() const override;
  // Empties the pack except for its digest table.
  void reset() override;

  // The buffer `load` checks; filled by c_file::read.
  c_buf& file_buffer() { return file_; }

  // Checks the file buffer as a plain pack named `expected_name` and indexes
  // its entries and digests. False, with nothing indexed, for a pack that is
  // already loaded, short, misnamed, enciphered, fails its byte sum, holds no
  // entry or has a table, body or name outside its bounds.
  bool load(const std::string& expected_name);

  // c_file::read of `path` followed by `load`.
  bool open(const std::string& path, const std::string& expected_name);

  // Fills the digest table from the "all_md5" entry; `load` calls it.
  void read_md5();

  // Appends the names of the "ability_details" records. Always returns 0.
  int get_ability_detail(std::vector<std::string>& abilities) const;

  // The header of the first entry named `name`, or null.
  const t_s_blk_head* entry_header(std::string_view name) const;
  // The body of the first entry named `name`: a view into the file buffer,
  // valid while this pack is neither reset nor destroyed.
  std::optional<std::span<const std::uint8_t>> entry(std::string_view name) const;
  // The digest text recorded for `name`.
  std::optional<std::string_view> digest(std::string_view name) const;

 private:
  std::map<std::string, t_s_blk_head, std::less<>> entries_;
  std::map<std::string, std::string, std::less<>> digests_;
  c_buf file_;
};

}  // namespace nuvesk::ocr::nuvesk_arsenal
