#include "data/pack/pack_extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/fd_io.h"
#include "base/random_bytes.h"
#include "base/sha256.h"
#include "base/unique_fd.h"
#include "data/format/lexicon.h"
#include "data/pack/zstd_stream.h"

namespace ime::pack {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHashChunk = 65536;
constexpr std::size_t kRandomBytes = 16;

Error io_error(const fs::path& path, int error) { return Error(io_text(path, error)); }

// The directories an extraction created for its destination; removed again,
// deepest first, unless the extraction succeeded.
class CreatedDirectories {
 public:
  CreatedDirectories() = default;
  CreatedDirectories(const CreatedDirectories&) = delete;
  CreatedDirectories& operator=(const CreatedDirectories&) = delete;
  ~CreatedDirectories() {
    if (kept_) return;
    for (auto dir = created_.rbegin(); dir != created_.rend(); ++dir) ::rmdir(dir->c_str());
  }

  // Creates `path` and its missing parents (mode 0777 before the umask); an
  // existing directory is accepted.
  Status create(const fs::path& path) {
    std::vector<fs::path> missing;
    struct stat status {};
    for (fs::path dir = path; !dir.empty(); dir = dir.parent_path()) {
      if (::stat(dir.c_str(), &status) == 0) break;
      if (errno != ENOENT) return io_error(dir, errno);
      missing.push_back(dir);
      if (dir == dir.parent_path()) break;
    }
    for (auto dir = missing.rbegin(); dir != missing.rend(); ++dir) {
      if (::mkdir(dir->c_str(), 0777) == 0) {
        created_.push_back(*dir);
      } else if (errno != EEXIST) {
        return io_error(*dir, errno);
      }
    }
    if (::stat(path.c_str(), &status) != 0) return io_error(path, errno);
    if (!S_ISDIR(status.st_mode)) return io_error(path, ENOTDIR);
    return {};
  }

  void keep() { kept_ = true; }

 private:
  std::vector<fs::path> created_;
  bool kept_ = false;
};

// The member's frame, read from the pack in place and never past its stored
// length.
ReadBytes frame_source(int pack_fd, std::uint64_t start, std::uint64_t length) {
  return [pack_fd, start, length,
          done = std::uint64_t{0}](std::span<std::uint8_t> buffer) mutable -> Result<std::size_t> {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length - done));
    const ssize_t count = read_full_at(pack_fd, buffer.first(wanted), start + done);
    if (count < 0) return fail(std::string("读分发包失败:") + std::strerror(errno));
    done += static_cast<std::uint64_t>(count);
    return static_cast<std::size_t>(count);
  };
}

Result<std::string> file_sha256(int fd, const fs::path& path) {
  Sha256 state;
  std::vector<std::uint8_t> buffer(kHashChunk);
  for (std::uint64_t offset = 0;;) {
    const ssize_t count = read_full_at(fd, buffer, offset);
    if (count < 0) return io_error(path, errno);
    state.update(std::span(buffer).first(static_cast<std::size_t>(count)));
    offset += static_cast<std::uint64_t>(count);
    if (static_cast<std::size_t>(count) < buffer.size()) break;
  }
  return to_hex(state.finalize());
}

