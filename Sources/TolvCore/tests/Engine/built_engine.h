#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <ime_core.h>

#include "TolvCore/Engine/native_choice_page.h"

namespace tolv::core::testing {

// The lexicon of a language folder the build made in build/langdata.
std::filesystem::path builtLexicon(std::string_view code);

struct EngineDeleter {
  void operator()(ImeEngine* engine) const { ime_engine_free(engine); }
};
// An engine freed when it goes.
using EnginePointer = std::unique_ptr<ImeEngine, EngineDeleter>;

// An engine owner over a freshly opened engine of a built language folder,
// with a user model in `userFolder`; closed and freed when it goes. Drives
// the writer cycle itself, one command at a time.
class BuiltOwner {
 public:
  BuiltOwner(std::string_view code, const std::filesystem::path& userFolder);
  ~BuiltOwner();
  BuiltOwner(const BuiltOwner&) = delete;
  BuiltOwner& operator=(const BuiltOwner&) = delete;

  ImeEngineOwner* get() const { return owner_; }
  // A query on the view published now; freed by the caller, or consumed by
  // a Chinese analysis.
  ImeOwnerQuery* query() const;
  std::uint64_t viewRevision() const;
  // Learns the words and publishes the model that knows them.
  void learn(const std::vector<std::string>& words);

 private:
  // Carries every queued command through the writer cycle.
  void drain();

  ImeEngineOwner* owner_ = nullptr;
};

}  // namespace tolv::core::testing
