/*
 * Numbers a context's batches from 1 and keeps them in sequence order, so an acknowledgement only
 * has to drop from the front.
 */
#include "Platform/InputMethod/fcitx5/fcitx5_update_log.h"

#include <utility>

namespace tolv::platform {

void Fcitx5UpdateLog::acknowledge(std::uint32_t sequence) {
  while (!batches_.empty() && batches_.front().sequence <= sequence) batches_.pop_front();
}

const fcitx5::WireBatch* Fcitx5UpdateLog::record(std::vector<fcitx5::WireUpdate> updates,
                                                 std::uint32_t serial) {
  // A turn without changes uses up no sequence number.
  if (updates.empty()) return nullptr;
  if (batches_.size() == kMostKept) batches_.pop_front();
  batches_.push_back({nextSequence_++, serial, std::move(updates)});
  // Valid until this batch is acknowledged or pushed out.
  return &batches_.back();
}

}  // namespace tolv::platform
