// Fuzz target of the gzip readers: the streaming tar.gz extractor and the
// backup's gzip codec. The first byte says whether
// the rest is a .tar.gz file or a tar archive to compress first (so that the
// tar reader is reached), the second where to cut the file in two for the
// streaming check. The inflater must give the same bytes fed whole or in two
// pieces, and what zlib inflates in full, checksum included; the extractor
// must write only below its folder, under normalised names it was asked
// about, files that end up there complete. The backup codec must inflate
// what zlib inflates with its checksum, and read back what it writes.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "TolvCore/Backup/backup_codec.h"
#include "TolvCore/Packs/gzip_inflater.h"
#include "TolvCore/Packs/mini_tar.h"
#include "fuzz_support.h"

namespace {

using namespace tolv::core;
using tolv::fuzz::scratch;
namespace fs = std::filesystem;

constexpr std::int64_t kMaxWritten = 1 << 20;

std::string gzip(std::string_view bytes) {
  z_stream z{};
  FUZZ_REQUIRE(deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK);
  std::string out(deflateBound(&z, bytes.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  FUZZ_REQUIRE(deflate(&z, Z_FINISH) == Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// What zlib itself inflates of the gzip member at the start of the file;
// none unless the member and its trailer are complete and correct.
// `trailing` tells whether bytes follow the member.
std::optional<std::string> zlib_inflate(std::string_view file, bool* trailing = nullptr) {
  z_stream z{};
  FUZZ_REQUIRE(inflateInit2(&z, 15 + 16) == Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data()));
  z.avail_in = static_cast<uInt>(file.size());
  std::string out;
  char buffer[16384];
  int status = Z_OK;
  while (status == Z_OK && out.size() <= kMaxWritten) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  if (trailing != nullptr) *trailing = z.avail_in != 0;
  inflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

// The inflated bytes, fed as the given pieces; none on failure.
std::optional<std::string> own_inflate(std::string_view file, std::size_t cut) {
  auto inflater = MiniTar::GzipInflater::make();
  FUZZ_REQUIRE(inflater.ok());
  std::string out;
  const MiniTar::GzipInflater::Emit emit = [&](std::string_view bytes) -> Result<void, MiniTarError> {
    out.append(bytes);
    if (out.size() > kMaxWritten) return MiniTarError::io("too much");
    return {};
  };
  if (cut > 0 && !(*inflater)->feed(file.substr(0, cut), false, emit)) return std::nullopt;
  if (!(*inflater)->feed(file.substr(cut), true, emit)) return std::nullopt;
  return out;
}

void check_extraction(const fs::path& archive) {
  const fs::path out = scratch().path() / "out";
  fs::create_directories(out);
  std::set<std::string> asked;
  const auto written = MiniTar::extract(
      archive,
      [&](const std::string& name) {
        FUZZ_REQUIRE(MiniTar::normalize(name) == name);
        asked.insert(name);
        return MiniTar::Decision::write(out / name);
      },
      {}, kMaxWritten);
  for (const auto& entry : fs::recursive_directory_iterator(scratch().path())) {
    const fs::path path = entry.path();
    FUZZ_REQUIRE(path == archive || path == out || path.string().starts_with(out.string() + "/"));
  }
  if (!written) return;
  for (const std::string& name : *written) {
    FUZZ_REQUIRE(asked.contains(name));
    FUZZ_REQUIRE(fs::is_regular_file(out / name));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view payload = tolv::fuzz::text_of(data + 2, size - 2);
  const std::string file = data[0] % 2 == 0 ? std::string(payload) : gzip(payload);
  const std::size_t cut = data[1] % (file.size() + 1);

  const auto whole = own_inflate(file, 0);
  const auto pieces = own_inflate(file, cut);
  FUZZ_REQUIRE(whole.has_value() == pieces.has_value());
  if (whole) FUZZ_REQUIRE(*whole == *pieces);
  bool trailing = false;
  const auto reference = zlib_inflate(file, &trailing);
  if (reference && reference->size() <= kMaxWritten) FUZZ_REQUIRE(whole.has_value() && *whole == *reference);

  // The backup codec takes one member that ends with the file.
  const auto unpacked = BackupCodec::ungzip(file, kMaxWritten);
  if (reference && reference->size() <= kMaxWritten && !trailing) {
    FUZZ_REQUIRE(unpacked.ok() && *unpacked == *reference);
  }
  FUZZ_REQUIRE(BackupCodec::crc32(payload) == ::crc32(0, reinterpret_cast<const Bytef*>(payload.data()),
                                                      static_cast<uInt>(payload.size())));
  const auto packed = BackupCodec::gzip(payload);
  FUZZ_REQUIRE(packed.ok());
  const auto again = BackupCodec::ungzip(*packed);
  FUZZ_REQUIRE(again.ok() && *again == payload && zlib_inflate(*packed) == std::optional<std::string>(payload));

  scratch().clear();
  check_extraction(scratch().write("archive.tar.gz", file));
  return 0;
}
