/*
 * Parses ISO 8601 date-times into seconds since 1970 in UTC, giving nullopt for text that does not
 * fit. The helpers share a position that moves only past what matched. Both parsers read the date
 * and time through dateTimeSeconds; one then continues with fraction and zone to the end of the
 * text, the other stops there.
 */
#include "TolvCore/Sync/iso8601_time.h"

#include <chrono>
#include <cstdint>

namespace tolv::core {
namespace {

// Reads exactly `count` ASCII digits at `pos`, advancing it.
std::optional<int> digits(std::string_view text, std::size_t& pos, std::size_t count) {
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  pos += count;
  return value;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// "yyyy-MM-ddTHH:mm:ss" at the start of `text`, as seconds since 1970 in UTC.
std::optional<std::int64_t> dateTimeSeconds(std::string_view text, std::size_t& pos) {
  const auto year = digits(text, pos, 4);
  if (!year || !expect(text, pos, '-')) return std::nullopt;
  const auto month = digits(text, pos, 2);
  if (!month || !expect(text, pos, '-')) return std::nullopt;
  const auto day = digits(text, pos, 2);
  if (!day || !expect(text, pos, 'T')) return std::nullopt;
  const auto hour = digits(text, pos, 2);
  if (!hour || !expect(text, pos, ':')) return std::nullopt;
  const auto minute = digits(text, pos, 2);
  if (!minute || !expect(text, pos, ':')) return std::nullopt;
  const auto second = digits(text, pos, 2);
  if (!second) return std::nullopt;

  using namespace std::chrono;
  const year_month_day date{std::chrono::year{*year}, std::chrono::month(static_cast<unsigned>(*month)),
                            std::chrono::day(static_cast<unsigned>(*day))};
  // The date is checked before sys_days converts it, so 2023-02-29 is refused and not carried over
  // into March. A leap second written as 60 is refused too.
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  const std::int64_t days = sys_days(date).time_since_epoch().count();
  return days * 86400 + *hour * 3600 + *minute * 60 + *second;
}

}  // namespace

std::optional<double> parseInternetDateTime(std::string_view text, bool fractionalSeconds) {
  std::size_t pos = 0;
  const auto seconds = dateTimeSeconds(text, pos);
  if (!seconds) return std::nullopt;

  double fraction = 0;
  if (fractionalSeconds) {
    if (!expect(text, pos, '.')) return std::nullopt;
    // Digits past nanoseconds cannot change a double of this size.
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Later digits are still consumed, so the zone is found after them; nine digits also keep
      // numerator and denominator well inside 64 bits.
      if (pos - start < 9) {
        numerator = numerator * 10 + (text[pos] - '0');
        denominator *= 10;
      }
      ++pos;
    }
    // With no digits this is 0 / 1, and the next line then rejects the text.
    fraction = static_cast<double>(numerator) / static_cast<double>(denominator);
    if (pos == start) return std::nullopt;
  }

  int offset = 0;
  if (expect(text, pos, 'Z')) {
    offset = 0;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    const int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    const auto hours = digits(text, pos, 2);
    if (!hours || !expect(text, pos, ':')) return std::nullopt;
    const auto minutes = digits(text, pos, 2);
    if (!minutes || *hours > 23 || *minutes > 59) return std::nullopt;
    offset = sign * (*hours * 3600 + *minutes * 60);
  } else {
    return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;
  // Local time minus its offset gives UTC: 1970-01-01T08:00:00+08:00 is 28800 - 28800 = 0. The
  // fraction is added before 1970 as well, so 1969-12-31T23:59:59.5Z gives -1 + 0.5 = -0.5.
  return static_cast<double>(*seconds - offset) + fraction;
}

std::optional<double> parseLeadingUtcDateTime(std::string_view text) {
  // 19 is the length of "yyyy-MM-ddTHH:mm:ss". Whatever follows is not read, so a zone suffix does
  // not shift the result.
  if (text.size() < 19) return std::nullopt;
  std::size_t pos = 0;
  const auto seconds = dateTimeSeconds(text.substr(0, 19), pos);
  if (!seconds) return std::nullopt;
  return static_cast<double>(*seconds);
}

}  // namespace tolv::core