Result<InstalledFile> write_member(int pack_fd, std::uint64_t payload_base, const Member& member,
                                   const fs::path& staged) {
  UniqueFd file(::open(staged.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (file.get() < 0) return io_error(staged, errno);
  const WriteBytes write = [&](std::span<const std::uint8_t> bytes) -> Status {
    if (!write_all(file.get(), bytes)) return io_error(staged, errno);
    return {};
  };
  // A frame that decodes to more than the table says stops one block past
  // the declared size, so a damaged pack cannot fill the disk.
  const std::uint64_t limit = member.size == UINT64_MAX ? member.size : member.size + 1;
  IME_TRY_ASSIGN(decoded, decode_stream(frame_source(pack_fd, payload_base + member.offset, member.stored),
                                        write, kStreamWindowLog, limit));
  IME_TRY(require_length(decoded, member.size,
                         frame_source(pack_fd, payload_base + member.offset, member.stored),
                         kStreamWindowLog));

  if (member.name.ends_with(".imlx")) {
    IME_TRY(format::Lexicon::open(staged));
  }

  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return io_error(staged, errno);
  IME_TRY_ASSIGN(digest, file_sha256(file.get(), staged));
  if (file.close() != 0) return io_error(staged, errno);
  return InstalledFile{member.name, std::move(digest), static_cast<std::uint64_t>(status.st_size)};
}

// Moves the staged members into the destination. Until `commit`, dropping it
// moves them back into staging and restores the files they replaced, which
// wait in `replaced_dir` meanwhile.
class MemberMoves {
 public:
  MemberMoves(fs::path staged_dir, fs::path replaced_dir, fs::path destination)
      : staged_dir_(std::move(staged_dir)),
        replaced_dir_(std::move(replaced_dir)),
        destination_(std::move(destination)) {}
  MemberMoves(const MemberMoves&) = delete;
  MemberMoves& operator=(const MemberMoves&) = delete;
  ~MemberMoves() {
    if (committed_) return;
    for (auto move = moves_.rbegin(); move != moves_.rend(); ++move) undo(*move);
  }

  Status move(const std::string& name) {
    Move move{staged_dir_ / name, destination_ / name, replaced_dir_ / name, false};
    struct stat status {};
    if (::lstat(move.target.c_str(), &status) == 0) {
      // rename() would refuse a directory anyway; saying so here keeps a
      // folder of the user's out of the staging area that is removed later.
      if (S_ISDIR(status.st_mode)) return io_error(move.target, EISDIR);
      if (::rename(move.target.c_str(), move.replaced.c_str()) != 0) return io_error(move.target, errno);
      move.had_file = true;
    } else if (errno != ENOENT) {
      return io_error(move.target, errno);
    }
    if (::rename(move.staged.c_str(), move.target.c_str()) != 0) {
      const int error = errno;
      if (move.had_file) ::rename(move.replaced.c_str(), move.target.c_str());
      return io_error(move.target, error);
    }
    moves_.push_back(std::move(move));
    return {};
  }

  void commit() { committed_ = true; }

 private:
  struct Move {
    fs::path staged;
    fs::path target;
    fs::path replaced;
    bool had_file;
  };

  static void undo(const Move& move) {
    ::rename(move.target.c_str(), move.staged.c_str());
    if (move.had_file) ::rename(move.replaced.c_str(), move.target.c_str());
  }

  fs::path staged_dir_;
  fs::path replaced_dir_;
  fs::path destination_;
  std::vector<Move> moves_;
  bool committed_ = false;
};

Status make_private_dir(const fs::path& path) {
  if (::mkdir(path.c_str(), 0700) != 0) return io_error(path, errno);
  return {};
}

}  // namespace

Staging::~Staging() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

Result<Extracted> extract(const fs::path& pack, const fs::path& destination) {
  const UniqueFd pack_fd(::open(pack.c_str(), O_RDONLY | O_CLOEXEC));
  if (pack_fd.get() < 0) return fail("读分发包失败:" + io_text(pack, errno));
  IME_TRY_ASSIGN(header, read_header(pack_fd.get()));

  CreatedDirectories created;
  IME_TRY(created.create(destination));
  auto suffix = random_hex(kRandomBytes);
  if (!suffix) return fail("random source: " + suffix.error().message);
  const fs::path staging_path = destination / (".extract-" + *suffix);
  IME_TRY(make_private_dir(staging_path));
  const Staging staging(staging_path);
  // Members wait in "new"; files they replace wait in "old" until the last
  // rename, so a failure can put every file back.
  const fs::path staged_dir = staging_path / "new";
  const fs::path replaced_dir = staging_path / "old";
  IME_TRY(make_private_dir(staged_dir));
  IME_TRY(make_private_dir(replaced_dir));

  Extracted extracted;
  extracted.files.reserve(header.meta.members.size());
  for (const Member& member : header.meta.members) {
    IME_TRY_ASSIGN(file, write_member(pack_fd.get(), header.payload_base, member, staged_dir / member.name));
    extracted.files.push_back(std::move(file));
  }

  MemberMoves moves(staged_dir, replaced_dir, destination);
  for (const Member& member : header.meta.members) IME_TRY(moves.move(member.name));
  moves.commit();
  created.keep();
  extracted.meta = std::move(header.meta);
  return extracted;
}

}  // namespace ime::pack
