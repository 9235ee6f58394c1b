#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "Platform/InputMethod/fcitx5/fcitx5_protocol.h"

namespace tolv::platform {

// The batches of updates the service made in one fcitx5 input context and
// the add-on has not yet said it read. Each answer to the add-on carries all
// of them, so that a batch whose signal the add-on had not read when the
// answer came is applied in order, before the answer's own.
class Fcitx5UpdateLog {
 public:
  // Kept at most; past that the oldest go (their signals carried them).
  static constexpr std::size_t kMostKept = 256;

  // The add-on read every batch up to `sequence`.
  void acknowledge(std::uint32_t sequence);
  // Records what one turn changed, under the serial of the last call of the
  // context; none when it changed nothing.
  const fcitx5::WireBatch* record(std::vector<fcitx5::WireUpdate> updates, std::uint32_t serial);
  // Oldest first.
  std::vector<fcitx5::WireBatch> unacknowledged() const { return {batches_.begin(), batches_.end()}; }

 private:
  std::uint32_t nextSequence_ = 1;
  std::deque<fcitx5::WireBatch> batches_;
};

}  // namespace tolv::platform
