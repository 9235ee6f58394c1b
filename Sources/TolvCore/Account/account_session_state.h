#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "TolvCore/Account/account_session_identity.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Service/ai_error.h"

namespace tolv::core {

// One process's view of the account session: what the session store holds
// and every account-aware part of the program reads. Equal by case and
// payload (identities field by field, errors by message, status and code).
class AccountSessionState {
 public:
  enum class Kind {
    kLoading,    // the token has not been read yet, or a re-read is due
    kSignedIn,   // a token is stored and its payload decoded
    kSignedOut,  // no token is stored
    kFailed,     // reading or decoding the token failed
  };

  static AccountSessionState loading() { return AccountSessionState(Loading{}); }
  static AccountSessionState signedIn(AccountSessionIdentity identity) {
    return AccountSessionState(std::move(identity));
  }
  static AccountSessionState signedOut() { return AccountSessionState(SignedOut{}); }
  static AccountSessionState failed(AiError error) { return AccountSessionState(std::move(error)); }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  // The identity of kSignedIn, absent otherwise.
  const AccountSessionIdentity* identity() const { return std::get_if<AccountSessionIdentity>(&value_); }
  // The error of kFailed, the loading error for kLoading, absent otherwise.
  std::optional<AiError> requestError() const;

  // The token a request may carry at `now` (seconds since 1970): absent when
  // signed out; the reauthentication error for an invalidated token and from
  // the second the token expires; the request error while loading or failed.
  Result<std::optional<std::string>, AiError> requestToken(double now) const;
  Result<std::optional<std::string>, AiError> requestToken() const;

  // Status 401 with the localised "account.reauthenticate" text, so the
  // interface offers a new sign-in as for a 401 reply of the service.
  static AiError reauthenticationError();
  // Status 0 with the localised "account.session.loading" text.
  static AiError loadingError();

  bool operator==(const AccountSessionState&) const = default;

 private:
  struct Loading {
    bool operator==(const Loading&) const = default;
  };
  struct SignedOut {
    bool operator==(const SignedOut&) const = default;
  };
  // In the order of Kind.
  using Value = std::variant<Loading, AccountSessionIdentity, SignedOut, AiError>;

  explicit AccountSessionState(Value value) : value_(std::move(value)) {}

  Value value_;
};

// The localised "account.session.failed", followed by ": " and `detail` when
// one is given: a session that could not be read or changed.
AiError accountSessionFailure(std::optional<std::string_view> detail = std::nullopt);

// The store's state, generation and revision marker taken together before a
// request, to prove later that nothing changed in between.
struct AccountSessionSnapshot {
  AccountSessionState state;
  std::uint64_t generation = 0;
  // The marker the store last read or wrote; absent before the first.
  std::optional<std::string> marker;
};

}  // namespace tolv::core
