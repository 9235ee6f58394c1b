/*
 * Sends the service's HTTP requests and decides which replies may reach the caller. A call first
 * asks the offline gate, then prepare() builds the request; getPublic() starts its transfer right
 * there, while the others go through withAuthorization() to authorize() on the worker queue. With
 * a session store, authorize() captures a snapshot that travels with the request, and screen()
 * compares it with the store again when the reply arrives. A 401 then marks the captured session
 * before the completion runs. Without a store the token comes from a provider, and the snapshot
 * steps fall away.
 */
#include "TolvCore/Backend/backend_client.h"

#include <mutex>

#include <QString>
#include <QUrl>

#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Backend/service_replies.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/ui_language.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Foundation/runtime_issues.h"
#include "TolvCore/Foundation/service_request.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

using Request = BackendHttpSession::Request;
using Outcome = BackendHttpSession::Outcome;
using Failure = Outcome::Failure;

constexpr std::chrono::seconds kRequestTimeout{60};
// Replaces the 60 seconds set by prepare() when getPublic() is asked for a download.
constexpr std::chrono::seconds kDownloadTimeout{180};

// Redirects and 304 do not count: 204 is a success, 304 is not, so getPublic() admits 304
// separately.
bool isSuccess(int status) { return status >= 200 && status <= 299; }

std::string pathOf(const Request& request) {
  return QUrl(QString::fromStdString(request.url)).path(QUrl::FullyEncoded).toStdString();
}

struct SharedClient {
  std::mutex mutex;  // guards both below
  std::shared_ptr<BackendClient> client;
  // Stays true once set, so it also covers a client first made after closeShared().
  bool closed = false;
};

SharedClient& sharedClient() {
  static SharedClient shared;
  return shared;
}

}  // namespace

// The returned reference stays valid after the lock is released, because the pointer is set once
// and not replaced afterwards.
const std::shared_ptr<BackendClient>& BackendClient::shared() {
  auto& shared = sharedClient();
  std::lock_guard lock(shared.mutex);
  if (!shared.client) {
    shared.client = make();
    if (shared.closed) shared.client->close();
  }
  return shared.client;
}

void BackendClient::closeShared() {
  auto& shared = sharedClient();
  std::lock_guard lock(shared.mutex);
  // Set under the same lock that guards creation: either closeShared() finds the client and ends
  // it, or shared() finds the flag and closes the new one.
  shared.closed = true;
  if (shared.client) shared.client->end();
}

// With a session from the configuration both pointers name the same object, which is then closed
// twice; end() works the same way.
void BackendClient::close() {
  session_->close();
  downloadSession_->close();
}

void BackendClient::end() {
  session_->end();
  downloadSession_->end();
}

std::shared_ptr<BackendClient> BackendClient::make(Configuration configuration) {
  // The calls use shared_from_this(), which throws unless a shared_ptr owns the client.
  return std::make_shared<BackendClient>(Passkey(), std::move(configuration));
}

AiError BackendClient::offlineError() { return AiError::keyed("offline.blocked"); }

AiError BackendClient::loggedOutError() {
  auto error = AiError::keyed("account.loggedOut");
  // No reply stands behind this 401; it is set here so that the error carries the same status as a
  // refusal by the service.
  error.statusCode = 401;
  return error;
}

BackendClient::BackendClient(Passkey, Configuration configuration)
    : session_(std::move(configuration.session)),
      baseURL_(std::move(configuration.baseURL)),
      report_(std::move(configuration.report)),
      authorizationQueue_(std::move(configuration.authorizationQueue)),
      offlineGate_([] { return ImeSettings::shared()->get(SettingsKey::offlineMode); }) {
  if (session_) {
    downloadSession_ = session_;
  } else {
    session_ = std::make_shared<BackendHttpSession>(BackendHttpSession::requestConfiguration());
    downloadSession_ = std::make_shared<BackendHttpSession>(BackendHttpSession::downloadConfiguration());
  }
  if (!baseURL_) baseURL_ = [] { return ImeSettings::shared()->apiBaseURL(); };
  // A token provider wins over a configured session store. accountSessions_ then stays null, which
  // turns off the snapshot, the check for a changed session in screen() and the marking of the
  // session on a 401.
  if (configuration.token) {
    token_ = std::move(*configuration.token);
  } else {
    accountSessions_ = configuration.accountSessions ? std::move(configuration.accountSessions)
                                                     : AccountTokenStore::storage();
    // Captures the store rather than the client, so the client does not hold a reference to
    // itself.
    token_ = [store = accountSessions_]() -> Result<std::optional<std::string>, AiError> {
      store->startLoading();
      return store->state().requestToken();
    };
  }
  if (!report_) {
    report_ = [](std::optional<std::string_view> path, int status, bool cancelled) {
      RuntimeIssues::shared()->http(path, status, cancelled);
    };
  }
  if (!authorizationQueue_) authorizationQueue_ = AccountSessionStore::globalQueue();
}

