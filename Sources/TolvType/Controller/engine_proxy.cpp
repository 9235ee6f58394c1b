/*
 * Binds one language to the shared registry, so that callers query it without naming the language
 * or holding an engine. Queries run inside the registry's withEngine, and each method settles what
 * its caller sees when that gives no answer.
 */
#include "TolvType/Controller/engine_proxy.h"

#include "TolvCore/Engine/native_engine_owner.h"
#include "TolvCore/Registry/engine_registry.h"

namespace tolv::app {

using core::Candidate;

std::shared_ptr<core::NativeEngineOwner> EngineProxy::nativeOwner() const {
  return registry_->nativeOwner(language_);
}

std::shared_ptr<core::ChineseInputAssets> EngineProxy::chineseInputAssets() const {
  // Other languages get null here without the registry being asked.
  if (language_ != core::Language::zh) return nullptr;
  return registry_->chineseInputAssets();
}

// Residency is checked first, so a language that is not resident is refused before its owner is
// looked up. A resident language with no native owner counts as ready; one with an owner is ready
// only while no authority change is pending.
bool EngineProxy::isReadyForSynchronousQuery() const {
  if (!registry_->isResident(language_)) return false;
  auto owner = registry_->nativeOwner(language_);
  return owner == nullptr || !owner->hasPendingAuthorityChange();
}

std::optional<core::ChineseModelIdentity> EngineProxy::queryModelIdentity() const {
  return registry_->queryModelIdentity(language_);
}

// An empty list has two meanings here, as in predict and correct: the engine found nothing, or
// withEngine gave no answer. Callers cannot tell them apart.
std::vector<Candidate> EngineProxy::complete(std::string_view input, std::span<const std::string> context,
                                             std::uint32_t topk) {
  return registry_
      ->withEngine(language_,
                   [&](core::EngineHandle& engine) { return engine.complete(input, context, topk); })
      .value_or(std::vector<Candidate>());
}

std::vector<Candidate> EngineProxy::predict(std::span<const std::string> context, std::uint32_t topk) {
  return registry_
      ->withEngine(language_, [&](core::EngineHandle& engine) { return engine.predict(context, topk); })
      .value_or(std::vector<Candidate>());
}

std::vector<Candidate> EngineProxy::correct(std::string_view input, std::span<const std::string> context,
                                            std::uint32_t topk, const core::EngineQueryToken* cancellation) {
  return registry_
      ->withEngine(
          language_,
          [&](core::EngineHandle& engine) { return engine.correct(input, context, topk, cancellation); })
      .value_or(std::vector<Candidate>());
}

core::Result<core::ChineseQueryPage, core::ChineseQueryError> EngineProxy::zhAnalyze(
    const core::ChineseAnalysisRequest& request,
    const std::optional<core::ChineseModelIdentity>& expectedModel,
    const core::EngineQueryToken* cancellation) {
  auto answer = registry_->withEngine(language_, [&](core::EngineHandle& engine) {
    return engine.zhAnalyze(request, expectedModel, cancellation);
  });
  // Unlike the list queries, this one keeps the cases apart: no answer from withEngine becomes the
  // unavailable error, while an error from the engine itself passes through unchanged.
  if (!answer) return core::ChineseQueryError(core::ChineseQueryFailure::unavailable);
  return std::move(*answer);
}

void EngineProxy::unlearn(std::span<const std::string> tokens,
                          const std::optional<core::ChineseModelIdentity>& expectedModel) {
  registry_->unlearn(language_, tokens, expectedModel);
}

}  // namespace tolv::app
