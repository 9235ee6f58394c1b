#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "TolvCore/Base/result.h"
#include "TolvCore/Service/ai_error.h"

class QThread;
class QObject;

namespace tolv::core {

// The HTTP client of the product's service. This is its public side: the
// unauthenticated GET that word packs, hotwords and other public downloads
// use; the account-bound calls join it with the account session.
//
// Requests run on the client's own network thread (Qt networking, TLS always
// verified, nothing cached or persisted); completions are called there, never
// on the caller's thread, except for the failures made before sending, which
// complete at once. The caller's thread never waits for the network.
class BackendClient {
 public:
  // A reply the caller accepted as success.
  struct RawResponse {
    int statusCode = 0;
    std::string data;  // empty when the reply had none
    // The reply's header fields as text (the bytes read as Latin-1).
    AiError::Headers headers;

    // The value of the first field named `name`, ignoring case.
    std::optional<std::string> header(std::string_view name) const;
  };
  using PublicCompletion = std::function<void(Result<RawResponse, AiError>)>;
  using BaseURL = std::function<std::string()>;
  using OfflineGate = std::function<bool()>;

  static constexpr std::int64_t kRequestTimeoutMs = 60'000;
  static constexpr std::int64_t kDownloadTimeoutMs = 180'000;
  // Bodies are read (and, when the service compresses them, inflated) into
  // memory; a longer one fails rather than filling it.
  static constexpr std::int64_t kMaxBodyBytes = std::int64_t{64} << 20;

  // The process's client: the base URL and offline switch of the shared
  // settings, read at every request. Made on first use, never destroyed.
  static const std::shared_ptr<BackendClient>& shared();
  // A client over `baseURL` (read at every request) and `offlineGate` (true:
  // every request fails at once with "offline.blocked").
  static std::shared_ptr<BackendClient> make(BaseURL baseURL, OfflineGate offlineGate,
                                             std::int64_t maxBodyBytes = kMaxBodyBytes);
  // Must not be destroyed from one of its own completions.
  ~BackendClient();
  BackendClient(const BackendClient&) = delete;
  BackendClient& operator=(const BackendClient&) = delete;

  // GET of the base URL (without its trailing "/" characters) followed by
  // `path`, without an account token, with "If-None-Match" when `etag` is
  // given and not empty, and a time-out of 60 s (180 s when `download`).
  // Statuses 200-299 and 304 succeed. Failures: "offline.blocked" in offline
  // mode and "ai.err.server" for an address that is not https (plain http
  // only to a loopback host), both before sending; "ai.err.network" on a
  // transport failure; "ai.err.parse" without an HTTP reply; "ai.err.server"
  // for a longer body than the client takes; AiError::fromResponse for
  // other statuses.
  void getPublic(std::string_view path, const std::optional<std::string>& etag, bool download,
                 PublicCompletion completion);

 private:
  struct Network;

  BackendClient(BaseURL baseURL, OfflineGate offlineGate, std::int64_t maxBodyBytes);

  BaseURL baseURL_;
  OfflineGate offlineGate_;
  std::unique_ptr<Network> network_;
};

}  // namespace tolv::core
