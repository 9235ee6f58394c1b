#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "TolvCore/Account/account_session_identity.h"
#include "TolvCore/Backend/backend_client.h"
#include "TolvCore/Backend/service_replies.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Service/ai_error.h"

namespace tolv::core {

class AccountSessionStore;

// The client of the service's account endpoints: SMS code, sign-in, profile
// and sign-out. Keeps no state: the session lives in the session store, and
// every handler of an authorised reply checks again that the session it
// started with is still the current one before it trusts the reply or clears
// the token, so a late reply never touches a newer session.
//
// Any thread may call. Outcomes decided before sending (phone rule, session
// state, offline mode, local sign-out) complete on the calling thread before
// the call returns; the others on the backend client's threads.
class AccountService {
 public:
  using SmsSendResult = tolv::core::SmsSendResult;
  template <class T>
  using Completion = BackendClient::Completion<T>;

  static constexpr std::string_view kSmsSendPath = "/api/v1/account/sms/send";
  static constexpr std::string_view kSmsVerifyPath = "/api/v1/account/sms/verify";
  static constexpr std::string_view kProfilePath = "/api/v1/account/profile";
  static constexpr std::string_view kLogoutPath = "/api/v1/account/logout";

  // Over the shared backend client and the process's session store.
  static AccountService& shared();
  // `tokens` defaults to the process's session store.
  explicit AccountService(std::shared_ptr<BackendClient> client,
                          std::shared_ptr<AccountSessionStore> tokens = nullptr);

  // Eleven ASCII digits starting with 1 and then 3 to 9, once spaces and tabs
  // at either end are removed (line breaks are not).
  static bool isValidPhone(std::string_view phone);

  // Asks for a code; the phone goes untrimmed.
  void sendSms(std::string phone, Completion<SmsSendResult> completion);
  // Signs in with the code and stores the token as the new session.
  void verifySms(std::string phone, std::string code, Completion<EndUserProfile> completion);
  // The signed-in account's profile; a 401 marks the session for a new
  // sign-in.
  void fetchProfile(Completion<EndUserProfile> completion);
  // Signs out on the service, then clears the token while the session is
  // still the one that signed out, whatever the service answered.
  void logout(Completion<void> completion);

  // The profile in the reply's "user"; "ai.err.parse" without a readable one.
  static Result<EndUserProfile, AiError> decodeUser(const nlohmann::json& reply);

 private:
  Result<AccountSessionIdentity, AiError> requestIdentity() const;
  // Whether a 401 for `identity` is this session's to accept: it marks the
  // current session, or finds it already marked by the client.
  static bool acceptUnauthorized(AccountSessionStore& tokens, const AccountSessionIdentity& identity);
  // Clears the token after a sign-out of `identity`, while that sign-in is
  // still the current session.
  static Result<void, AiError> clearAfterLogout(AccountSessionStore& tokens,
                                                const AccountSessionIdentity& identity);

  std::shared_ptr<BackendClient> client_;
  std::shared_ptr<AccountSessionStore> tokens_;
};

}  // namespace tolv::core
