/*
 * Implements page and action handles as heap objects behind the engine's opaque pointer types,
 * with a shared ledger that numbers them and counts releases. newPage and newAction register an id
 * and allocate; the function tables pageFunctions and actionFunctions lead to the release and
 * comparison code, which casts back to the fake types. A mutex guards the ledger's counters, while
 * the handles themselves are not locked.
 */
#include "TolvCore/tests/Engine/fake_owner_handles.h"

#include <map>
#include <mutex>

namespace tolv::core::testing::FakeOwnerHandles {
namespace {

struct FakePage {
  int id;
  int query;
  std::vector<std::string> rows;
};

struct FakeAction {
  int id;
  int query;
  std::string row;
};

// Statuses of the owner's interface.
constexpr std::int32_t kBadArgument = -1;
constexpr std::int32_t kOwnerFailure = -4;

// An id enters releases only at its first release, and live rises and falls with registration and
// release. All access goes through the mutex.
struct Ledger {
  std::mutex mutex;
  int lastId = 0;
  std::map<int, int> releases;
  std::size_t live = 0;
};

Ledger& ledger() {
  static Ledger instance;
  return instance;
}

int registerHandle() {
  Ledger& book = ledger();
  const std::lock_guard lock(book.mutex);
  ++book.live;
  return ++book.lastId;
}

void recordRelease(int id) {
  Ledger& book = ledger();
  const std::lock_guard lock(book.mutex);
  ++book.releases[id];
  --book.live;
}

// Valid only for handles made by newPage, as the cast simply undoes the one made there.
const FakePage* page(const ImeOwnerPage* handle) { return reinterpret_cast<const FakePage*>(handle); }
const FakeAction* action(const ImeOwnerAction* handle) { return reinterpret_cast<const FakeAction*>(handle); }

void releasePage(ImeOwnerPage** slot) {
  if (slot == nullptr || *slot == nullptr) return;
  const FakePage* released = page(*slot);
  // The id must be read before the delete. Clearing the slot afterwards makes a second call
  // through the same slot do nothing.
  recordRelease(released->id);
  delete released;
  *slot = nullptr;
}

std::int32_t pageRowSame(const ImeOwnerPage* a, std::uint64_t rowA, const ImeOwnerPage* b, std::uint64_t rowB,
                         std::int32_t* same) {
  if (a == nullptr || b == nullptr || same == nullptr) return kBadArgument;
  // With two rows, index 2 gives -4. On either error *same is left untouched.
  if (rowA >= page(a)->rows.size() || rowB >= page(b)->rows.size()) return kOwnerFailure;
  *same = page(a)->query == page(b)->query && page(a)->rows[rowA] == page(b)->rows[rowB] ? 1 : 0;
  return 0;
}

void releaseAction(ImeOwnerAction** slot) {
  if (slot == nullptr || *slot == nullptr) return;
  const FakeAction* released = action(*slot);
  recordRelease(released->id);
  delete released;
  *slot = nullptr;
}

std::int32_t actionSame(const ImeOwnerAction* a, const ImeOwnerAction* b, std::int32_t* same) {
  if (a == nullptr || b == nullptr || same == nullptr) return kBadArgument;
  *same = action(a)->query == action(b)->query && action(a)->row == action(b)->row ? 1 : 0;
  return 0;
}

}  // namespace

const NativePageFunctions pageFunctions{&releasePage, &pageRowSame};
const NativeActionFunctions actionFunctions{&releaseAction, &actionSame};

ImeOwnerPage* newPage(int query, std::vector<std::string> rows) {
  return reinterpret_cast<ImeOwnerPage*>(new FakePage{registerHandle(), query, std::move(rows)});
}

ImeOwnerAction* newAction(int query, std::string row) {
  return reinterpret_cast<ImeOwnerAction*>(new FakeAction{registerHandle(), query, std::move(row)});
}

int id(const ImeOwnerPage* handle) { return page(handle)->id; }

int id(const ImeOwnerAction* handle) { return action(handle)->id; }

int releases(int id) {
  Ledger& book = ledger();
  const std::lock_guard lock(book.mutex);
  const auto found = book.releases.find(id);
  // Gives 0 both for a live handle and for an id never issued.
  return found == book.releases.end() ? 0 : found->second;
}

std::size_t liveHandles() {
  Ledger& book = ledger();
  const std::lock_guard lock(book.mutex);
  return book.live;
}

}  // namespace tolv::core::testing::FakeOwnerHandles
