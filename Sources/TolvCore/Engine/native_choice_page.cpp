/*
 * Keeps an engine page in a shared holder with its functions, and compares rows through the
 * functions of the left-hand row's page.
 */
#include "TolvCore/Engine/native_choice_page.h"

#include "TolvCore/Engine/native_handle_p.h"

namespace tolv::core {

NativeChoicePage::NativeChoicePage(ImeOwnerPage* handle, const NativePageFunctions& functions)
    : holder_(std::make_shared<const NativeHandle<ImeOwnerPage, NativePageFunctions>>(handle, functions)) {}

ImeOwnerPage* NativeChoicePage::pointer() const { return holder_ ? holder_->handle() : nullptr; }

// The page must not be moved from: unlike pointer(), this uses the holder without a check.
const NativePageFunctions& NativeChoicePage::functions() const { return holder_->functions(); }

bool operator==(const NativeChoiceRow& a, const NativeChoiceRow& b) {
  const ImeOwnerPage* pageA = a.page.pointer();
  const ImeOwnerPage* pageB = b.page.pointer();
  // Negative indexes must go before the casts, which would turn -1 into the largest 64-bit row
  // number.
  if (pageA == nullptr || pageB == nullptr || a.index < 0 || b.index < 0) return false;
  std::int32_t same = 0;
  const std::int32_t status = a.page.functions().rowSame(pageA, static_cast<std::uint64_t>(a.index), pageB,
                                                         static_cast<std::uint64_t>(b.index), &same);
  return status == 0 && same == 1;
}

}  // namespace tolv::core
