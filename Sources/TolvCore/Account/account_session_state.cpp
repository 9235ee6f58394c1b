#include "TolvCore/Account/account_session_state.h"

#include "TolvCore/Base/l10n.h"

namespace tolv::core {

std::optional<AiError> AccountSessionState::requestError() const {
  switch (kind()) {
    case Kind::kFailed:
      return std::get<AiError>(value_);
    case Kind::kLoading:
      return loadingError();
    case Kind::kSignedIn:
    case Kind::kSignedOut:
      break;
  }
  return std::nullopt;
}

Result<std::optional<std::string>, AiError> AccountSessionState::requestToken(double now) const {
  switch (kind()) {
    case Kind::kSignedIn: {
      const auto& session = std::get<AccountSessionIdentity>(value_);
      if (session.cloudCredentialInvalidated()) return reauthenticationError();
      // Refused from the very second the token expires.
      if (const auto expiresAt = session.tokenExpiresAt(); expiresAt && !(now < *expiresAt)) {
        return reauthenticationError();
      }
      return std::optional(session.token());
    }
    case Kind::kFailed:
      return std::get<AiError>(value_);
    case Kind::kLoading:
      return loadingError();
    case Kind::kSignedOut:
      break;
  }
  return std::optional<std::string>();
}

Result<std::optional<std::string>, AiError> AccountSessionState::requestToken() const {
  return requestToken(currentEpochSeconds());
}

AiError AccountSessionState::reauthenticationError() {
  return AiError{L10n::t("account.reauthenticate", "登录已过期，请重新登录"), 401, std::nullopt};
}

AiError AccountSessionState::loadingError() { return AiError::keyed("account.session.loading"); }

AiError accountSessionFailure(std::optional<std::string_view> detail) {
  auto error = AiError::keyed("account.session.failed");
  if (detail) error.message += ": " + std::string(*detail);
  return error;
}

}  // namespace tolv::core
