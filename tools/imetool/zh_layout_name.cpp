/*
 * Names are matched exactly, case included, so "T9" gives nullopt and callers must test the
 * result.
 */
#include "zh_layout_name.h"

#include "chinese/pinyin/keys.h"

namespace imetool {

std::optional<std::uint32_t> zh_layout_named(std::string_view name) {
  if (name == "full") return ime::pinyin::kLayoutFull;
  if (name == "t9") return ime::pinyin::kLayoutT9;
  if (name == "14") return ime::pinyin::kLayoutDual;
  return std::nullopt;
}

}  // namespace imetool
