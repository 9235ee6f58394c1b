#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>

namespace tolv::platform {

// Writes all of `bytes` to `fd`, going on after short and interrupted writes;
// false when a write fails.
bool writeAll(int fd, std::string_view bytes);

// Writes `bytes` as `file` (mode 0600) through a private temporary file in the
// same folder, synced and then renamed over it, so a reader sees the old file
// or all of the new one, never a part. False, leaving `file` as it was, when
// any step fails; the system's reason then goes to `error` when given.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::error_code* error = nullptr);

// Removes the temporary files that writes of `file` left behind when their
// process died before the rename. Only for a caller that knows no other write
// of `file` is running, such as one holding the file's lock.
void removeLeftoverTemporaries(const std::filesystem::path& file);
// The same for every file of `folder` whose name `isOurs` accepts, for a
// caller whose lock covers all the files it writes there.
void removeLeftoverTemporaries(const std::filesystem::path& folder,
                               const std::function<bool(std::string_view fileName)>& isOurs);

// Moves `file` aside to "<file>.<suffix>", or to "<file>.<suffix>.2", ".3"
// and so on when that name is taken, never replacing a file, so that every
// copy put aside stays. The name it now has; none, with `file` left where it
// was, when it could not be moved.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file, std::string_view suffix);

// The points `writeFileAtomically` passes, in order. `fileWriteStepHook`, when
// set, is called at each; crash tests use it to stop a child process there.
enum class FileWriteStep { kCreated, kWritten, kSynced, kRenamed };
inline void (*fileWriteStepHook)(FileWriteStep) = nullptr;

}  // namespace tolv::platform
