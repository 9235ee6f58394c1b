#include "Platform/InputMethod/ibus/ibus_dropped_compositions.h"

#include <utility>

namespace tolv::platform {
namespace {

// Fields whose dropped composition waits for them, at most: a window that
// closed never comes back for its own.
constexpr std::size_t kMostWaiting = 16;

}  // namespace

void IBusDroppedCompositions::focusLeft(const std::string& context, std::u16string typed) {
  leftContext_ = context;
  left_ = std::move(typed);
}

std::optional<std::u16string> IBusDroppedCompositions::focusCame(const std::string& context, bool desktops) {
  // IBus commits as the focus leaves, and then gives it to its own context
  // (or, with an engine per context, back to the same one); another field
  // taking the focus straight away had it drop the composition.
  if (!left_.empty() && !desktops && context != leftContext_) {
    if (dropped_.size() == kMostWaiting && !dropped_.contains(leftContext_)) dropped_.erase(dropped_.begin());
    dropped_[leftContext_] = std::move(left_);
  }
  left_.clear();
  if (desktops) return std::nullopt;
  const auto found = dropped_.find(context);
  if (found == dropped_.end()) return std::nullopt;
  auto typed = std::move(found->second);
  dropped_.erase(found);
  return typed;
}

}  // namespace tolv::platform