// Returns a copy so that the gate runs outside the lock; a gate that calls setOfflineGate() would
// otherwise deadlock.
BackendClient::OfflineGate BackendClient::offlineGate() const {
  std::lock_guard lock(gateLock_);
  return offlineGate_;
}

void BackendClient::setOfflineGate(OfflineGate gate) {
  std::lock_guard lock(gateLock_);
  offlineGate_ = std::move(gate);
}

// Asks for the base URL on every request, so a changed setting applies from the next call on.
Result<Request, AiError> BackendClient::prepare(std::string_view path) const {
  // Only https leaves the machine, so the token never travels in the clear.
  const auto url = serviceRequestAddress(baseURL_(), path);
  if (!url) return AiError::keyed("ai.err.server");
  Request request;
  request.url = url->toString(QUrl::FullyEncoded).toStdString();
  request.timeout = kRequestTimeout;
  request.headers.emplace_back(uiLanguageHeader, L10n::current().tableKey());
  return request;
}

void BackendClient::postJSON(std::string_view path, Json body, bool authorized,
                             std::optional<std::string> authorizationToken,
                             std::optional<AccountSessionIdentity> authorizationIdentity,
                             Completion<JSONResponse> completion) {
  // The first pair of parentheses fetches the gate, the second runs it. It is asked once per call,
  // so switching to offline mode later does not stop a request that has passed this point.
  if (offlineGate()()) return completion(offlineError());
  auto prepared = prepare(path);
  if (!prepared) return completion(prepared.takeError());
  auto request = std::move(prepared).value();
  request.method = "POST";
  request.headers.emplace_back("Content-Type", "application/json");
  try {
    request.body = body.dump();
  } catch (const nlohmann::json::exception&) {
    // Text that is not UTF-8 cannot be written as JSON; the request goes
    // without a body and the service answers for itself.
  }
  // The false is requiresToken: when signed out, the request goes without an Authorization header.
  // Both callbacks copy the completion because either of them may have to deliver the result.
  withAuthorization(
      std::move(request), authorized, std::move(authorizationToken), std::move(authorizationIdentity), false,
      [completion](AiError error) { completion(std::move(error)); },
      [self = shared_from_this(), completion](Request request, Snapshot captured) {
        self->runJSON(std::move(request), std::move(captured), completion);
      });
}

void BackendClient::post(std::string_view path, Json body, bool authorized,
                         std::optional<std::string> authorizationToken,
                         std::optional<AccountSessionIdentity> authorizationIdentity,
                         Completion<Json> completion) {
  // Runs the whole postJSON() path and drops the success status, keeping the JSON object.
  postJSON(path, std::move(body), authorized, std::move(authorizationToken), std::move(authorizationIdentity),
           [completion = std::move(completion)](Result<JSONResponse, AiError> result) {
             if (!result) return completion(result.takeError());
             completion(std::move(result->json));
           });
}

void BackendClient::get(std::string_view path, bool authorized, std::optional<std::string> authorizationToken,
                        std::optional<AccountSessionIdentity> authorizationIdentity,
                        Completion<Json> completion) {
  if (offlineGate()()) return completion(offlineError());
  auto prepared = prepare(path);
  if (!prepared) return completion(prepared.takeError());
  auto request = std::move(prepared).value();
  request.method = "GET";
  withAuthorization(
      std::move(request), authorized, std::move(authorizationToken), std::move(authorizationIdentity), false,
      [completion](AiError error) { completion(std::move(error)); },
      [self = shared_from_this(), completion](Request request, Snapshot captured) {
        // Shares runJSON() with the POST calls, so session checks and 401 handling are the same;
        // only the status is dropped.
        self->runJSON(std::move(request), std::move(captured),
                      [completion](Result<JSONResponse, AiError> result) {
                        if (!result) return completion(result.takeError());
                        completion(std::move(result->json));
                      });
      });
}

