/*
 * Answers two C-style queries by first finding the text, then passing it through one routine that
 * cuts and pads it to the caller's buffer.
 */
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "nuvesk_platform.h"

namespace {

char* copy_into(const std::optional<std::string>& text, char* buffer, int size) {
  if (!text || buffer == nullptr || size < 1) return nullptr;
  // One byte is kept for the terminator: size 4 turns "abcdef" into "abc" and a NUL.
  const std::size_t capacity = static_cast<std::size_t>(size) - 1;
  const std::size_t length = text->size() < capacity ? text->size() : capacity;
  std::memcpy(buffer, text->data(), length);
  // length is at most size - 1, so at least one NUL is written.
  std::memset(buffer + length, 0, static_cast<std::size_t>(size) - length);
  return buffer;
}

std::optional<std::string> home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  std::vector<char> scratch(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, scratch.data(), scratch.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') {
    return std::nullopt;
  }
  // pw_dir points into scratch, so the text must be copied before that buffer is freed.
  return std::string(found->pw_dir);
}

}  // namespace

char* nuvesk_ios_process_name(char* buffer, int size) {
  const char* name = program_invocation_short_name;
  if (name == nullptr || *name == '\0') return nullptr;
  return copy_into(std::string(name), buffer, size);
}

char* nuvesk_ios_sandbox_file_dir(char* buffer, int size) {
  const std::optional<std::string> home = home_folder();
  if (!home) return nullptr;
  // The path is only put together; the folder is neither looked up nor created.
  return copy_into(*home + "/Documents", buffer, size);
}
