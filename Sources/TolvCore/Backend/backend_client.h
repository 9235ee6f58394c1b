#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "TolvCore/Account/account_session_state.h"
#include "TolvCore/Account/account_session_store.h"
#include "TolvCore/Backend/backend_http_session.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Service/ai_error.h"
#include "TolvCore/Service/service_json_client.h"
#include "TolvCore/Service/service_raw_response.h"

namespace tolv::core {

class CrashUploadClient;

// The one HTTP client of the service's API. Every call builds one request
// under the configured base URL with the UI-language header, authorises it
// against the account session where asked, runs one transfer and hands
// exactly one result to its completion. Nothing is kept between calls: no
// queue, no retry, no cache, no way to cancel.
//
// Base URLs must be https; plain http is accepted only for a loopback host
// (tests), so the bearer token never travels in the clear. Paths reach the
// runtime-issue reporter, never the token, typed text or phone numbers.
//
// Completions run on the caller's thread, before the call returns, for the
// outcomes decided before sending (offline mode, an unusable URL); on the
// global worker pool when authorisation fails; otherwise on the HTTP
// session's thread. Never on the main thread by design.
class BackendClient : public std::enable_shared_from_this<BackendClient> {
 public:
  using Json = nlohmann::json;
  using Headers = std::vector<std::pair<std::string, std::string>>;
  using JSONResponse = ServiceJsonResponse;
  using BaseURL = std::function<std::string()>;
  // Yields the bearer token; absent when signed out.
  using TokenProvider = std::function<Result<std::optional<std::string>, AiError>()>;
  using OfflineGate = std::function<bool()>;
  // Runs a task asynchronously.
  using Execute = std::function<void(std::function<void()>)>;
  // The runtime-issue report of a finished call: path, status (0 without an
  // HTTP status) and whether the call was cancelled.
  using Report = std::function<void(std::optional<std::string_view> path, int status, bool cancelled)>;
  template <class T>
  using Completion = std::function<void(Result<T, AiError>)>;

  using RawResponse = ServiceRawResponse;

  struct Configuration {
    // Serves every call when given; otherwise a request session and a
    // download session of their own.
    std::shared_ptr<BackendHttpSession> session;
    // Asked once per request; default: the shared settings' API base URL.
    BaseURL baseURL;
    // When given, replaces the account session as the source of the token.
    std::optional<TokenProvider> token;
    // The session store when no token provider is given; default: the
    // process's store.
    std::shared_ptr<AccountSessionStore> accountSessions;
    // Default: the process's runtime-issue reporter.
    Report report;
    // Where authorisation runs; default: the global worker pool.
    Execute authorizationQueue;
  };

  // Made on first use with every default.
  static const std::shared_ptr<BackendClient>& shared();
  // Ends the shared client's calls before the process ends: those in flight,
  // and every later one, fail as cancelled, also for a client first made
  // after this. Its sessions' threads have ended when it returns, before
  // OpenSSL's clean-up at the process's exit could leave their state behind.
  static void closeShared();
  static std::shared_ptr<BackendClient> make(Configuration configuration = {});

  // Status 0, "offline.blocked".
  static AiError offlineError();
  // Status 401, "account.loggedOut": a call that needs a token while none is
  // signed in.
  static AiError loggedOutError();

  // Only make() builds a client, so that calls in flight can share it.
  struct Passkey {
   private:
    Passkey() = default;
    friend class BackendClient;
  };
  BackendClient(Passkey, Configuration configuration);

  std::string currentBaseURL() const { return baseURL_(); }
  // Ends the calls in flight and every later one as cancelled.
  void close();
  // The same, waiting until the sessions' threads have ended.
  void end();
  // True means offline mode: every call fails at once. Default: the shared
  // settings' "offline_mode".
  OfflineGate offlineGate() const;
  void setOfflineGate(OfflineGate gate);
  // The session store behind the token; none with a token provider.
  const std::shared_ptr<AccountSessionStore>& accountSessions() const { return accountSessions_; }

