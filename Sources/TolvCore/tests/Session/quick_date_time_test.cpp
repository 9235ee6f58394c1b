#include "TolvCore/Session/quick_date_time.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

using Words = std::vector<std::string>;

QDateTime at(int year, int month, int day, int hour, int minute) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(8 * 3600));
}

TEST(QuickDateTime, MakesTheWordsOfEachTrigger) {
  const QDateTime thursday = at(2026, 3, 5, 9, 7);
  EXPECT_EQ(QuickDateTime::words("rq", thursday), (Words{"2026年3月5日", "2026-03-05", "2026/03/05"}));
  EXPECT_EQ(QuickDateTime::words("sj", thursday), (Words{"09:07", "9时7分"}));
  EXPECT_EQ(QuickDateTime::words("xq", thursday), (Words{"星期四", "周四"}));
  EXPECT_EQ(QuickDateTime::words("xq", at(2026, 3, 8, 0, 0)), (Words{"星期日", "周日"}));
  EXPECT_EQ(QuickDateTime::words("xq", at(2026, 3, 9, 23, 59)), (Words{"星期一", "周一"}));
  EXPECT_EQ(QuickDateTime::words("sj", at(2026, 3, 9, 23, 59)), (Words{"23:59", "23时59分"}));
}

TEST(QuickDateTime, TakesTheDateInTheMomentsTimeZone) {
  // 2026-03-04 20:30 UTC is already 5 March at UTC+8.
  const QDateTime utc(QDate(2026, 3, 4), QTime(20, 30), QTimeZone::utc());
  EXPECT_EQ(QuickDateTime::words("rq", utc.toTimeZone(QTimeZone(8 * 3600)))[1], "2026-03-05");
  EXPECT_EQ(QuickDateTime::words("rq", utc)[1], "2026-03-04");
}

TEST(QuickDateTime, IgnoresEverythingButTheExactTriggers) {
  const QDateTime now = at(2026, 3, 5, 9, 7);
  for (const char* text : {"RQ", "rq ", "rqa", "", "r", "Sj"}) EXPECT_TRUE(QuickDateTime::words(text, now).empty()) << text;
  EXPECT_TRUE(QuickDateTime::words("rq", QDateTime()).empty());
}

}  // namespace
}  // namespace tolv::core
