#pragma once

#include <functional>
#include <memory>

#include "TolvCore/Account/account_session_state.h"

class QWidget;

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::platform {
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

// A page of another window that the settings window shows as one of its
// tabs. It keeps its state for the life of the settings model and makes its
// view afresh on every visit.
class HostedPage {
 public:
  // What the settings model makes it over.
  struct Context {
    std::shared_ptr<core::ImeSettings> settings;
    std::function<core::AccountSessionState()> sessionState;
    platform::Scheduler* mainQueue = nullptr;
  };
  using Factory = std::function<std::unique_ptr<HostedPage>(Context)>;

  virtual ~HostedPage() = default;
  // Owned by the caller.
  virtual QWidget* makeView() = 0;
};

}  // namespace tolv::app
