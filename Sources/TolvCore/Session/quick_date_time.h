#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

class QDateTime;

namespace tolv::core {

// The date, time or weekday offered for the pinyin abbreviations "rq", "sj"
// and "xq".
namespace QuickDateTime {

const std::set<std::string, std::less<>>& triggers();
// The words for `text` at `moment`, in the moment's own time zone; empty when
// the text is not a trigger (exact, case-sensitive) or the moment is invalid.
std::vector<std::string> words(std::string_view text, const QDateTime& moment);

}  // namespace QuickDateTime

}  // namespace tolv::core
