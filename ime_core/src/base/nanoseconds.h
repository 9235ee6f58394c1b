#pragma once

#include <chrono>
#include <string>

namespace ime {

// Durations in the engine's statistics are reported in nanoseconds as
// unsigned 128-bit numbers, so that no realistic run overflows them.
__extension__ typedef unsigned __int128 Nanoseconds;

// Nanoseconds since `start` on the monotonic clock.
inline Nanoseconds elapsed_nanoseconds(std::chrono::steady_clock::time_point start) {
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const auto count = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  return count > 0 ? static_cast<Nanoseconds>(count) : 0;
}

// Adds the time from its creation to its end to a duration counter, on every
// way out of a scope.
class ElapsedInto {
 public:
  explicit ElapsedInto(Nanoseconds& counter) : counter_(counter), start_(std::chrono::steady_clock::now()) {}
  ElapsedInto(const ElapsedInto&) = delete;
  ElapsedInto& operator=(const ElapsedInto&) = delete;
  ~ElapsedInto() { counter_ += elapsed_nanoseconds(start_); }

 private:
  Nanoseconds& counter_;
  std::chrono::steady_clock::time_point start_;
};

// The number in decimal digits.
inline std::string decimal_text(Nanoseconds value) {
  if (value == 0) return "0";
  std::string digits;
  while (value != 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  }
  return digits;
}

}  // namespace ime
