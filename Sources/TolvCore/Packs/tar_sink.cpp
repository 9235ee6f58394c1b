/*
 * Turns a stream of inflated tar bytes into files on disk, whatever the size of the batches it
 * arrives in. take appends a batch to buffer_ and drain works through it as a state machine:
 * without a current_ entry it reads a header block and open sets up the entry, otherwise it moves
 * data, then padding, and closeCurrent settles the entry. Long-name and PAX entries leave a
 * pending name for the next ordinary entry. The caller feeds take until the stream ends, then
 * calls finish.
 */
#include "TolvCore/Packs/tar_sink.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Platform/Files/file_writing.h"
#include "TolvCore/Base/utf8_validation.h"

namespace tolv::core::MiniTar {
namespace {

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

// Tar data fills whole blocks, so a size of 700 leaves 188 bytes in its last block and needs 324
// bytes of padding. The second remainder turns 512 into 0 for an exact multiple such as 1024.
std::int64_t paddingAfter(std::int64_t size) {
  const auto block = static_cast<std::int64_t>(kBlock);
  return (block - size % block) % block;
}

}  // namespace

TarSink::TarSink(Decide decide, std::int64_t maxWrittenBytes)
    : decide_(std::move(decide)), writeBudget_(maxWrittenBytes) {}

// An error returned by take leaves the current entry in place, so its temporary file is removed
// here.
TarSink::~TarSink() { discardOutput(); }

Result<void, MiniTarError> TarSink::take(std::string_view inflated) {
  if (ended_) return {};
  buffer_.append(inflated);
  auto drained = drain();
  buffer_.erase(0, consumed_);
  consumed_ = 0;
  return drained;
}

Result<void, MiniTarError> TarSink::drain() {
  while (!ended_) {
    const auto available = [this] { return buffer_.size() - consumed_; };
    if (current_) {
      Entry& entry = *current_;
      if (entry.remaining > 0) {
        if (available() == 0) return {};
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(entry.remaining, available()));
        const std::string_view data(buffer_.data() + consumed_, count);
        if (entry.out) {
          if (!platform::writeAll(entry.out->fd.get(), data)) return MiniTarError::file(lastError());
        } else if (collecting_) {
          collecting_->append(data);
        }
        consumed_ += count;
        entry.remaining -= static_cast<std::int64_t>(count);
        if (entry.remaining > 0) return {};
      }
      if (entry.padding > 0) {
        if (available() < static_cast<std::size_t>(entry.padding)) return {};
        consumed_ += static_cast<std::size_t>(entry.padding);
        entry.padding = 0;
      }
      // An entry without data or padding gets here on the turn after its header, so an empty file
      // is created without waiting for more input.
      TOLV_TRY(closeCurrent());
      current_.reset();
      continue;
    }
    if (available() < kBlock) return {};
    const std::string_view block(buffer_.data() + consumed_, kBlock);
    consumed_ += kBlock;
    TOLV_TRY_ASSIGN(header, parseHeader(block));
    if (!header) {
      if (++zeroBlocks_ == kEndZeroBlocks) ended_ = true;
      continue;
    }
    // Only consecutive zero blocks end the archive, so a header between two of them starts the
    // count again.
    zeroBlocks_ = 0;
    TOLV_TRY(open(std::move(*header)));
  }
  return {};
}

