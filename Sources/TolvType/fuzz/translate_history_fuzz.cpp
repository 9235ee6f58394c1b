// Fuzz target of the translation history file's reader. Besides not
// crashing, every history it accepts has ids in the upper-case standard
// form, and writing it out and reading that back gives the very same list.
#include <cstddef>
#include <cstdint>

#include "TolvType/Translate/translate_history_item.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tolv::app::TranslateHistoryItem;
  const auto items = TranslateHistoryItem::decode(tolv::fuzz::text_of(data, size));
  if (!items) return 0;
  for (const auto& item : *items) {
    FUZZ_REQUIRE(item.id.size() == 36);
    FUZZ_REQUIRE(item.id.find_first_not_of("0123456789ABCDEF-") == std::string::npos);
  }
  const auto again = TranslateHistoryItem::decode(TranslateHistoryItem::encode(*items));
  FUZZ_REQUIRE(again.has_value());
  FUZZ_REQUIRE(*again == *items);
  return 0;
}
