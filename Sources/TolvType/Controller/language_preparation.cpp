#include "TolvType/Controller/language_preparation.h"

#include <utility>

#include "Platform/scheduler.h"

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
    environment_.mainQueue->post([this, language, loaded = !failure] {
      preparing_.erase(language);
      if (environment_.loadEnded) environment_.loadEnded(language);
      if (loaded) prepareOtherLanguagesIfReady();
    });
  });
}

void LanguagePreparation::prepareOtherLanguagesIfReady() {
  const auto current = environment_.inputLanguage();
  if (!environment_.startUpTasksQueued() || otherLanguagesStarted_) return;
  if (environment_.hasBundledPack(current) && !environment_.isResident(current)) return;
  otherLanguagesStarted_ = true;
  environment_.runInBackground([this, current] {
    for (const auto language : environment_.bundledLanguages()) {
      if (language == current) continue;
      if (const auto failure = environment_.installPack(language)) {
        environment_.logFailure("[TolvType] " + std::string(core::languageCode(language)) +
                                " 词库准备失败：" + *failure);
      }
    }
  });
}

}  // namespace tolv::app
