#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "TolvCore/Account/account_session_identity.h"

namespace tolv::app {

class SyncCenter;

// Keeps the words each language learned in step across the account's
// devices. The sync center drives it: it decides when sync runs, hears the
// service's notices and the input session's learning and stops everything
// when the account goes away; the convergence itself (counting what was
// learned, its timer, download, merge and upload) lives behind this
// interface. All calls come on the main queue.
class LexiconSync {
 public:
  virtual ~LexiconSync() = default;

  // The driver this sync works for, told once when the driver is made; held
  // weakly, as the driver holds this.
  virtual void attach(std::weak_ptr<SyncCenter> center) = 0;
  // Sync became active for `account` (the service offers some sync). Called
  // after every successful health probe; a running periodic check stays.
  virtual void activate(const core::AccountSessionIdentity& account) = 0;
  // Another device changed the learned words of `langCode`: converge now.
  virtual void converge(std::string_view langCode) = 0;
  // The input session learned `count` items in `langCode`.
  virtual void learned(std::string_view langCode, std::int64_t count) = 0;
  // Sync stopped: end the periodic check and forget convergences in flight,
  // whose replies must then change nothing.
  virtual void deactivate() = 0;
};

}  // namespace tolv::app
