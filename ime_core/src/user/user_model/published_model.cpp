/*
 * Implements the shared model's small lookups and its mutex-guarded cache, whose values are handed
 * out as shared pointers and so can outlive a clear.
 */
#include "user/user_model/published_model.h"

#include <vector>

#include "text/lower_case.h"

namespace ime::user_model {

EvidenceCache& EvidenceCache::operator=(const EvidenceCache& other) {
  if (this == &other) return *this;
  // Read before our own mutex is locked: holding both could deadlock when two caches are assigned
  // to each other at once.
  std::shared_ptr<const void> value = other.get();
  std::lock_guard lock(mutex_);
  value_ = std::move(value);
  return *this;
}

std::shared_ptr<const void> EvidenceCache::get() const {
  std::lock_guard lock(mutex_);
  return value_;
}

std::shared_ptr<const void> EvidenceCache::offer(std::shared_ptr<const void> value) const {
  std::lock_guard lock(mutex_);
  if (!value_) value_ = std::move(value);
  return value_;
}

void EvidenceCache::clear() {
  std::lock_guard lock(mutex_);
  value_.reset();
}

std::string PublishedModel::key(std::string_view text) const {
  return fold_case ? lower_case(text) : std::string(text);
}

bool PublishedModel::pair_blocked(std::string_view previous, std::string_view next) const {
  // The block has a direction: blocking a before b leaves b before a allowed.
  const auto row = block_list.block_assoc.find(previous);
  return row != block_list.block_assoc.end() && row->second.contains(next);
}

void PublishedModel::recount_mass() {
  mass = 0;
  for (const auto& [key, count] : uni) mass += count;
}

const std::string& PublishedModel::shown_form(const std::string& key) const {
  const auto form = display.find(key);
  return form == display.end() ? key : form->second;
}

}  // namespace ime::user_model
