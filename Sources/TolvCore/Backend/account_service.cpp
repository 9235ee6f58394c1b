/*
 * Carries out phone sign-in, the profile request and sign-out over the backend client, keeping the
 * session in the session store. Profile and sign-out requests take a snapshot of the signed-in
 * identity, send with it and compare it with the store again when the reply comes, because the
 * session may have changed meanwhile. A reply that belongs to a sign-in no longer held ends as
 * cancelled. Reply handlers capture the store and not the service, so they do not depend on the
 * service's lifetime.
 */
#include "TolvCore/Backend/account_service.h"

#include <utility>

#include "TolvCore/Account/account_session_store.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Foundation/device_identity.h"

namespace tolv::core {
namespace {

using Json = nlohmann::json;
using Kind = AccountSessionState::Kind;

// The same sign-in whose credential was invalidated exactly once since
// `original` was taken: typically by the client when it saw the 401.
bool isOnceInvalidated(const AccountSessionIdentity& current, const AccountSessionIdentity& original) {
  // With `original` at generation 4, only a current identity at 5 with the same token and the
  // invalidated flag passes; one at 4 or 6 does not.
  return current.token() == original.token() && current.cloudCredentialInvalidated() &&
         current.generation() == original.generation() + 1;
}

}  // namespace

AccountService& AccountService::shared() {
  static AccountService instance(BackendClient::shared());
  return instance;
}

AccountService::AccountService(std::shared_ptr<BackendClient> client,
                               std::shared_ptr<AccountSessionStore> tokens)
    : client_(std::move(client)), tokens_(tokens ? std::move(tokens) : AccountTokenStore::storage()) {}

// Surrounding whitespace is ignored; then exactly 11 ASCII digits are needed, the first 1 and the
// second 3 to 9. "13000000000" passes, "12000000000" fails on its second digit, and
// "+8613000000000" fails on length.
bool AccountService::isValidPhone(std::string_view phone) {
  const std::string trimmed = trimmingWhitespace(phone);
  if (trimmed.size() != 11) return false;
  for (const char c : trimmed) {
    if (c < '0' || c > '9') return false;
  }
  return trimmed[0] == '1' && trimmed[1] >= '3' && trimmed[1] <= '9';
}

void AccountService::sendSms(std::string phone, Completion<SmsSendResult> completion) {
  if (!isValidPhone(phone)) return completion(AiError::keyed("login.phoneInvalid"));
  client_->post(kSmsSendPath, Json{{"phone", std::move(phone)}}, false, std::nullopt, std::nullopt,
                [completion = std::move(completion)](Result<Json, AiError> reply) {
                  if (!reply) return completion(reply.takeError());
                  completion(ServiceReplies::smsSendResult(*reply));
                });
}

void AccountService::verifySms(std::string phone, std::string code, Completion<EndUserProfile> completion) {
  Json body{{"phone", std::move(phone)},
            {"code", std::move(code)},
            {"device", DeviceIdentity::registrationPayload()}};
  client_->post(kSmsVerifyPath, std::move(body), false, std::nullopt, std::nullopt,
                [tokens = tokens_, completion = std::move(completion)](Result<Json, AiError> reply) {
                  if (!reply) return completion(reply.takeError());
                  auto token = ServiceReplies::token(*reply);
                  // A reply that succeeds but holds no token cannot start a session, so it is
                  // reported as a server error and the store is left alone.
                  if (!token) {
                    return completion(AiError::keyed("ai.err.server"));
                  }
                  auto profile = decodeUser(*reply);
                  // A reply without a readable profile stores nothing: the
                  // earlier session, if any, stays.
                  if (!profile) return completion(profile.takeError());
                  // The token is stored before success is reported, so a caller that receives the
                  // profile also has a saved session. If the store refuses it, the profile is
                  // dropped and the caller sees the save error.
                  if (!tokens->mutate(std::nullopt, std::move(*token))) {
                    return completion(AiError::keyed("account.loginSaveFailed"));
                  }
                  completion(std::move(profile).value());
                });
}

void AccountService::fetchProfile(Completion<EndUserProfile> completion) {
  auto identity = requestIdentity();
  if (!identity) return completion(AccountSessionStore::readError(identity.error()));
  const auto signedIn = std::move(identity).value();
  client_->get(kProfilePath, true, signedIn.token(), signedIn,
               [tokens = tokens_, signedIn, completion = std::move(completion)](Result<Json, AiError> reply) {
                 if (!reply) {
                   // The 401 is handled before the isCurrent check below. The client may already
                   // have invalidated the credential, which moves the stored identity on from
                   // `signedIn`; checking isCurrent first would turn a real need to sign in again
                   // into a mere cancellation.
                   if (reply.error().statusCode == 401) {
                     return completion(acceptUnauthorized(*tokens, signedIn)
                                           ? AccountSessionState::reauthenticationError()
                                           : AiError::cancelled());
                   }
                   // An error that belongs to a replaced sign-in is hidden as cancelled, so it is
                   // not shown against the new one.
                   if (!tokens->isCurrent(signedIn)) return completion(AiError::cancelled());
                   return completion(reply.takeError());
                 }
                 if (!tokens->isCurrent(signedIn)) return completion(AiError::cancelled());
                 auto profile = decodeUser(*reply);
                 if (!profile) return completion(profile.takeError());
                 // The profile must be that of the account that asked; another id is treated as an
                 // unreadable reply.
                 if (profile->id != signedIn.accountID()) return completion(AiError::parse());
                 completion(std::move(profile).value());
               });
}

void AccountService::logout(Completion<void> completion) {
  // Loading is started before the state is read. If it is still running, the caller gets the
  // loading error and nothing is cleared; being signed out already counts as success, so a
  // repeated logout does not fail.
  tokens_->startLoading();
  const auto state = tokens_->state();
  switch (state.kind()) {
    case Kind::kLoading:
      return completion(AccountSessionState::loadingError());
    case Kind::kSignedOut:
      return completion(Result<void, AiError>());
    case Kind::kFailed:
      return completion(*state.requestError());
    case Kind::kSignedIn:
      break;
  }
  const auto signedIn = *state.identity();
  // A token the service would refuse anyway is only cleared here.
  if (signedIn.requiresReauthentication()) {
    if (tokens_->mutate(signedIn, std::nullopt)) return completion(Result<void, AiError>());
    return completion(accountSessionFailure());
  }
  // Whatever the service answers (offline mode and an unusable address
  // included, which send nothing), the sign-in ends here.
  client_->post(kLogoutPath, Json::object(), true, signedIn.token(), signedIn,
                [tokens = tokens_, signedIn, completion = std::move(completion)](Result<Json, AiError>) {
                  completion(clearAfterLogout(*tokens, signedIn));
                });
}

Result<EndUserProfile, AiError> AccountService::decodeUser(const Json& reply) {
  auto profile = ServiceReplies::user(reply);
  if (!profile) return AiError::parse();
  return std::move(*profile);
}

// Turns the store's state into either an identity fit for a request or the error that explains why
// there is none. A sign-in that needs reauthentication is refused here, before anything is sent.
Result<AccountSessionIdentity, AiError> AccountService::requestIdentity() const {
  tokens_->startLoading();
  const auto state = tokens_->state();
  switch (state.kind()) {
    case Kind::kSignedIn: {
      const auto& identity = *state.identity();
      if (identity.requiresReauthentication()) return AccountSessionState::reauthenticationError();
      return identity;
    }
    case Kind::kLoading:
      return AccountSessionState::loadingError();
    case Kind::kSignedOut:
      return BackendClient::loggedOutError();
    case Kind::kFailed:
      break;
  }
  return *state.requestError();
}

// Decides whether a 401 still concerns the present sign-in. If `identity` is current, its
// credential is invalidated here; if it was already invalidated once, that counts as accepted
// without a second invalidation. False means the sign-in has changed or the store did not take the
// invalidation, and fetchProfile then answers cancelled.
bool AccountService::acceptUnauthorized(AccountSessionStore& tokens, const AccountSessionIdentity& identity) {
  if (tokens.isCurrent(identity)) return tokens.invalidateCloudCredential(identity);
  const auto state = tokens.state();
  const auto* current = state.identity();
  if (current == nullptr || !isOnceInvalidated(*current, identity)) return false;
  // `state` is a snapshot, so the store is asked once more in case it changed after the snapshot
  // was taken.
  return tokens.isCurrent(*current);
}

Result<void, AiError> AccountService::clearAfterLogout(AccountSessionStore& tokens,
                                                       const AccountSessionIdentity& identity) {
  const auto state = tokens.state();
  const auto* current = state.identity();
  // The once-invalidated form is accepted as well, because the logout request can itself meet a
  // 401 and have its credential invalidated; without this the session would stay stored. Any other
  // identity is a different session and must not be deleted by this late reply.
  if (current == nullptr || (*current != identity && !isOnceInvalidated(*current, identity))) {
    return AiError::cancelled();
  }
  // Passes `*current` and not `identity`, since the stored identity may be one generation further
  // on.
  if (tokens.mutate(*current, std::nullopt)) return {};
  return accountSessionFailure();
}

}  // namespace tolv::core
