#include "Platform/InputMethod/ibus/ibus_composition_handover.h"

#include <utility>

namespace tolv::platform {
namespace {

// Key events of one composition that are kept (a press and a release each):
// far more than a person types before choosing.
constexpr std::size_t kMostKeys = 512;
// Fields whose composition waits for the next instance, at most.
constexpr std::size_t kMostWaiting = 16;

}  // namespace

void IBusCompositionHandover::keyHandled(Instance instance, const Key& key, bool composing) {
  auto& keys = composing_[instance];
  if (!composing) {
    keys.clear();
    overflowed_.erase(instance);
    return;
  }
  if (overflowed_.contains(instance)) return;
  if (keys.size() == kMostKeys) {
    keys.clear();
    overflowed_[instance] = true;
    return;
  }
  keys.push_back(key);
}

void IBusCompositionHandover::focusLeft(Instance instance, const std::string& engine,
                                        const std::string& context) {
  const auto found = composing_.find(instance);
  if (found == composing_.end() || found->second.empty() || context.empty()) return;
  if (left_.size() == kMostWaiting && !left_.contains(context)) left_.erase(left_.begin());
  left_[context] = Left{instance, engine, std::exchange(found->second, {})};
}

std::vector<IBusCompositionHandover::Key> IBusCompositionHandover::focusCame(Instance instance,
                                                                             const std::string& engine,
                                                                             const std::string& context) {
  const auto found = left_.find(context);
  if (found == left_.end()) return {};
  Left left = std::move(found->second);
  left_.erase(found);
  // The instance that left it keeps its composition itself.
  if (left.instance == instance || left.engine != engine) return {};
  return std::move(left.keys);
}

void IBusCompositionHandover::forget(Instance instance) {
  composing_.erase(instance);
  overflowed_.erase(instance);
}

}  // namespace tolv::platform
