#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <ime_core.h>

namespace tolv::core {

template <class Handle, class Functions>
class NativeHandle;

// How the core releases and compares engine actions: the owner's action free
// and equality functions, or a stand-in in tests.
struct NativeActionFunctions {
  // Releases the action in the slot and empties the slot.
  void (*release)(ImeOwnerAction** slot);
  // 0 with *same 1 when both actions stand for the same row of the same
  // query, 0 with *same 0 when not; any other status is a failure.
  std::int32_t (*same)(const ImeOwnerAction* a, const ImeOwnerAction* b, std::int32_t* same);
};

// The engine action of one shown row, made when a choice trace publishes the
// row. Copies share the handle; the last one to go releases it exactly once.
class NativeChoiceAction {
 public:
  // Takes over `handle` (may be null: an empty action that releases nothing).
  // `functions` must outlive every copy.
  NativeChoiceAction(ImeOwnerAction* handle, const NativeActionFunctions& functions);

  // The engine handle, valid while any copy lives; null for an empty action.
  ImeOwnerAction* pointer() const;

  // The engine decides; a failure or an empty action is unequal.
  friend bool operator==(const NativeChoiceAction& a, const NativeChoiceAction& b);

 private:
  std::shared_ptr<const NativeHandle<ImeOwnerAction, NativeActionFunctions>> holder_;
};

}  // namespace tolv::core

// Actions hash alike, so only the engine's equality sorts them in hashed sets.
template <>
struct std::hash<tolv::core::NativeChoiceAction> {
  std::size_t operator()(const tolv::core::NativeChoiceAction&) const noexcept { return 0; }
};