void BackendClient::sendRaw(std::string_view path, std::string method, std::optional<std::string> body,
                            Headers headers, std::optional<std::string> authorizationToken,
                            std::optional<AccountSessionIdentity> authorizationIdentity,
                            std::set<int> acceptStatuses, Completion<RawResponse> completion) {
  if (offlineGate()()) return completion(offlineError());
  auto prepared = prepare(path);
  if (!prepared) return completion(prepared.takeError());
  auto request = std::move(prepared).value();
  request.method = std::move(method);
  request.body = std::move(body);
  // Appended after the language header without replacing a field of the same name; the
  // Authorization header follows later, in authorize().
  for (auto& field : headers) request.headers.push_back(std::move(field));
  // Here authorisation and a token are both required, so a signed-out caller gets loggedOutError()
  // and no request is sent.
  withAuthorization(
      std::move(request), true, std::move(authorizationToken), std::move(authorizationIdentity), true,
      [completion](AiError error) { completion(std::move(error)); },
      [self = shared_from_this(), completion, accept = std::move(acceptStatuses)](Request request,
                                                                                  Snapshot captured) {
        self->runRaw(std::move(request), std::move(captured), accept, completion);
      });
}

void BackendClient::getPublic(std::string_view path, std::optional<std::string> etag, bool download,
                              Completion<RawResponse> completion) {
  if (offlineGate()()) return completion(offlineError());
  auto prepared = prepare(path);
  if (!prepared) return completion(prepared.takeError());
  auto request = std::move(prepared).value();
  request.method = "GET";
  if (download) request.timeout = kDownloadTimeout;
  // An empty tag counts as no tag, which makes the GET unconditional.
  if (etag && !etag->empty()) request.headers.emplace_back("If-None-Match", *etag);
  auto& session = download ? downloadSession_ : session_;
  // Starts on the calling thread, without the authorisation queue. No snapshot is taken, so a
  // change of session does not discard the reply and a 401 leaves the session unmarked.
  session->start(request,
                 [self = shared_from_this(), request, completion = std::move(completion)](Outcome outcome) {
                   self->report(request, outcome);
                   if (outcome.failure == Failure::bodyTooLarge)
                     return completion(AiError::keyed("ai.err.server"));
                   if (outcome.failure != Failure::none) return completion(AiError::network());
                   if (!outcome.status) return completion(AiError::parse());
                   const int status = *outcome.status;
                   // 304 is the normal answer to a matching If-None-Match, so it reaches the
                   // caller as a response with its status, not as an error.
                   if (!isSuccess(status) && status != 304)
                     return completion(AiError::fromResponse(status, outcome.body));
                   completion(RawResponse{status, std::move(outcome.body), std::move(outcome.headers)});
                 });
}

void BackendClient::withAuthorization(Request request, bool authorized, std::optional<std::string> token,
                                      std::optional<AccountSessionIdentity> identity, bool requiresToken,
                                      Fail fail, Send send) {
  // The task owns its arguments and keeps the client alive until it has run. It is mutable so that
  // the request can be moved out; token and identity are lent to authorize() by reference for the
  // length of the call.
  authorizationQueue_([self = shared_from_this(), request = std::move(request), authorized,
                       token = std::move(token), identity = std::move(identity), requiresToken,
                       fail = std::move(fail), send = std::move(send)]() mutable {
    self->authorize(std::move(request), authorized, token, identity, requiresToken, fail, send);
  });
}

