/*
 * Reads the account's clips from a service reply, turns a clip into a history entry, and builds
 * the upload body for a copied text. Reading drops an unusable item and keeps its neighbours,
 * while an unsuitable upload text is refused whole and not shortened.
 */
#include "TolvCore/Sync/sync_contracts.h"

#include "TolvCore/Base/graphemes.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Base/utf8_validation.h"
#include "TolvCore/Foundation/sha256_hasher.h"
#include "TolvCore/Sync/json_members_p.h"

namespace tolv::core {
namespace {

// The longest clip shared with the account's devices, in characters.
constexpr std::size_t kMaxClipLength = 5000;

}  // namespace

std::vector<SyncContracts::ClipItem> SyncContracts::ClipItem::parseList(const Json& reply) {
  std::vector<ClipItem> clips;
  const Json* items = sync_json::member(reply, "items");
  if (items == nullptr || !items->is_array()) return clips;
  for (const Json& element : *items) {
    if (!element.is_object()) continue;
    ClipItem clip;
    // Both 42 and "42" are accepted. A missing or unreadable id becomes 0, which the check below
    // drops.
    clip.id = intOf(sync_json::memberOrNull(element, "id"));
    const std::string* content = sync_json::firstString(element, {"content"});
    if (clip.id <= 0 || content == nullptr) continue;
    clip.content = *content;
    // The snake_case name wins when both are strings; with neither, the field stays empty and the
    // clip is kept.
    clip.deviceID = sync_json::stringOr(element, {"device_id", "deviceId"});
    clip.createdAt = sync_json::stringOr(element, {"created_at", "createdAt"});
    clips.push_back(std::move(clip));
  }
  return clips;
}

ClipboardEntry SyncContracts::ClipItem::historyEntry(std::string_view sourceName) const {
  // An empty or unreadable `createdAt` gives the entry the current time, through `epoch`.
  return ClipboardEntry{content, epoch(createdAt), sourceName.empty() ? "其他设备" : std::string(sourceName),
                        id};
}

std::optional<SyncContracts::Json> SyncContracts::clipUploadBody(std::string_view text) {
  if (hasMoreCharactersThan(text, kMaxClipLength)) return std::nullopt;
  // Invalid UTF-8 must stop here, since dumping it as JSON throws by default.
  if (!isValidUtf8(text) || trimmingWhitespaceAndNewlines(text).empty()) return std::nullopt;
  // The text goes as copied, surrounding white space included, and is hashed so.
  Sha256Hasher hasher;
  hasher.update(text);
  return Json{{"kind", "text"}, {"content", std::string(text)}, {"sha256", hasher.finishHex()}};
}

}  // namespace tolv::core
