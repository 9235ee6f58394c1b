#pragma once

#include <memory>

#include "TolvCore/Base/language.h"
#include "TolvCore/Engine/candidate_engine.h"

namespace tolv::core {
class EngineRegistry;
}  // namespace tolv::core

namespace tolv::app {

// The engine an input session is given: it holds no engine itself and
// forwards every operation for its language to whichever engine the
// registry has loaded now, so that an engine closed and loaded again is
// picked up without a new session. Without a loadable engine the keystroke
// queries give empty lists; only the Chinese analysis reports it, as
// unavailable, so that the session can show its failure.
class EngineProxy final : public core::CandidateEngine {
 public:
  EngineProxy(core::Language language, std::shared_ptr<core::EngineRegistry> registry)
      : language_(language), registry_(std::move(registry)) {}

  core::Language language() const { return language_; }

  std::shared_ptr<core::NativeEngineOwner> nativeOwner() const override;
  std::shared_ptr<core::ChineseInputAssets> chineseInputAssets() const override;
  // The engine is resident and no change of its policy is waiting.
  bool isReadyForSynchronousQuery() const override;
  std::optional<core::ChineseModelIdentity> queryModelIdentity() const override;
  std::vector<core::Candidate> complete(std::string_view input, std::span<const std::string> context,
                                        std::uint32_t topk) override;
  std::vector<core::Candidate> predict(std::span<const std::string> context, std::uint32_t topk) override;
  std::vector<core::Candidate> correct(std::string_view input, std::span<const std::string> context,
                                       std::uint32_t topk,
                                       const core::EngineQueryToken* cancellation = nullptr) override;
  core::Result<core::ChineseQueryPage, core::ChineseQueryError> zhAnalyze(
      const core::ChineseAnalysisRequest& request,
      const std::optional<core::ChineseModelIdentity>& expectedModel,
      const core::EngineQueryToken* cancellation) override;
  void unlearn(std::span<const std::string> tokens,
               const std::optional<core::ChineseModelIdentity>& expectedModel) override;

 private:
  core::Language language_;
  std::shared_ptr<core::EngineRegistry> registry_;
};

}  // namespace tolv::app