void BackendClient::authorize(Request request, bool authorized, const std::optional<std::string>& token,
                              const std::optional<AccountSessionIdentity>& identity, bool requiresToken,
                              const Fail& fail, const Send& send) {
  // Even a request without authorisation comes through the queue, so its transfer also starts
  // there, with no snapshot.
  if (!authorized) return send(std::move(request), std::nullopt);
  // An identity already marked for a new sign-in is refused before the store is read.
  if (identity && identity->requiresReauthentication())
    return fail(AccountSessionState::reauthenticationError());
  // A token and an identity that disagree cannot both describe the current session, so the call
  // counts as cancelled.
  if (token && identity && *token != identity->token()) return fail(AiError::cancelled());

  Snapshot captured;
  std::optional<std::string> bearer;
  if (accountSessions_) {
    accountSessions_->startLoading();
    // Token, identity and the later comparison all come from this one snapshot. Reading them from
    // the store separately could mix two sessions if a sign-in happened in between.
    captured = accountSessions_->snapshot();
    auto stored = captured->state.requestToken();
    if (!stored) return fail(AccountSessionStore::readError(stored.error()));
    const auto* current = captured->state.identity();
    // A caller bound to a session is refused both when nobody is signed in and when someone else
    // is, or the same account under a different identity.
    if (identity && (current == nullptr || *current != *identity)) return fail(AiError::cancelled());
    // An explicit token never replaces the store's; it only demands that the
    // store still holds it.
    if (token && *stored != token) return fail(AiError::cancelled());
    bearer = std::move(stored).value();
  } else {
    if (token) {
      bearer = token;
    } else {
      auto provided = token_();
      if (!provided) return fail(AccountSessionStore::readError(provided.error()));
      bearer = std::move(provided).value();
    }
    // An absent bearer also differs from the identity's token, so a signed-out provider gives
    // cancelled rather than logged out.
    if (identity && bearer != identity->token()) return fail(AiError::cancelled());
  }

  // An empty token is treated like an absent one, which avoids sending a bare "Bearer " header.
  if (bearer && !bearer->empty()) {
    request.headers.emplace_back("Authorization", "Bearer " + *bearer);
    // Keeps a redirect from carrying the bearer token to another origin.
    request.sameOriginRedirectsOnly = true;
  } else if (requiresToken) {
    return fail(loggedOutError());
  }

  // Only the provider branch gets here without a snapshot; there is no store to hold still, so the
  // request goes out directly.
  if (!captured) return send(std::move(request), std::nullopt);
  // The store stays put only while the transfer is handed over, never while
  // it runs.
  auto sent = accountSessions_->withCurrentSnapshot(*captured, [&]() -> Result<void, AiError> {
    // The snapshot goes along with the request, so that screen() and invalidateOn401() judge the
    // reply by the session that sent it.
    send(std::move(request), captured);
    return {};
  });
  // The lambda itself returns success, so an error here comes from the store, for instance because
  // the session is no longer the captured one.
  if (!sent) fail(AccountSessionStore::readError(sent.error()));
}

void BackendClient::report(const Request& request, const Outcome& outcome) const {
  // A failed transfer reports status 0 even if a status had already arrived, as with a body that
  // grew too large after a 200.
  const int status = outcome.failure == Failure::none && outcome.status ? *outcome.status : 0;
  const auto path = pathOf(request);
  // A service that could not be reached (the machine is offline) failed
  // nothing of its own: no issue is reported.
  if (outcome.failure != Failure::unreachable) report_(path, status, outcome.failure == Failure::cancelled);
  // Wider than isSuccess(): a 304 is not logged, a 404 is. An unreachable service is logged here
  // although it was not reported above.
  if (outcome.failure != Failure::none || status < 200 || status > 399) {
    Log::debug(Log::Category::net, "HTTP " + request.method + " " + path + " → " + std::to_string(status) +
                                       (outcome.failure == Failure::timedOut ? "（超时）" : ""));
  }
}

std::optional<AiError> BackendClient::screen(const Request& request, const Snapshot& captured,
                                             const Outcome& outcome) {
  // Comes first so that a reply discarded by the session check below is still reported.
  report(request, outcome);
  // The session changed since the request was authorised: whatever came
  // back belongs to a session that is gone.
  if (captured && !accountSessions_->matches(*captured)) return AiError::cancelled();
  // Ranks below the session check: a timeout after a sign-out answers cancelled, not a network
  // error.
  if (outcome.failure == Failure::bodyTooLarge) return AiError::keyed("ai.err.server");
  if (outcome.failure != Failure::none) return AiError::network();
  return std::nullopt;
}

