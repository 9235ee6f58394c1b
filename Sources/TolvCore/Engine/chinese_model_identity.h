#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <QHash>
#include <QUuid>

namespace tolv::core {

// Which published state of which user model a Chinese page was computed from.
// Pages of one query must all carry the same identity: a republished model
// (learning, an import) or another engine handle makes earlier pages stale.
struct ChineseModelIdentity {
  QUuid owner;              // drawn at random once per engine handle
  std::uint64_t epoch = 0;  // the published model revision (0 before the engine has an owner)

  friend bool operator==(const ChineseModelIdentity&, const ChineseModelIdentity&) = default;
};

}  // namespace tolv::core

template <>
struct std::hash<tolv::core::ChineseModelIdentity> {
  std::size_t operator()(const tolv::core::ChineseModelIdentity& identity) const noexcept {
    return qHash(identity.owner) ^ std::hash<std::uint64_t>()(identity.epoch);
  }
};
