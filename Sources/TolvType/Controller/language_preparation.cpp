/*
 * Runs at most one background load per language at a time and reports its end on the main queue,
 * where preparing_ is also updated, so the set needs no lock.
 */
#include "TolvType/Controller/language_preparation.h"

#include <utility>

#include "Platform/Scheduling/scheduler.h"

namespace tolv::app {

LanguagePreparation::LanguagePreparation(Environment environment) : environment_(std::move(environment)) {}

void LanguagePreparation::prepareInputLanguage(core::Language language) {
  if (environment_.isResident(language) || !preparing_.insert(language).second) return;
  environment_.runUrgently([this, language] {
    const auto failure = environment_.loadEngine(language);
    if (failure) {
      environment_.logFailure("[TolvType] " + std::string(core::languageCode(language)) + " 词库装载失败：" +
                              (failure->empty() ? std::string("词库不可用") : *failure));
    }
    environment_.mainQueue->post([this, language] {
      // Erased before loadEnded runs, so that callback can call prepareInputLanguage for the same
      // language again.
      preparing_.erase(language);
      if (environment_.loadEnded) environment_.loadEnded(language);
    });
  });
}

}  // namespace tolv::app
