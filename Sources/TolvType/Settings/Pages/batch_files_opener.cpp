/*
 * Filters a list of files down to the supported types and passes them to batch recognition, at
 * once if the session is usable, otherwise from the callback given to sign-in. Account state,
 * clock, sign-in and hand-over are all reached through the environment's functions, three of which
 * the constructor fills in if empty.
 */
#include "TolvType/Settings/Pages/batch_files_opener.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <utility>

#include "TolvCore/Account/account_token_store.h"
#include "TolvType/Settings/other_windows.h"

namespace tolv::app {

using Kind = core::AccountSessionState::Kind;

BatchFilesOpener::BatchFilesOpener(Environment environment) : environment_(std::move(environment)) {
  if (!environment_.accountState)
    environment_.accountState = [] { return core::AccountTokenStore::snapshot(); };
  if (!environment_.now) environment_.now = [] { return core::currentEpochSeconds(); };
  // May still be empty afterwards, which open() checks before it calls it.
  if (!environment_.signIn) environment_.signIn = OtherWindows::process().signIn;
}

bool BatchFilesOpener::isSupported(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  if (extension.empty()) return false;
  extension.erase(0, 1);
  // The parameter is unsigned because tolower is undefined for negative characters other than EOF.
  // "scan.PDF" arrives here as "PDF" and is looked up as "pdf".
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::ranges::find(kSupportedFileExtensions, extension) != kSupportedFileExtensions.end();
}

bool BatchFilesOpener::isUsable(const core::AccountSessionState& state, double now) {
  const auto* identity = state.identity();
  if (identity == nullptr || identity->cloudCredentialInvalidated()) return false;
  const auto expiresAt = identity->tokenExpiresAt();
  // A token without an expiry time counts as unexpired.
  return !expiresAt || *expiresAt > now;
}

void BatchFilesOpener::open(const std::vector<std::filesystem::path>& files) const {
  std::vector<std::filesystem::path> kept;
  std::ranges::copy_if(files, std::back_inserter(kept), isSupported);
  if (kept.empty()) return;
  const auto state = environment_.accountState();
  if (isUsable(state, environment_.now())) {
    environment_.openInBatch(std::move(kept));
    return;
  }
  if (state.kind() == Kind::kLoading || state.kind() == Kind::kFailed || !environment_.signIn) return;
  // The callback holds its own copies, so it depends on neither this object nor the caller's list,
  // and it reads state and clock again because sign-in has changed them.
  environment_.signIn([environment = environment_, kept = std::move(kept)] {
    if (isUsable(environment.accountState(), environment.now())) environment.openInBatch(kept);
  });
}

}  // namespace tolv::app
