/*
 * Carries user phrases between the local store and the service, using the last synced snapshots to
 * tell what changed. A push starts at `phrasePutItems`, which compares phrases with snapshots;
 * once the service has taken that array, `statePutCommitted` records it. A pull goes through
 * `parsePhraseResponse` into `applyPhraseDelta`, which writes to the store and is the only step
 * that moves the revision cursor. States are returned as new values, so the caller has to keep and
 * save the result.
 */
#include "TolvCore/Sync/sync_contracts.h"

#include <set>

#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Sync/json_members_p.h"

namespace tolv::core {

SyncContracts::PhrasePull SyncContracts::parsePhraseResponse(const Json& reply) {
  using sync_json::memberOrNull;
  PhrasePull pull;
  pull.rev = intOf(memberOrNull(reply, "rev"));
  const Json* items = sync_json::member(reply, "items");
  if (items == nullptr || !items->is_array()) return pull;
  for (const Json& element : *items) {
    const std::string* id = sync_json::firstString(element, {"id"});
    // An item cannot be matched to a phrase without its id. Other missing members do not drop the
    // item: they become an empty text, 0 or false.
    if (id == nullptr || id->empty()) continue;
    PhraseItem item;
    item.id = *id;
    item.text = sync_json::stringOr(element, {"text"});
    item.shortcut = sync_json::stringOr(element, {"shortcut"});
    item.sortOrder = intOf(memberOrNull(element, "sort_order"));
    item.pinned = boolOf(memberOrNull(element, "pinned"));
    item.rev = intOf(memberOrNull(element, "rev"));
    item.deleted = boolOf(memberOrNull(element, "deleted"));
    pull.items.push_back(std::move(item));
  }
  return pull;
}

// Id, revision and deletion mark are left out of both conversions, so comparing snapshots compares
// only what the user can edit.
SyncContracts::PhraseSnapshot SyncContracts::PhraseSnapshot::of(const UserPhrase& phrase) {
  return {phrase.text, phrase.shortcut, phrase.sortOrder, phrase.pinned};
}

SyncContracts::PhraseSnapshot SyncContracts::PhraseSnapshot::of(const PhraseItem& item) {
  return {item.text, item.shortcut, item.sortOrder, item.pinned};
}

SyncContracts::Json SyncContracts::phrasePutItems(const std::vector<UserPhrase>& current,
                                                  const PhraseSyncState& state) {
  auto items = Json::array();
  std::set<std::string, std::less<>> seen;
  for (const auto& phrase : current) {
    // Recorded before the unchanged check: an unchanged phrase skipped first would look gone to
    // the loop below and be sent as a deletion.
    seen.insert(phrase.id);
    const auto synced = state.lastSynced.find(phrase.id);
    if (synced != state.lastSynced.end() && synced->second == PhraseSnapshot::of(phrase)) continue;
    items.push_back({{"id", phrase.id},
                     {"text", phrase.text},
                     {"shortcut", phrase.shortcut},
                     {"sort_order", phrase.sortOrder},
                     {"pinned", phrase.pinned}});
  }
  // A snapshot for "a" with no current phrase "a" means it was deleted here since the last sync.
  // The item keeps the old sort order but carries no text.
  for (const auto& [id, snapshot] : state.lastSynced) {
    if (seen.contains(id)) continue;
    items.push_back({{"id", id},
                     {"text", ""},
                     {"shortcut", ""},
                     {"sort_order", snapshot.sortOrder},
                     {"pinned", false},
                     {"deleted", true}});
  }
  return items;
}

SyncContracts::PhraseSyncState SyncContracts::applyPhraseDelta(std::int64_t rev,
                                                               const std::vector<PhraseItem>& items,
                                                               PhraseStore& store,
                                                               const PhraseSyncState& state) {
  // The cursor is only moved by pulls, so a pull also brings back what this
  // device pushed. Such an item equals its snapshot and carries nothing new;
  // applying it could undo an edit made here since the push and not yet sent.
  std::vector<PhraseItem> news;
  for (const auto& item : items) {
    const auto synced = state.lastSynced.find(item.id);
    // A deletion is never treated as known, even if its other fields match the snapshot, because
    // the phrase still has to leave the store.
    const bool known = synced != state.lastSynced.end() && !item.deleted &&
                       synced->second == PhraseSnapshot::of(item);
    if (!known) news.push_back(item);
  }
  // The store is written before the new state is built. On failure the old cursor goes back with
  // the old snapshots, so they stay consistent.
  if (!store.applySynced(news)) return state;
  PhraseSyncState next = state;
  // This has to follow the store write, since it asks the store which phrases it holds. A snapshot
  // for a phrase the store lacks would go out as a deletion with the next push.
  for (const auto& item : news) {
    if (item.deleted) {
      next.lastSynced.erase(item.id);
    } else if (store.get(item.id)) {
      // The values as received: the service holds them so, even where the
      // store normalised them.
      next.lastSynced.insert_or_assign(item.id, PhraseSnapshot::of(item));
    }
  }
  // A late reply cannot move the cursor back: with 12 in the state and 9 in the reply, it stays at
  // 12.
  next.rev = std::max(state.rev, rev);
  return next;
}

// Reads the pushed array back by its wire names, so the members used here must match those that
// `phrasePutItems` writes.
SyncContracts::PhraseSyncState SyncContracts::statePutCommitted(const Json& sent, const PhraseSyncState& state) {
  PhraseSyncState next = state;
  if (!sent.is_array()) return next;
  for (const Json& item : sent) {
    const std::string* id = sync_json::firstString(item, {"id"});
    if (id == nullptr) continue;
    if (boolOf(sync_json::memberOrNull(item, "deleted"))) {
      // With the snapshot gone, the next push does not send this deletion again.
      next.lastSynced.erase(*id);
      continue;
    }
    next.lastSynced.insert_or_assign(
        *id, PhraseSnapshot{sync_json::stringOr(item, {"text"}), sync_json::stringOr(item, {"shortcut"}),
                            intOf(sync_json::memberOrNull(item, "sort_order")),
                            boolOf(sync_json::memberOrNull(item, "pinned"))});
  }
  return next;
}

}  // namespace tolv::core
