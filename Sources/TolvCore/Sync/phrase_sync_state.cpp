/*
 * Turns the phrase sync state into JSON text and back, and keeps it in a file. Loading passes the
 * file's bytes to a strict decoder, and a failure on the way ends in the default state: revision 0
 * and no snapshots. Saving encodes the whole state and replaces the file in one atomic write.
 * Encoder and decoder have to agree on member names; the sort order is "sortOrder" here, but
 * "sort_order" in the items exchanged with the service.
 */
#include "TolvCore/Sync/sync_contracts.h"

#include <limits>
#include <system_error>

#include "Platform/Files/file_reading.h"
#include "Platform/Files/file_writing.h"

namespace tolv::core {
namespace {

using Json = SyncContracts::Json;

// Strict where the wire reader `intOf` is lenient: 3.0, "3" and true all give nothing.
std::optional<std::int64_t> integerMember(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  // The parser stores non-negative integers as unsigned, so 9223372036854775808 gets this far and
  // would turn negative in the signed read below.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) {
    return std::nullopt;
  }
  return it->get<std::int64_t>();
}

// The pointer refers into `object`, so it must not outlive the parsed document.
const std::string* stringMember(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

}  // namespace

std::optional<SyncContracts::PhraseSyncState> SyncContracts::PhraseSyncState::decode(std::string_view bytes) {
  const auto root = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return std::nullopt;
  const auto rev = integerMember(root, "rev");
  const auto synced = root.find("lastSynced");
  if (!rev || synced == root.end() || !synced->is_object()) return std::nullopt;
  PhraseSyncState state;
  state.rev = *rev;
  for (const auto& [id, snapshot] : synced->items()) {
    // One bad snapshot rejects the whole state. Keeping the others together with `rev` would lose
    // a snapshot whose revision the cursor has already passed.
    if (!snapshot.is_object()) return std::nullopt;
    const auto* text = stringMember(snapshot, "text");
    const auto* shortcut = stringMember(snapshot, "shortcut");
    const auto sortOrder = integerMember(snapshot, "sortOrder");
    const auto pinned = snapshot.find("pinned");
    if (text == nullptr || shortcut == nullptr || !sortOrder || pinned == snapshot.end() ||
        !pinned->is_boolean()) {
      return std::nullopt;
    }
    state.lastSynced.emplace(id, PhraseSnapshot{*text, *shortcut, *sortOrder, pinned->get<bool>()});
  }
  return state;
}

std::string SyncContracts::PhraseSyncState::encode() const {
  auto synced = Json::object();
  for (const auto& [id, snapshot] : lastSynced) {
    synced[id] = {{"text", snapshot.text},
                  {"shortcut", snapshot.shortcut},
                  {"sortOrder", snapshot.sortOrder},
                  {"pinned", snapshot.pinned}};
  }
  // With the replace handler, invalid UTF-8 in a phrase is written as U+FFFD; the default handler
  // would throw.
  return Json{{"rev", rev}, {"lastSynced", std::move(synced)}}.dump(-1, ' ', false,
                                                                    Json::error_handler_t::replace);
}

SyncContracts::PhraseSyncState SyncContracts::PhraseSyncState::load(const std::filesystem::path& file) {
  const auto bytes = platform::readFile(file);
  if (!bytes) return {};
  // A broken file stays until the next save replaces it.
  return decode(*bytes).value_or(PhraseSyncState{});
}

bool SyncContracts::PhraseSyncState::save(const std::filesystem::path& file) const {
  std::error_code ignored;
  // An error here does not end the save; the result comes from the write alone.
  std::filesystem::create_directories(file.parent_path(), ignored);
  return platform::writeFileAtomically(file, encode());
}

}  // namespace tolv::core
