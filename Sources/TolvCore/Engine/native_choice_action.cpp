/*
 * Keeps an engine action in a shared holder together with the functions that release and compare
 * it, and leaves equality to the engine.
 */
#include "TolvCore/Engine/native_choice_action.h"

#include "TolvCore/Engine/native_handle_p.h"

namespace tolv::core {

NativeChoiceAction::NativeChoiceAction(ImeOwnerAction* handle, const NativeActionFunctions& functions)
    : holder_(
          std::make_shared<const NativeHandle<ImeOwnerAction, NativeActionFunctions>>(handle, functions)) {}

ImeOwnerAction* NativeChoiceAction::pointer() const { return holder_ ? holder_->handle() : nullptr; }

bool operator==(const NativeChoiceAction& a, const NativeChoiceAction& b) {
  // Must come before holder_ is used below, since a moved-from action has no holder.
  if (a.pointer() == nullptr || b.pointer() == nullptr) return false;
  std::int32_t same = 0;
  const std::int32_t status = a.holder_->functions().same(a.pointer(), b.pointer(), &same);
  return status == 0 && same == 1;
}

}  // namespace tolv::core
