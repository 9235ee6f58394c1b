// Phrase and clip sync of the sync driver.
#include <algorithm>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Sync/sync_center.h"

namespace tolv::app {
namespace {

using core::Log;
using core::SettingsKey;
using core::SyncContracts;
using Json = nlohmann::json;

constexpr std::string_view kPhrasesPath = "/api/v2/phrases";
constexpr std::string_view kClipPath = "/api/v1/clip";

}  // namespace

bool SyncCenter::savePhraseState() const { return phraseState_.save(phraseStateFile_); }

// Each call cancels the push still waiting and arms a new one, so a run of edits ends in a single
// push, kPhrasePushDelay after the last of them. The sync setting and the service's health are
// tested here and again in pushPhrases, because both can change during the delay.
void SyncCenter::schedulePhrasePush() {
  if (!eligible() || !health_ || !health_->phrases || !settings_->get(SettingsKey::syncPhrases)) return;
  if (phrasePushDebounce_ != 0) mainQueue_.cancel(phrasePushDebounce_);
  phrasePushDebounce_ = mainQueue_.postAfter(kPhrasePushDelay, [weak = weak_from_this()] {
    const auto self = weak.lock();
    if (!self) return;
    // The timer has fired, so its id is cleared before the push; otherwise the next
    // schedulePhrasePush would cancel an id that is already spent.
    self->phrasePushDebounce_ = 0;
    self->pushPhrases();
  });
}

// Sends the difference between phrases_ and phraseState_ as one PUT. phraseState_ moves forward
// only after a successful reply and only on the main queue, so a lost request costs nothing but a
// repeat.
void SyncCenter::pushPhrases() {
  const auto account = signedIn();
  if (!account || !health_ || !health_->phrases || !settings_->get(SettingsKey::syncPhrases)) return;
  // Every push sends the whole difference to the last synced snapshot, so
  // edits made while sync was off go with it.
  Json items = SyncContracts::phrasePutItems(phrases_.all(), phraseState_);
  // No difference to the snapshot means no request at all.
  if (items.empty()) return;
  std::optional<std::string> body;
  try {
    // dump() throws on a string that is not valid UTF-8. The exception is caught here so that it
    // does not leave through the timer callback that called this method. The items are copied into
    // the body, as they are still needed for the commit.
    body = Json{{"items", items}}.dump();
  } catch (const Json::exception&) {
    body.reset();
  }
  const std::weak_ptr<SyncCenter> weak = weak_from_this();
  platform::Scheduler* queue = &mainQueue_;
  backend_->sendRaw(
      kPhrasesPath, "PUT", std::move(body), {{"Content-Type", "application/json"}}, account->token(),
      *account, {},
      [weak, queue, account = *account, sent = std::move(items)](Result<core::ServiceRawResponse> reply) {
        if (!reply) {
          // The state stays as it was: the next push sends the same again.
          Log::warn(Log::Category::net, "常用语推送失败:" + reply.error().message);
          return;
        }
        // This only asks whether the center is gone; the strong reference is taken on the main
        // queue, where the state is changed.
        if (weak.expired()) return;
        queue->post([weak, account, sent] {
          const auto self = weak.lock();
          // The request may outlast the account it was made for. A reply for an account that is no
          // longer accepted is dropped before it can touch phraseState_.
          if (!self || !self->accepts(account)) return;
          self->commitOnMain<bool>(account,
                                   [sent](SyncCenter& center) {
                                     // Only what was sent counts as synced: an edit made while
                                     // the push was in flight still differs and goes next time.
                                     center.phraseState_ =
                                         SyncContracts::statePutCommitted(sent, center.phraseState_);
                                     return center.savePhraseState();
                                   },
                                   {});
        });
      });
}

// Asks for the changes after the revision held: with rev 41 the query is ?since_rev=41. Only a
// signed-in account is required here; whether phrases are to be synced is for the caller to test,
// as dispatch does.
void SyncCenter::pullPhrases() {
  const auto account = signedIn();
  if (!account) return;
  const std::weak_ptr<SyncCenter> weak = weak_from_this();
  platform::Scheduler* queue = &mainQueue_;
  backend_->get(std::string(kPhrasesPath) + "?since_rev=" + std::to_string(phraseState_.rev), true,
                account->token(), *account, [weak, queue, account = *account](Result<Json> reply) {
                  // A failed read leaves phraseState_ as it was, so the next pull asks from the
                  // same revision.
                  if (!reply || weak.expired()) return;
                  auto pull = SyncContracts::parsePhraseResponse(*reply);
                  queue->post([weak, account, pull = std::move(pull)] {
                    const auto self = weak.lock();
                    if (!self || !self->accepts(account)) return;
                    // Compared on the main queue, since another pull may have been applied since
                    // the request. With rev 7 held, a reply of rev 7 without items ends here; rev
                    // 8 without items goes on, as does rev 7 with items.
                    if (self->phraseState_.rev >= pull.rev && pull.items.empty()) return;
                    self->commitOnMain<bool>(account,
                                             [pull](SyncCenter& center) {
                                               // The store announces these changes as not local,
                                               // so they are not pushed back.
                                               center.phraseState_ = SyncContracts::applyPhraseDelta(
                                                   pull.rev, pull.items, center.phrases_,
                                                   center.phraseState_);
                                               return center.savePhraseState();
                                             },
                                             {});
                  });
                });
}

void SyncCenter::clipboardCopied(std::string_view text) {
  const auto account = signedIn();
  if (!account || !health_ || !health_->clip || !settings_->get(SettingsKey::syncClipboard) ||
      clipboard_.suspended()) {
    return;
  }
  // clipUploadBody decides which texts can go. Without a body nothing is sent, and the values that
  // catch repeats stay as they are.
  const auto body = SyncContracts::clipUploadBody(text);
  if (!body) return;
  const auto sha = body->find("sha256");
  // The type is tested first because get<std::string>() throws on a value that is not a string.
  const std::string digest = sha != body->end() && sha->is_string() ? sha->get<std::string>() : std::string();
  const double now = now_();
  // The same text is held back while no more than kClipRepeatSeconds have passed since its last
  // upload, and a repeat held back does not restart that time. Only one digest is remembered:
  // copying A, A, B, A in quick succession uploads A, B and A.
  if (digest == lastClipSha_ && now - lastClipPushAt_ <= kClipRepeatSeconds) return;
  // Set before the request, so a failed upload also counts.
  lastClipSha_ = digest;
  lastClipPushAt_ = now;
  backend_->post(kClipPath, *body, true, account->token(), *account, [](Result<Json> reply) {
    if (!reply) Log::warn(Log::Category::net, "剪贴板上行失败:" + reply.error().message);
  });
}

void SyncCenter::pullClipsIfEnabled() {
  if (eligible() && health_ && health_->clip && settings_->get(SettingsKey::syncClipboard)) pullClips();
}

// One cursor per account, so that the clip ids of one account never move the position of another.
// Account 42 gets the prefix followed by 42.
std::string SyncCenter::clipCursorKey(const Identity& account) {
  return std::string(kClipCursorPrefix) + std::to_string(account.accountID());
}

std::int64_t SyncCenter::clipCursor(const Identity& account) const {
  // Before the first pull of an account the history's newest clip of the
  // service is where an earlier version left off.
  if (!settings_->defaults().storedObject(clipCursorKey(account))) return clipboard_.maxRemoteID();
  return settings_->defaults().integer(clipCursorKey(account));
}

// Fetches one page of at most kClipPullLimit clips after the cursor. The reply is parsed where it
// arrives, then merged on the main queue together with the move of the cursor, and clipsMerged_ is
// called at the end if the history gained entries.
void SyncCenter::pullClips() {
  const auto account = signedIn();
  if (!account) return;
  const std::string path = std::string(kClipPath) + "?after_id=" + std::to_string(clipCursor(*account)) +
                           "&limit=" + std::to_string(kClipPullLimit);
  const std::weak_ptr<SyncCenter> weak = weak_from_this();
  platform::Scheduler* queue = &mainQueue_;
  backend_->get(
      path, true, account->token(), *account, [weak, queue, account = *account](Result<Json> reply) {
        const auto self = weak.lock();
        if (!self || !reply) return;
        auto clips = SyncContracts::ClipItem::parseList(*reply);
        if (clips.empty()) return;
        const std::string me = self->deviceID_();
        queue->post([weak, account, me, clips = std::move(clips)] {
          const auto center = weak.lock();
          if (!center || !center->accepts(account)) return;
          std::vector<core::ClipboardEntry> entries;
          // Becomes the highest id of the page, whatever its order. Ids 11 from another device and
          // 12 and 13 from this one give a single entry and newest 13.
          std::int64_t newest = 0;
          for (const auto& clip : clips) {
            // The cursor passes this device's own clips too, or a page full
            // of them would be pulled again and again.
            newest = std::max(newest, clip.id);
            // Clips of this device are never merged back.
            if (clip.deviceID == me) continue;
            // deviceNames_ is filled by listDevices; a device it does not hold is passed on with
            // an empty name.
            const auto name = center->deviceNames_.find(clip.deviceID);
            entries.push_back(
                clip.historyEntry(name != center->deviceNames_.end() ? name->second : std::string()));
          }
          center->commitOnMain<std::size_t>(
              account,
              [entries = std::move(entries), newest, account](SyncCenter& self) {
                // The merge comes before the cursor is written. If the program ends in between,
                // the next pull fetches these clips again instead of skipping them.
                const std::size_t added = self.clipboard_.mergeRemote(entries, self.now_());
                // The cursor only moves forward. When two pulls overlap and it already stands at
                // 20, a late page ending at 13 leaves it there.
                if (newest > self.clipCursor(account) &&
                    !self.settings_->defaults().set(clipCursorKey(account), newest)) {
                  Log::warn(Log::Category::net, "剪贴板同步游标写入失败");
                }
                return added;
              },
              [weak, account](Result<std::size_t> added) {
                const auto self = weak.lock();
                // The account is tested again because the completion may come after a change of
                // account. A merge that added nothing stays silent.
                if (self && self->accepts(account) && added && *added > 0 && self->clipsMerged_)
                  self->clipsMerged_();
              });
        });
      });
}

}  // namespace tolv::app