  // POST of `body` as JSON; a 2xx reply's JSON object (empty when the body is
  // none, not JSON or not an object). With `authorized`, the session's token
  // goes along when there is one.
  void post(std::string_view path, Json body, bool authorized, std::optional<std::string> authorizationToken,
            std::optional<AccountSessionIdentity> authorizationIdentity, Completion<Json> completion);
  void get(std::string_view path, bool authorized, std::optional<std::string> authorizationToken,
           std::optional<AccountSessionIdentity> authorizationIdentity, Completion<Json> completion);
  // As post, with the success status.
  void postJSON(std::string_view path, Json body, bool authorized,
                std::optional<std::string> authorizationToken,
                std::optional<AccountSessionIdentity> authorizationIdentity,
                Completion<JSONResponse> completion);
  // Any method with the caller's body and header fields; always authorised,
  // and a token is required. 2xx and `acceptStatuses` succeed.
  void sendRaw(std::string_view path, std::string method, std::optional<std::string> body, Headers headers,
               std::optional<std::string> authorizationToken,
               std::optional<AccountSessionIdentity> authorizationIdentity, std::set<int> acceptStatuses,
               Completion<RawResponse> completion);
  // Unauthorised GET, with "If-None-Match" for a non-empty `etag`; 2xx and
  // 304 succeed. `download` uses the download session's longer limits.
  void getPublic(std::string_view path, std::optional<std::string> etag, bool download,
                 Completion<RawResponse> completion);

  // Runs `operation` (returning a Result with an AiError) on the calling
  // thread only while the account session is the expected one: signed in as
  // `identity`, or, without one, signed out. Otherwise "common.cancelled"
  // (or the session's loading or stored error) without running it.
  template <class Operation>
  std::invoke_result_t<Operation&> withCurrentAuthorization(
      const std::optional<AccountSessionIdentity>& identity, Operation&& operation) {
    if (accountSessions_) {
      const auto snapshot = accountSessions_->snapshot();
      if (auto refusal = expectationRefusal(snapshot.state, identity)) return std::move(*refusal);
      return accountSessions_->withCurrentSnapshot(snapshot, operation);
    }
    if (auto refusal = tokenRefusal(identity)) return std::move(*refusal);
    return operation();
  }

  // The JSON call of one account session for the folders below this one:
  // authorised calls carry that session's token and are refused once it is
  // no longer current; without an identity, the current session's.
  std::shared_ptr<ServiceJsonClient> jsonClient(
      std::optional<AccountSessionIdentity> identity = std::nullopt);
  // The crash upload's client over this one.
  std::shared_ptr<CrashUploadClient> crashUploadClient();

 private:
  using Snapshot = std::optional<AccountSessionSnapshot>;
  using Send = std::function<void(BackendHttpSession::Request, Snapshot)>;
  using Fail = std::function<void(AiError)>;

  // The request for `path`, or the error of an unusable address.
  Result<BackendHttpSession::Request, AiError> prepare(std::string_view path) const;
  void withAuthorization(BackendHttpSession::Request request, bool authorized,
                         std::optional<std::string> token, std::optional<AccountSessionIdentity> identity,
                         bool requiresToken, Fail fail, Send send);
  void authorize(BackendHttpSession::Request request, bool authorized,
                 const std::optional<std::string>& token,
                 const std::optional<AccountSessionIdentity>& identity, bool requiresToken, const Fail& fail,
                 const Send& send);
  void runJSON(BackendHttpSession::Request request, Snapshot captured, Completion<JSONResponse> completion);
  void runRaw(BackendHttpSession::Request request, Snapshot captured, std::set<int> acceptStatuses,
              Completion<RawResponse> completion);
  // The checks every authorised reply shares: report, session, transport.
  std::optional<AiError> screen(const BackendHttpSession::Request& request, const Snapshot& captured,
                                const BackendHttpSession::Outcome& outcome);
  void report(const BackendHttpSession::Request& request, const BackendHttpSession::Outcome& outcome) const;
  void invalidateOn401(const Snapshot& captured, const BackendHttpSession::Outcome& outcome);

  std::optional<AiError> expectationRefusal(const AccountSessionState& state,
                                            const std::optional<AccountSessionIdentity>& identity) const;
  std::optional<AiError> tokenRefusal(const std::optional<AccountSessionIdentity>& identity) const;

  std::shared_ptr<BackendHttpSession> session_;
  std::shared_ptr<BackendHttpSession> downloadSession_;
  BaseURL baseURL_;
  TokenProvider token_;
  std::shared_ptr<AccountSessionStore> accountSessions_;
  Report report_;
  Execute authorizationQueue_;
  mutable std::mutex gateLock_;  // guards offlineGate_
  OfflineGate offlineGate_;
};

}  // namespace tolv::core
