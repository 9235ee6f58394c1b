#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/result.h"

namespace ime::terminal_score {

struct TerminalOperation {
  bool subtract = false;
  double amount = 0;

  bool operator==(const TerminalOperation&) const = default;
};

// A fixed program of at most three signed additions that turns the native
// score of a complete path into its terminal score.
class TerminalScore {
 public:
  static constexpr std::size_t kCapacity = 3;

  TerminalScore() = default;
  // More than three operations is a fault of the builder and stops the process.
  explicit TerminalScore(std::span<const TerminalOperation> operations);

  // The operations in use, in order.
  std::span<const TerminalOperation> operations() const {
    return std::span(operations_).first(static_cast<std::size_t>(operation_count_));
  }
  std::uint64_t operation_count() const { return operation_count_; }

  // x with each operation applied in round-to-nearest arithmetic; fails as
  // soon as a step leaves the finite range. With no operations x is
  // returned as it is, even when it is not finite.
  Result<double> native(double x) const;

 private:
  std::array<TerminalOperation, kCapacity> operations_{};
  std::uint64_t operation_count_ = 0;
};

}  // namespace ime::terminal_score
