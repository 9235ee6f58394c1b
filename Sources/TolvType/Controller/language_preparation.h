#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "TolvCore/Base/language.h"

namespace tolv::platform {
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

// The service's engine loads: the current language's engine as early as
// possible, and the other packs the bundle ships once the service runs its
// start-up tasks. Loads and installs run in the background and report back
// on the main queue. Main thread only.
class LanguagePreparation {
 public:
  struct Environment {
    std::function<core::Language()> inputLanguage;
    std::function<bool(core::Language)> hasBundledPack;
    std::function<bool(core::Language)> isResident;
    // Loads the language's engine and waits for it: none once it loaded,
    // else why not (empty when nobody knows). Runs in the background.
    std::function<std::optional<std::string>(core::Language)> loadEngine;
    // The languages the bundle ships packs for, in the bundle's order.
    std::function<std::vector<core::Language>()> bundledLanguages;
    // Installs the language's bundled pack unless it is in place already;
    // the failure's description when it fails. Runs in the background.
    std::function<std::optional<std::string>(core::Language)> installPack;
    // Run work soon on another thread: the engine load, urgent, and the
    // installs, with lower priority.
    std::function<void(std::function<void()>)> runUrgently;
    std::function<void(std::function<void()>)> runInBackground;
    platform::Scheduler* mainQueue = nullptr;
    // On the main queue, once a load of a language's engine ended, whether
    // it loaded or not; may be unset.
    std::function<void(core::Language)> loadEnded;
    // Whether the start-up tasks were queued: the other packs wait for them.
    std::function<bool()> startUpTasksQueued;
    // Any thread.
    std::function<void(const std::string&)> logFailure;
  };

  explicit LanguagePreparation(Environment environment);

  // Starts loading the language's engine unless it is resident or loading.
  void prepareInputLanguage(core::Language language);
  // Once per process, after the start-up tasks and when the current
  // language's engine is resident (or the bundle has no pack for it),
  // installs the bundle's other packs.
  void prepareOtherLanguagesIfReady();

  bool isPreparing(core::Language language) const { return preparing_.contains(language); }
  bool otherLanguagesStarted() const { return otherLanguagesStarted_; }

 private:
  Environment environment_;
  std::set<core::Language> preparing_;
  bool otherLanguagesStarted_ = false;
};

}  // namespace tolv::app