// Names the captured identity, not whichever is current by now, so a late 401 is not charged to a
// newer sign-in. A request sent while signed out has no identity and marks nothing.
void BackendClient::invalidateOn401(const Snapshot& captured, const Outcome& outcome) {
  if (outcome.status != 401 || !captured) return;
  if (const auto* identity = captured->state.identity()) {
    (void)accountSessions_->invalidateCloudCredential(*identity);
  }
}

void BackendClient::runJSON(Request request, Snapshot captured, Completion<JSONResponse> completion) {
  session_->start(request, [self = shared_from_this(), request, captured = std::move(captured),
                            completion = std::move(completion)](Outcome outcome) {
    // Must precede the 401 handling, so that a reply for a replaced session ends here.
    if (auto refused = self->screen(request, captured, outcome)) return completion(std::move(*refused));
    if (!outcome.status) return completion(AiError::fromResponse(0, outcome.body));
    // Runs before the completion, which therefore finds the session already marked when it handles
    // the 401.
    self->invalidateOn401(captured, outcome);
    const int status = *outcome.status;
    if (!isSuccess(status)) return completion(AiError::fromResponse(status, outcome.body, outcome.headers));
    completion(JSONResponse{status, ServiceReplies::object(outcome.body)});
  });
}

// Follows the steps of runJSON() but hands over the body undecoded, and answers a missing status
// with a parse error.
void BackendClient::runRaw(Request request, Snapshot captured, std::set<int> acceptStatuses,
                           Completion<RawResponse> completion) {
  session_->start(request,
                  [self = shared_from_this(), request, captured = std::move(captured),
                   accept = std::move(acceptStatuses), completion = std::move(completion)](Outcome outcome) {
                    if (auto refused = self->screen(request, captured, outcome))
                      return completion(std::move(*refused));
                    if (!outcome.status) return completion(AiError::parse());
                    // Does not look at the accepted statuses: a 401 listed there still marks the
                    // session, even though the caller receives it as a response.
                    self->invalidateOn401(captured, outcome);
                    const int status = *outcome.status;
                    if (!isSuccess(status) && !accept.contains(status)) {
                      return completion(AiError::fromResponse(status, outcome.body));
                    }
                    completion(RawResponse{status, std::move(outcome.body), std::move(outcome.headers)});
                  });
}

// Returns nothing when the operation may run. With an identity, a state that does not hold exactly
// that one gives cancelled, whatever its kind.
std::optional<AiError> BackendClient::expectationRefusal(
    const AccountSessionState& state, const std::optional<AccountSessionIdentity>& identity) const {
  if (identity) {
    const auto* current = state.identity();
    if (current == nullptr || *current != *identity) return AiError::cancelled();
    return std::nullopt;
  }
  // Without an identity the caller expects to be signed out. Being signed in cancels, while a
  // loading or failed state passes on its own error, since it does not yet tell whether anyone is
  // signed in.
  switch (state.kind()) {
    case AccountSessionState::Kind::kSignedOut:
      return std::nullopt;
    case AccountSessionState::Kind::kSignedIn:
      return AiError::cancelled();
    case AccountSessionState::Kind::kLoading:
    case AccountSessionState::Kind::kFailed:
      return state.requestError();
  }
  // Reached by a kind the switch does not name; refusing keeps the operation from running in an
  // unexpected state.
  return AiError::cancelled();
}

// The counterpart of expectationRefusal() for a client with a token provider, where the token
// alone has to stand for the session.
std::optional<AiError> BackendClient::tokenRefusal(
    const std::optional<AccountSessionIdentity>& identity) const {
  auto token = token_();
  if (!token) return token.takeError();
  const auto& held = *token;
  if (!identity) {
    // An empty token counts as signed out, as it does in authorize().
    if (held && !held->empty()) return AiError::cancelled();
    return std::nullopt;
  }
  // An absent token is unequal to the identity's as well, so being signed out also cancels.
  if (held != identity->token()) return AiError::cancelled();
  return std::nullopt;
}

}  // namespace tolv::core
