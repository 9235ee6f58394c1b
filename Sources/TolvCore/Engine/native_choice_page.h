#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <ime_core.h>

namespace tolv::core {

template <class Handle, class Functions>
class NativeHandle;

// How the core releases and compares engine pages: the owner's page free and
// row equality functions, or a stand-in in tests. Whoever makes a page names
// the functions that belong to its handle.
struct NativePageFunctions {
  // Releases the page in the slot and empties the slot.
  void (*release)(ImeOwnerPage** slot);
  // 0 with *same 1 when row `rowA` of page a and row `rowB` of page b are the
  // same published row of one query, 0 with *same 0 when they are not; any
  // other status is a failure.
  std::int32_t (*rowSame)(const ImeOwnerPage* a, std::uint64_t rowA, const ImeOwnerPage* b,
                          std::uint64_t rowB, std::int32_t* same);
};

// One engine page, shared by the query page that produced it and every
// candidate whose row points into it. Copies share the handle; the last one
// to go releases it, exactly once, on whatever thread that happens.
class NativeChoicePage {
 public:
  // Takes over `handle` (may be null: an empty page that releases nothing).
  // `functions` must outlive every copy.
  NativeChoicePage(ImeOwnerPage* handle, const NativePageFunctions& functions);

  // The engine handle, valid while any copy lives; null for an empty page.
  ImeOwnerPage* pointer() const;
  const NativePageFunctions& functions() const;

 private:
  std::shared_ptr<const NativeHandle<ImeOwnerPage, NativePageFunctions>> holder_;
};

// One row of one engine page.
struct NativeChoiceRow {
  NativeChoicePage page;
  std::int64_t index = 0;

  // The engine decides: equal when it reports the same row, also across pages
  // of one query. A failure, an empty page or a negative index is unequal.
  friend bool operator==(const NativeChoiceRow& a, const NativeChoiceRow& b);
};

}  // namespace tolv::core

// Rows hash alike, so only the engine's equality sorts them in hashed sets.
template <>
struct std::hash<tolv::core::NativeChoiceRow> {
  std::size_t operator()(const tolv::core::NativeChoiceRow&) const noexcept { return 0; }
};
