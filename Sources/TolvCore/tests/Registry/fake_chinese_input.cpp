/*
 * A function table whose handles are heap ints behind an opaque pointer, made by open and freed by
 * release.
 */
#include "TolvCore/tests/Registry/fake_chinese_input.h"

#include <cstdlib>

namespace tolv::core::testing {
namespace {

ImeChineseInput* open(const char*, const char*, const std::uint8_t*) {
  return reinterpret_cast<ImeChineseInput*>(new int(0));
}
ImeChineseInput* fromEngine(const ImeEngine*) { return nullptr; }
char* compose(const ImeChineseInput*, const char*, std::uint32_t, std::uint32_t, std::uint32_t) {
  return nullptr;
}
int attach(const ImeChineseInput*, ImeEngine*) { return 1; }
// The cast must undo the one in open, so that delete sees the int that new made. Clearing the slot
// turns a second release into a no-op.
void release(ImeChineseInput** slot) {
  if (slot == nullptr || *slot == nullptr) return;
  delete reinterpret_cast<int*>(*slot);
  *slot = nullptr;
}
void releaseText(char* text) { std::free(text); }
const char* lastError() { return nullptr; }

}  // namespace

const ChineseInputFunctions& fakeChineseInput() {
  // Positional, so the order must match the struct's fields.
  static const ChineseInputFunctions functions{open,    fromEngine,  compose,  attach,
                                               release, releaseText, lastError};
  return functions;
}

}  // namespace tolv::core::testing
