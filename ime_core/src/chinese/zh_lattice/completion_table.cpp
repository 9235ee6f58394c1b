/*
 * Caches immutable hit lists by code under one mutex; find() returns null for a code without a
 * list.
 */
#include "chinese/zh_lattice/completion_table.h"

#include <utility>

namespace ime::zh_lattice {

std::shared_ptr<const CompletionTable::Hits> CompletionTable::find(std::string_view code) const {
  const std::lock_guard lock(mutex_);
  const auto found = lists_.find(code);
  return found == lists_.end() ? nullptr : found->second;
}

std::shared_ptr<const CompletionTable::Hits> CompletionTable::store(std::string_view code, Hits hits) const {
  const std::lock_guard lock(mutex_);
  auto found = lists_.find(code);
  if (found == lists_.end())
    found = lists_.emplace(std::string(code), std::make_shared<const Hits>(std::move(hits))).first;
  // Shared ownership lets a reader go on using its list after reset() has emptied the map.
  return found->second;
}

void CompletionTable::reset() {
  const std::lock_guard lock(mutex_);
  lists_.clear();
}

}  // namespace ime::zh_lattice
