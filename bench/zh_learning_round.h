#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ime_core.h"

namespace tolv::bench {

// A Chinese engine owner as the application runs one, with a fresh user
// model in its own folder: pages of typed keys, and picks that it learns
// from as it learns from a row the user accepts.
class LearningOwner {
 public:
  // The folder is made; the model and the installation identity go in it.
  LearningOwner(const std::filesystem::path& lexicon, const std::filesystem::path& folder);
  ~LearningOwner();
  LearningOwner(const LearningOwner&) = delete;
  LearningOwner& operator=(const LearningOwner&) = delete;

  // The texts of the first `count` rows of the page of `keys` (full
  // keyboard) typed after `context` (words separated by U+001F); empty when
  // the analysis fails.
  std::vector<std::string> page(const std::string& keys, std::uint32_t count, const std::string& context = "");
  // Types `keys`, shows the page of `count` rows and accepts the row whose
  // text is `text`, then waits until the owner has learned from it. A text
  // the page lacks or any refusal gives its message.
  std::optional<std::string> pick(const std::string& keys, const std::string& text, std::uint32_t count);

 private:
  ImeOwnerPage* analyse(const std::string& keys, std::uint32_t count, const std::string& context);
  std::optional<std::string> drain();

  ImeEngineOwner* owner_ = nullptr;
};

}  // namespace tolv::bench
