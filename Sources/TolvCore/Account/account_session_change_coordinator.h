#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "Platform/Files/file_lock.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Service/ai_error.h"

namespace tolv::core {

// Keeps the account session of the user's processes (the input-method server
// and the settings application) consistent through two files in the
// account-session folder: "mutation.lock", locked exclusively by every change
// and shared by every read, and "revision", the current revision marker (a
// UUID replaced at every change, "initial" before the first) followed, while
// the service has rejected a token, by a line with that token's SHA-256 digest
// in lower-case hexadecimal. The token itself is never written to a file.
// Without a folder the gate and the marker live in memory (one process).
class AccountSessionChangeCoordinator {
 public:
  // Called before every marker write; an error aborts the write.
  using BeforeMarkerWrite = std::function<Result<void, AiError>(const std::string& marker)>;

  static constexpr std::string_view kInitialMarker = "initial";

  explicit AccountSessionChangeCoordinator(std::optional<std::filesystem::path> directory,
                                           BeforeMarkerWrite beforeMarkerWrite = {});

  // Runs `body` (which returns a Result with an AiError) inside the gate:
  // exclusive against everything, or shared against exclusive holders. It
  // waits without a time-out. The gate belongs to each entry, so a body must
  // never enter it again: the second entry would wait for the first.
  template <class Body>
  std::invoke_result_t<Body&> withGate(bool exclusive, Body&& body) {
    TOLV_TRY_ASSIGN(entry, enter(exclusive));
    return body();
  }

  // The current marker, read inside the shared gate.
  Result<std::string, AiError> marker();

  // The rest are called inside the gate only.
  // The current marker; a malformed revision file fails with "ai.err.parse".
  Result<std::string, AiError> markerInsideGate() const;
  // Whether the revision file records `token` as rejected by the service.
  Result<bool, AiError> cloudCredentialInvalidatedInsideGate(std::string_view token) const;
  // Replaces the revision text by `marker` and, when given, the digest of
  // `invalidatedToken`; inside the exclusive gate.
  Result<void, AiError> writeMarkerInsideGate(const std::string& marker,
                                              const std::optional<std::string>& invalidatedToken);

  // SHA-256 of the token's bytes in lower-case hexadecimal.
  static std::string tokenDigest(std::string_view token);
  // A UUID in its 36-character form, in either case.
  static bool isUuid(std::string_view text);

 private:
  using Entry = std::variant<std::unique_lock<std::recursive_mutex>, platform::LockFile>;

  Result<Entry, AiError> enter(bool exclusive);
  // The revision text; nothing when there is no revision file.
  Result<std::optional<std::string>, AiError> revisionText() const;

  std::optional<std::filesystem::path> directory_;
  BeforeMarkerWrite beforeMarkerWrite_;
  // Without a folder: the gate, the marker and the digest.
  std::recursive_mutex memoryLock_;
  std::string memoryMarker_{kInitialMarker};
  std::optional<std::string> memoryInvalidatedDigest_;
};

}  // namespace tolv::core
