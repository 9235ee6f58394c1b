#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolv::core {

// The signed-in session, built from the bearer token the service issued at
// sign-in (a JSON Web Token: two claims of its payload are read, its header
// and signature are not checked). Immutable. Equal only when every field is:
// since the generation takes part, an identity taken before a later change of
// the session is never equal to the current one, even for the same token.
class AccountSessionIdentity {
 public:
  // The identity of `token` at the session store's `generation`; nothing when
  // the token is malformed. Never says why.
  static std::optional<AccountSessionIdentity> make(std::string token, std::uint64_t generation,
                                                    bool cloudCredentialInvalidated);

  // The "user_id" claim, > 0.
  std::int64_t accountID() const { return accountID_; }
  // The whole token as stored. Never log it.
  const std::string& token() const { return token_; }
  std::uint64_t generation() const { return generation_; }
  // The service rejected this token and the rejection is recorded for every
  // process; the token stays stored but is no longer handed out.
  bool cloudCredentialInvalidated() const { return cloudCredentialInvalidated_; }
  // The "exp" claim in seconds since 1970 (UTC), when it is a number.
  std::optional<double> tokenExpiresAt() const { return tokenExpiresAt_; }

  // Invalidated, or expired at `now` (seconds since 1970).
  bool requiresReauthentication(double now) const;
  bool requiresReauthentication() const;

  // "AccountSessionIdentity(accountID: <id>, generation: <n>)": never the
  // token, so an identity may be logged.
  std::string description() const;

  bool operator==(const AccountSessionIdentity&) const = default;

 private:
  AccountSessionIdentity() = default;

  std::int64_t accountID_ = 0;
  std::string token_;
  std::uint64_t generation_ = 0;
  bool cloudCredentialInvalidated_ = false;
  std::optional<double> tokenExpiresAt_;
};

// Seconds since 1970 now, for the checks of expiry.
double currentEpochSeconds();

}  // namespace tolv::core
