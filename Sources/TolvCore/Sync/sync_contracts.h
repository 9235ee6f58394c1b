#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "TolvCore/Base/clipboard_entry.h"
#include "TolvCore/Phrases/user_phrase.h"

namespace tolv::core {

class PhraseStore;

// Wire contracts of the sync service: pure functions over JSON values as the
// service sends them. The sync driver does all networking.
struct SyncContracts {
  using Json = nlohmann::json;

  // Which sync features are up on the service.
  struct Health {
    bool devices = false;
    bool clip = false;
    bool phrases = false;
    bool lexicon = false;
    bool ws = false;

    // The notice socket alone does not count.
    bool anyEnabled() const { return devices || clip || phrases || lexicon; }
    static Health parse(const Json& reply);
    bool operator==(const Health&) const = default;
  };

  // One entry of the account's device list.
  struct Device {
    std::string deviceID;
    std::string platform;
    std::string name;
    std::string model;
    std::string lastSeenAt;  // the service's time text, unparsed
    bool current = false;
    bool revoked = false;

    // Elements without a string device id are skipped; order is kept.
    static std::vector<Device> parseList(const Json& reply);
    bool operator==(const Device&) const = default;
  };

  // One message of the notice websocket.
  struct Notice {
    enum class Kind { clip, phrases, lexicon, devices, pong, unknown };
    Kind kind = Kind::unknown;
    std::int64_t rev = 0;      // clip, phrases, lexicon
    std::string lang;          // lexicon
    std::string originDevice;  // clip, phrases, lexicon

    bool operator==(const Notice&) const = default;
  };

  static Notice parseNotice(std::string_view text);

  // The keep-alive text frame of the notice websocket.
  static std::string pingFrame();

  // The notice websocket's address, or nothing when none can be formed. The
  // account token never goes into the address (addresses end up in logs and
  // proxies); send it on the upgrade request with `authorizationHeader`.
  static std::optional<std::string> wsURL(std::string_view baseURL);
  // The value of the "Authorization" header of the upgrade request.
  static std::string authorizationHeader(std::string_view token);

  // Seconds to wait after `attempt` reconnects already made: 1, 2, 4 ... 32, then 60.
  static double reconnectDelay(int attempt);

  // Lenient readers: a missing value is a null Json.
  static std::int64_t intOf(const Json& value);
  static bool boolOf(const Json& value);

  // Seconds since 1970 of the service's ISO-8601 time text; an unreadable
  // text gives the current time.
  static double epoch(std::string_view iso);

  // One clip of the account, from GET "/api/v1/clip".
  struct ClipItem {
    std::int64_t id = 0;  // above 0
    std::string deviceID;
    std::string content;
    std::string createdAt;  // the service's time text

    // The clips of the reply's "items" in reply order; items without an id
    // above 0 or without a string content are skipped.
    static std::vector<ClipItem> parseList(const Json& reply);
    // The clip as a clipboard-history entry from `sourceName` ("其他设备"
    // when empty).
    ClipboardEntry historyEntry(std::string_view sourceName) const;
    bool operator==(const ClipItem&) const = default;
  };

  // The body posted to "/api/v1/clip" for a copied text: {"kind", "content",
  // "sha256"}; nothing for a blank text or one over 5000 characters.
  static std::optional<Json> clipUploadBody(std::string_view text);

  // One entry of a pulled phrase delta.
  using PhraseItem = SyncedPhraseItem;
  struct PhrasePull {
    std::int64_t rev = 0;
    std::vector<PhraseItem> items;
  };
  // The reply of GET "/api/v2/phrases": its "rev" and the items with a
  // non-empty string id, in reply order.
  static PhrasePull parsePhraseResponse(const Json& reply);

  // A phrase as the service is known to hold it.
  struct PhraseSnapshot {
    std::string text;
    std::string shortcut;
    std::int64_t sortOrder = 0;
    bool pinned = false;

    static PhraseSnapshot of(const UserPhrase& phrase);
    static PhraseSnapshot of(const PhraseItem& item);
    bool operator==(const PhraseSnapshot&) const = default;
  };

  // What this device knows of the service's phrases, kept by the sync driver
  // in "phrase_sync_state.json" (see phrase_sync_state.md).
  struct PhraseSyncState {
    static constexpr std::string_view fileName = "phrase_sync_state.json";

    std::int64_t rev = 0;  // the highest service revision incorporated
    std::map<std::string, PhraseSnapshot> lastSynced;

    // The state in `file`; the empty state for a missing or broken file.
    static PhraseSyncState load(const std::filesystem::path& file);
    // Writes atomically, creating the folder; false when that fails (the
    // state in memory stays valid and the next save tries again).
    [[nodiscard]] bool save(const std::filesystem::path& file) const;
    // The file's bytes; nothing unless both members and every snapshot
    // member are present with their types.
    static std::optional<PhraseSyncState> decode(std::string_view bytes);
    std::string encode() const;
    bool operator==(const PhraseSyncState&) const = default;
  };

  // The items to PUT to "/api/v2/phrases" as {"items": ...}: every phrase
  // that differs from its snapshot, then a deletion for every snapshot
  // whose phrase is gone. An empty array: nothing to push.
  static Json phrasePutItems(const std::vector<UserPhrase>& current, const PhraseSyncState& state);
  // Applies pulled items to `store` and returns the new state, whose cursor
  // is the larger of the old one and `rev`. Items equal to their snapshot
  // (this device's own pushes coming back) leave the store alone. When the
  // store could not write them the state is returned unchanged, so the same
  // revisions are pulled again.
  static PhraseSyncState applyPhraseDelta(std::int64_t rev, const std::vector<PhraseItem>& items,
                                          PhraseStore& store, const PhraseSyncState& state);
  // The state after the service took a push: `sent` is the array of
  // `phrasePutItems` that was pushed. Only what was sent is recorded, so an
  // edit made while the push was in flight still differs from its snapshot
  // and goes with the next push. The cursor stays: the service's revision
  // after the push may count other devices' changes this device has not
  // pulled yet.
  static PhraseSyncState statePutCommitted(const Json& sent, const PhraseSyncState& state);

  // Constants of the learned-lexicon convergence.
  struct Lexicon {
    // Learning events in one language that start a convergence.
    static constexpr std::int64_t learnThreshold = 50;
    // The periodic check converges a language this long after its last one.
    static constexpr double intervalSeconds = 900;
    // Retries after an HTTP 409 on upload.
    static constexpr std::int64_t maxRetries = 3;
    // Least spacing of two uploads of one language, in seconds.
    static constexpr double putMinInterval = 300;

    // Seconds before retry `attempt`: 1, 2, then 4.
    static double retryDelay(int attempt);
    // A cloud revision is present and newer than the local watermark.
    static bool needsMerge(std::optional<std::int64_t> cloudRev, std::int64_t localWatermark);
  };
};

}  // namespace tolv::core
