/*
 * Copies the source's descending first-character list into the kernel's type at construction, and
 * reshapes the arguments of two queries before passing them on.
 */
#include "engine/zh_prediction/source/kernel_adapter.h"

#include <utility>

#include "engine/engine/engine.h"

namespace ime::zh_prediction::source {

KernelAdapter::KernelAdapter(Source& source) : source_(source) {
  const std::shared_ptr<const std::vector<PrefixIndex::Group>> groups = source.first_descending();
  std::vector<kernel::FirstCharacter> characters;
  characters.reserve(groups->size());
  for (const PrefixIndex::Group& group : *groups) characters.push_back({group.character, group.mass});
  first_descending_ = std::make_shared<const std::vector<kernel::FirstCharacter>>(std::move(characters));
}

// Only the bytes before the offset reach the source: offset 0 gives an empty text, and an offset
// past the end gives the whole run.
Result<std::uint64_t> KernelAdapter::evidence_at(std::string_view run, std::size_t byte_offset, bool digit,
                                                 const ImeQueryToken* token) {
  IME_TRY_ASSIGN(id, source_.evidence_at_with_digit(run.substr(0, byte_offset), digit, token));
  return std::uint64_t{id};
}

// The engine takes a list of texts, so the single text is moved into an array of one.
Result<std::vector<std::string>> KernelAdapter::context_tokens(std::string text, const ImeQueryToken* token) {
  const std::string texts[] = {std::move(text)};
  return source_.engine().zh_context_tokens_controlled(texts, token);
}

}  // namespace ime::zh_prediction::source
