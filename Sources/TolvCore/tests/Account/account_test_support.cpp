/*
 * Prints account errors and session states for failed checks, and makes the tokens and folders the
 * account tests work with. GoogleTest finds the PrintTo() overloads through argument-dependent
 * lookup, so they have to stay in the namespace of the types they print.
 */
#include "TolvCore/tests/Account/account_test_support.h"

#include <gtest/gtest.h>
#include <QByteArray>

#include "Platform/Files/folders.h"

namespace tolv::core {

void PrintTo(const AiError& error, std::ostream* out) {
  *out << "AiError(\"" << error.message << "\", " << error.statusCode;
  if (error.tolvCode) *out << ", " << *error.tolvCode;
  *out << ")";
}

void PrintTo(const AccountSessionState& state, std::ostream* out) {
  switch (state.kind()) {
    case AccountSessionState::Kind::kLoading:
      *out << "loading";
      return;
    case AccountSessionState::Kind::kSignedIn:
      *out << "signedIn(" << state.identity()->description()
           << (state.identity()->cloudCredentialInvalidated() ? ", invalidated)" : ")");
      return;
    case AccountSessionState::Kind::kSignedOut:
      *out << "signedOut";
      return;
    case AccountSessionState::Kind::kFailed:
      *out << "failed(";
      PrintTo(*state.requestError(), out);
      *out << ")";
      return;
  }
}

namespace testing {

std::string jwt(std::string_view payloadJson) {
  // For example, {"user_id":8} is 13 bytes and becomes 18 characters, the two trailing "=" being
  // left out.
  const auto payload = QByteArray(payloadJson.data(), static_cast<qsizetype>(payloadJson.size()))
                           .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  return "eyJhbGciOiJIUzI1NiJ9." + payload.toStdString() + ".c2lnbmF0dXJl";
}

std::filesystem::path testFolder(std::string_view name) {
  // Null outside a running test, so this may be called from a fixture's members or a test body but
  // not from static initialization.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return platform::Folders::home() / "tests" / test->test_suite_name() / test->name() / name;
}

}  // namespace testing
}  // namespace tolv::core
