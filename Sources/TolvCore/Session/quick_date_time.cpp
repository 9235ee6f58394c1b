/*
 * Builds the candidate words for three typed abbreviations from a given moment, so the result
 * depends only on the arguments.
 */
#include "TolvCore/Session/quick_date_time.h"

#include <array>
#include <cstdio>

#include <QDateTime>

namespace tolv::core::QuickDateTime {

namespace {

constexpr std::array<std::string_view, 7> kWeekdayNames{"日", "一", "二", "三", "四", "五", "六"};

template <class... Args>
std::string printed(const char* format, Args... args) {
  // snprintf cuts longer output to 31 characters and a terminator.
  std::array<char, 32> buffer{};
  std::snprintf(buffer.data(), buffer.size(), format, args...);
  return buffer.data();
}

}  // namespace

const std::set<std::string, std::less<>>& triggers() {
  // The transparent comparator lets words() look up a string_view without building a string.
  static const std::set<std::string, std::less<>> texts{"rq", "sj", "xq"};
  return texts;
}

std::vector<std::string> words(std::string_view text, const QDateTime& moment) {
  if (!triggers().contains(text) || !moment.isValid()) return {};
  const QDate date = moment.date();
  const QTime time = moment.time();
  if (!date.isValid() || !time.isValid()) return {};
  const int year = date.year();
  const int month = date.month();
  const int day = date.day();
  if (text == "rq") {
    // The first form is unpadded and the others padded: 5 March 2024 gives 2024年3月5日, 2024-03-05
    // and 2024/03/05.
    return {std::to_string(year) + "年" + std::to_string(month) + "月" + std::to_string(day) + "日",
            printed("%04d-%02d-%02d", year, month, day), printed("%04d/%02d/%02d", year, month, day)};
  }
  if (text == "sj") {
    // Likewise, five past nine gives 09:05 and 9时5分.
    return {printed("%02d:%02d", time.hour(), time.minute()),
            std::to_string(time.hour()) + "时" + std::to_string(time.minute()) + "分"};
  }
  // Qt numbers weekdays 1 (Monday) to 7 (Sunday); the names start at Sunday.
  const std::string name(kWeekdayNames[static_cast<std::size_t>(date.dayOfWeek() % 7)]);
  // For a Sunday, 7 % 7 = 0 picks 日, giving 星期日 and 周日.
  return {"星期" + name, "周" + name};
}

}  // namespace tolv::core::QuickDateTime
