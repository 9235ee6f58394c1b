#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "TolvCore/Base/language.h"

namespace tolv::platform {
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

// The service's engine loads: a language's engine once a client needs it.
// The packs are read in place where the bundle keeps them, so nothing is
// installed first. Loads run in the background and report back on the main
// queue. Main thread only.
class LanguagePreparation {
 public:
  struct Environment {
    std::function<bool(core::Language)> isResident;
    // Loads the language's engine and waits for it: none once it loaded,
    // else why not (empty when nobody knows). Runs in the background.
    std::function<std::optional<std::string>(core::Language)> loadEngine;
    // Runs work soon on another thread.
    std::function<void(std::function<void()>)> runUrgently;
    platform::Scheduler* mainQueue = nullptr;
    // On the main queue, once a load of a language's engine ended, whether
    // it loaded or not; may be unset.
    std::function<void(core::Language)> loadEnded;
    // Any thread.
    std::function<void(const std::string&)> logFailure;
  };

  explicit LanguagePreparation(Environment environment);

  // Starts loading the language's engine unless it is resident or loading.
  void prepareInputLanguage(core::Language language);

  bool isPreparing(core::Language language) const { return preparing_.contains(language); }

 private:
  Environment environment_;
  std::set<core::Language> preparing_;
};

}  // namespace tolv::app
