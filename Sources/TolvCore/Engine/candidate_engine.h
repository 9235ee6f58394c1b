#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Base/result.h"
#include "TolvCore/Engine/candidate.h"
#include "TolvCore/Engine/chinese_model_identity.h"
#include "TolvCore/Engine/chinese_query_error.h"
#include "TolvCore/Engine/chinese_query_page.h"

namespace tolv::core {

class ChineseInputAssets;
class EngineQueryToken;
class NativeEngineOwner;

// What a Chinese analysis asks about: the typed keys on a layout (0 full
// keyboard, 1 T9 digits, 2 dual-letter keys), with the fuzzy pairs of the
// mask, after the context tokens, for the best `desiredCount` rows and at
// most `syllableTopK` syllable alternatives (0: none).
struct ChineseAnalysisRequest {
  std::string keys;
  std::int64_t layout = 0;
  std::uint32_t fuzzyMask = 0;
  bool traditional = false;
  std::vector<std::string> context;
  std::int64_t desiredCount = 0;
  bool charactersOnly = false;
  std::int64_t syllableTopK = 0;
};

// The engine operations an input session uses for one language: the loaded
// engine itself, or a forwarder to whichever engine is loaded now. Keystroke
// queries never fail loudly: they give an empty list. Only the Chinese
// analysis reports why it gave no page.
class CandidateEngine {
 public:
  virtual ~CandidateEngine() = default;

  // The engine's owner, through which a session learns from its commits;
  // none while the model is not available.
  virtual std::shared_ptr<NativeEngineOwner> nativeOwner() const { return nullptr; }
  // The Chinese input assets the engine composes preedit with; none before
  // there are any.
  virtual std::shared_ptr<ChineseInputAssets> chineseInputAssets() const { return nullptr; }
  // False while a change of model or policy is queued that a query would
  // have to wait for.
  virtual bool isReadyForSynchronousQuery() const { return true; }
  // The model a query made now would read; none while the model is not
  // available.
  virtual std::optional<ChineseModelIdentity> queryModelIdentity() const = 0;

  // At most `topk` completions of `input` after the context tokens, best
  // first.
  virtual std::vector<Candidate> complete(std::string_view input, std::span<const std::string> context,
                                          std::uint32_t topk) = 0;
  // At most `topk` next words after the context tokens.
  virtual std::vector<Candidate> predict(std::span<const std::string> /*context*/, std::uint32_t /*topk*/) {
    return {};
  }
  // At most `topk` spelling corrections of `input`; none once `cancellation`
  // (may be null) is cancelled.
  virtual std::vector<Candidate> correct(std::string_view input, std::span<const std::string> context,
                                         std::uint32_t topk,
                                         const EngineQueryToken* cancellation = nullptr) = 0;
  // One checked page of the best rows for the request, computed on the
  // calling thread. Fails with the cancellation once `cancellation` (may be
  // null) is cancelled, staleModel when the model read differs from
  // `expectedModel`, invalidDemand for arguments out of range, an owner
  // failure, or what the page checks refuse.
  virtual Result<ChineseQueryPage, ChineseQueryError> zhAnalyze(
      const ChineseAnalysisRequest& request, const std::optional<ChineseModelIdentity>& expectedModel,
      const EngineQueryToken* cancellation) = 0;
  // Asks the engine to forget the token sequence; nobody waits for it or
  // learns whether it happened. With an expected model of another engine,
  // nothing happens.
  virtual void unlearn(std::span<const std::string> tokens,
                       const std::optional<ChineseModelIdentity>& expectedModel) = 0;
};

}  // namespace tolv::core
