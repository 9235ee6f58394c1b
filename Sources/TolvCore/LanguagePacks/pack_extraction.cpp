/*
 * Hashes a pack file and unpacks one through the engine, turning the engine's JSON answer into the
 * record of the target directory. In extract the order matters: unpack, decode the answer, compare
 * sizes on disk, and only then write the record, so a failed size check leaves none written by
 * this call. The archive digest is not computed there but stored as the caller passed it. Engine,
 * decoding and size failures become an InstallError, while an error from writing the record passes
 * through as a system error.
 */
#include "TolvCore/LanguagePacks/pack_extraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <ime_core.h>

#include "Platform/Files/file_descriptor.h"
#include "TolvCore/Base/utf8.h"
#include "TolvCore/Engine/engine_string.h"
#include "TolvCore/Foundation/sha256_hasher.h"
#include "TolvCore/LanguagePacks/installed_pack.h"

namespace tolv::core::PackInstaller {
namespace {

constexpr std::size_t kReadChunk = 1 << 20;
// Bounds how much of an answer that does not decode is copied into the error text.
constexpr std::size_t kQuotedCharacters = 300;

// Reads errno, so it has to be called before anything else can change it; in a return statement it
// runs before local destructors do.
std::error_code lastError() { return {errno, std::generic_category()}; }

// The first `count` characters of `text`, an ill-formed byte counting as one.
std::string_view leadingCharacters(std::string_view text, std::size_t count) {
  std::size_t byteOffset = 0;
  for (std::size_t taken = 0; taken < count && byteOffset < text.size(); ++taken) {
    // Advances by whole decoded characters, so the cut never splits one: for "aé中" and a count of
    // 2 the offset goes 0, 1, 3 and the first three bytes are returned.
    byteOffset += decodeUtf8(text, byteOffset).byteLength;
  }
  return text.substr(0, byteOffset);
}

// The size of `file` itself (a symbolic link is not followed); -1 when it
// cannot be read.
std::int64_t sizeOnDisk(const std::filesystem::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return -1;
  return info.st_size;
}

Result<EngineString, InstallFailure> extractWithEngine(const std::filesystem::path& packFile,
                                                       const std::filesystem::path& directory) {
  const std::string& pack = packFile.native();
  const std::string& output = directory.native();
  auto failed = [](std::string reason) {
    return InstallError{InstallError::Case::extractFailed, std::move(reason)};
  };
  // The engine reads each path up to a NUL, which would name another file.
  if (pack.find('\0') != std::string::npos || output.find('\0') != std::string::npos) {
    return failed("路径含有 NUL 字符");
  }
  char* answer = nullptr;
  const int status = ime_pack_extract(pack.c_str(), output.c_str(), &answer);
  // The answer gets its owner before the status is looked at, so the failure return below does not
  // have to free it.
  EngineString json(answer);
  // A zero status without an answer is a failure too, since there would be nothing to decode.
  if (status != 0 || json == nullptr) {
    const char* reason = ime_last_error();
    return failed(reason != nullptr ? reason : "未知原因");
  }
  return json;
}

}  // namespace

Result<std::string, std::error_code> archiveSHA256(const std::filesystem::path& packFile) {
  platform::FileDescriptor file(::open(packFile.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return lastError();
  Sha256Hasher hasher;
  std::vector<char> buffer(kReadChunk);
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
    // A signal arrived before any byte was read; nothing is lost by reading again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return lastError();
    if (got == 0) break;
    // A read may fill only part of the buffer, so just the bytes it delivered are hashed, not the
    // stale rest.
    hasher.update({buffer.data(), static_cast<std::size_t>(got)});
  }
  return hasher.finishHex();
}

Result<Manifest, InstallFailure> extract(const std::filesystem::path& packFile, Language language,
                                         const std::filesystem::path& directory,
                                         std::string_view archiveSha256, const ProgressCallback& progress) {
  if (progress) progress({language, "解包分发包"});
  TOLV_TRY_ASSIGN(json, extractWithEngine(packFile, directory));
  // Views the buffer that json owns; json stays in scope for the whole function, so the text can
  // still be quoted in the error below.
  const std::string_view text = json.get();
  auto decoded = Manifest::decode(text);
  if (!decoded) {
    return InstallError{
        InstallError::Case::manifestUnreadable,
        decoded.error().description + " / 原文=" + std::string(leadingCharacters(text, kQuotedCharacters))};
  }
  Manifest manifest = std::move(decoded).value();
  // Replaces whatever the engine's answer held under this key; matches later compares the record
  // against this digest.
  manifest.bundledArchiveSha256 = std::string(archiveSha256);

  if (progress) progress({language, "校验落盘"});
  for (const Manifest::File& file : manifest.files) {
    const std::int64_t found = sizeOnDisk(directory / file.name);
    if (found != file.size) {
      return InstallError{InstallError::Case::verifyFailed, file.name + " 期望 " + std::to_string(file.size) +
                                                                " 字节,实为 " + std::to_string(found)};
    }
  }
  TOLV_TRY(writeInstalledManifest(manifest, directory));
  return manifest;
}

}  // namespace tolv::core::PackInstaller