Result<void, MiniTarError> TarSink::open(Header header) {
  Entry entry;
  entry.header = header;
  entry.remaining = header.size;
  entry.padding = paddingAfter(header.size);
  if (header.isGnuLongName() || header.isPax()) {
    if (header.size > kMaxMetadataBytes) return MiniTarError::badHeader("扩展头过大");
    collecting_.emplace();
    current_ = std::move(entry);
    return {};
  }
  // A PAX path wins over a GNU long name, and that over the header's own field. Both are cleared
  // even when this entry is then skipped, so they cannot name a later one.
  std::string name = pendingPaxPath_ ? *pendingPaxPath_ : pendingLongName_ ? *pendingLongName_ : header.name;
  pendingPaxPath_.reset();
  pendingLongName_.reset();
  if (header.isRegular()) {
    if (auto normalized = normalize(name)) {
      const auto decision = decide_(*normalized);
      if (decision.destination) {
        // With a budget of 100, a file of 60 leaves 40 and a following file of 50 fails; skipped
        // files cost nothing.
        if (header.size > writeBudget_) return MiniTarError::badHeader("文件超出大小上限");
        TOLV_TRY(openOutput(*decision.destination, entry));
        writeBudget_ -= header.size;
        entry.path = std::move(*normalized);
      }
    }
  }
  // Entries that are not written (special types, refused names, skips) are
  // read past: their data is dropped.
  current_ = std::move(entry);
  return {};
}

Result<void, MiniTarError> TarSink::openOutput(const std::filesystem::path& destination, Entry& entry) {
  std::error_code error;
  const auto folder =
      destination.parent_path().empty() ? std::filesystem::path(".") : destination.parent_path();
  std::filesystem::create_directories(folder, error);
  if (error) return MiniTarError::file(error);
  // A regular file or a link at the destination is replaced by the rename at
  // the end; anything else (a folder) has to go first.
  const auto existing = std::filesystem::symlink_status(destination, error);
  if (std::filesystem::is_directory(existing)) {
    std::filesystem::remove(destination, error);
    if (error) return MiniTarError::file(error);
  }
  // In the destination's own folder the rename stays on one file system, where it replaces the
  // target in one step. mkostemp overwrites the X characters in place, so temporary then holds the
  // real name.
  auto temporary = (folder / ".minitar-XXXXXX").string();
  platform::FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd) return MiniTarError::io("无法创建 " + destination.filename().string());
  entry.out = Output{std::move(fd), temporary, destination};
  return {};
}

Result<void, MiniTarError> TarSink::closeCurrent() {
  Entry& entry = *current_;
  if (entry.out) {
    Output out = std::move(*entry.out);
    entry.out.reset();
    // Closing first lets a late write error surface before the file takes its final name.
    const auto closed = out.fd.close();
    const bool renamed = !closed && ::rename(out.temporary.c_str(), out.destination.c_str()) == 0;
    if (!renamed) {
      const auto error = closed ? closed : lastError();
      ::unlink(out.temporary.c_str());
      return MiniTarError::file(error);
    }
    written_.push_back(*entry.path);
  }
  if (collecting_) {
    std::string data = std::move(*collecting_);
    collecting_.reset();
    if (entry.header.typeflag == 'x') {
      pendingPaxPath_ = paxPath(data);
    } else if (entry.header.typeflag == 'L') {
      auto longName = utf8Repairing(data);
      // find gives npos when there is no NUL, and the minimum then keeps the full length.
      longName.resize(std::min(longName.size(), longName.find('\0')));
      pendingLongName_ = std::move(longName);
    }
    // A global PAX header ('g') changes nothing.
  }
  return {};
}

Result<void, MiniTarError> TarSink::finish() {
  if (!current_) return {};
  if (current_->remaining > 0) {
    discardOutput();
    return MiniTarError::truncated();
  }
  // The data is complete but its padding never came: the file is kept,
  // though not reported as written.
  if (current_->out) {
    Output out = std::move(*current_->out);
    current_->out.reset();
    if (out.fd.close() || ::rename(out.temporary.c_str(), out.destination.c_str()) != 0) {
      ::unlink(out.temporary.c_str());
    }
  }
  current_.reset();
  return {};
}

void TarSink::discardOutput() {
  if (!current_ || !current_->out) return;
  (void)current_->out->fd.close();
  ::unlink(current_->out->temporary.c_str());
  current_->out.reset();
}

}  // namespace tolv::core::MiniTar
