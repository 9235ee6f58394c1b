/*
 * Holds the phrase list in memory and in its file, and sends the edits made here through `commit`.
 * An editing method hands `commit` a lambda that changes a copy of the list; `commit` takes the
 * file lock, reloads a file that changed, runs the lambda, writes the result and posts the
 * notification. `normalize` checks incoming values one phrase at a time, while `sanitize` restores
 * unique ids and stored order for a whole list. The lambdas run with `mutex_` held, so they must
 * work on the list they are given and never call a method that locks it.
 */
#include "TolvCore/Phrases/phrase_store.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "Platform/Files/file_lock.h"
#include "Platform/Files/file_reading.h"
#include "Platform/Files/file_writing.h"
#include "Platform/Files/folders.h"
#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Base/graphemes.h"
#include "TolvCore/Base/text_case.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Base/utf8_validation.h"
#include "TolvCore/Foundation/log.h"

namespace tolv::core {
namespace {

// ASCII only, whatever the locale. Upper-case letters fail, so callers lower-case first.
bool isShortcutCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Printable ASCII without the space: '!' is 0x21 and '~' is 0x7E. Control characters, blanks
// within an id and non-ASCII bytes all fail.
bool isIdCharacter(char c) { return c >= 0x21 && c <= 0x7E; }

std::int64_t nanoseconds(const timespec& time) {
  // The cast comes before the multiplication, so the product is computed in 64 bits even where
  // `time_t` is narrower.
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Appends to the name instead of replacing its extension: "user_phrases.json" with "lock" becomes
// "user_phrases.json.lock".
std::filesystem::path withExtension(const std::filesystem::path& file, std::string_view extension) {
  auto name = file;
  name += ".";
  name += extension;
  return name;
}

}  // namespace

std::filesystem::path PhraseStore::sharedFile() {
  return platform::Folders::applicationSupport() / std::string(fileName);
}

PhraseStore& PhraseStore::shared() {
  // A local static is initialised once even when several threads arrive together; the others wait
  // until the constructor has loaded the file.
  static PhraseStore store(sharedFile());
  return store;
}

std::optional<std::size_t> PhraseStore::countInFile(const std::filesystem::path& file) {
  // With an error code argument `exists` returns false on an error instead of throwing.
  std::error_code missing;
  if (!std::filesystem::exists(file, missing)) return 0;
  const auto bytes = platform::readFile(file);
  if (!bytes) return std::nullopt;
  const auto contents = decodeFile(*bytes);
  if (!contents) return std::nullopt;
  return contents->items.size();
}

PhraseStore::PhraseStore(std::filesystem::path file, platform::NotificationCenter* center, Clock clock)
    : file_(std::move(file)),
      center_(center != nullptr ? center : &platform::NotificationCenter::local()),
      clock_(clock ? std::move(clock) : Clock(&PhraseStore::nowMillis)) {
  std::error_code missing;
  // Leaves `items_` empty and `seen_` unset. An unset stamp equals that of a missing file, so
  // `reloadIfChangedLocked` does nothing until a file appears.
  if (!std::filesystem::exists(file_, missing)) return;
  // Another process may be writing or moving the file right now.
  std::error_code error;
  // O_NOFOLLOW makes the open fail when the lock path itself is a symbolic link.
  auto lock = platform::LockFile::open(lockFile(), O_NOFOLLOW, error);
  // `lock` returns an error that tests true on failure. Loading then goes on without the lock, so
  // the phrases can still be read.
  if (lock && lock->lock(platform::LockFile::Mode::kExclusive)) lock.reset();
  bool migrated = false;
  {
    std::lock_guard guard(mutex_);
    migrated = loadLocked(/*keepOnFailure=*/false);
  }
  // The block above has released `mutex_`, which both `snapshot` and `write` lock again; a
  // std::mutex must not be locked twice by one thread. The file lock, if it was obtained, lasts
  // until the constructor returns.
  if (migrated) {
    // The file moves to the current layout at once; no one else needs to know.
    if (!write(snapshot())) Log::warn(Log::Category::ipc, "短语文件迁移写入失败");
  }
}

// Reading.

std::vector<UserPhrase> PhraseStore::snapshot() const {
  // The copy is complete before the guard is released, so callers can sort or walk their list
  // while another thread edits.
  std::lock_guard guard(mutex_);
  return items_;
}

std::vector<UserPhrase> PhraseStore::all() const { return snapshot(); }

std::size_t PhraseStore::count() const {
  std::lock_guard guard(mutex_);
  return items_.size();
}

std::optional<UserPhrase> PhraseStore::get(std::string_view id) const {
  std::lock_guard guard(mutex_);
  const auto it = std::find_if(items_.begin(), items_.end(), [&](const UserPhrase& p) { return p.id == id; });
  if (it == items_.end()) return std::nullopt;
  return *it;
}

std::vector<UserPhrase> PhraseStore::ordered(bool recentFirst) const {
  return ordered(snapshot(), recentFirst);
}

// Copies the sanitised list group by group; `copy_if` and `stable_sort` keep stored order within a
// group and between equal stamps. With `recentFirst`, the stored list A (pinned), B (used at 5), C
// (never used), D (used at 9) comes out as A, D, B, C. Pinned phrases ignore their use stamps.
std::vector<UserPhrase> PhraseStore::ordered(std::vector<UserPhrase> phrases, bool recentFirst) {
  auto sanitized = sanitize(std::move(phrases));
  std::vector<UserPhrase> result;
  result.reserve(sanitized.size());
  std::copy_if(sanitized.begin(), sanitized.end(), std::back_inserter(result),
               [](const UserPhrase& p) { return p.pinned; });
  if (recentFirst) {
    std::vector<UserPhrase> used;
    std::copy_if(sanitized.begin(), sanitized.end(), std::back_inserter(used),
                 [](const UserPhrase& p) { return !p.pinned && p.lastUsedAt > 0; });
    std::stable_sort(used.begin(), used.end(),
                     [](const UserPhrase& a, const UserPhrase& b) { return a.lastUsedAt > b.lastUsedAt; });
    result.insert(result.end(), used.begin(), used.end());
    std::copy_if(sanitized.begin(), sanitized.end(), std::back_inserter(result),
                 [](const UserPhrase& p) { return !p.pinned && p.lastUsedAt <= 0; });
  } else {
    std::copy_if(sanitized.begin(), sanitized.end(), std::back_inserter(result),
                 [](const UserPhrase& p) { return !p.pinned; });
  }
  return result;
}

std::vector<UserPhrase> PhraseStore::matches(std::string_view input, std::size_t limit) const {
  const auto code = lowerCased(trimmingWhitespace(input));
  // Runs on every keystroke: anything that cannot be a shortcut never takes the lock.
  if (code.empty() || !std::all_of(code.begin(), code.end(), isShortcutCharacter)) return {};
  // Only the matches are copied and ordered: the stored list is in sanitised
  // order, and the display order keeps the relative order of any part of it,
  // so this is the head of the whole list's display order, filtered.
  std::vector<UserPhrase> found;
  {
    std::lock_guard guard(mutex_);
    for (const auto& phrase : items_) {
      // `code` is not empty here, so phrases without a shortcut never match.
      if (phrase.shortcut == code) found.push_back(phrase);
    }
  }
  found = ordered(std::move(found), /*recentFirst=*/true);
  // The size test matters: `resize` on a shorter list would pad it with blank phrases.
  if (found.size() > limit) found.resize(limit);
  return found;
}

// Rules.

std::optional<std::string> PhraseStore::normalizeShortcut(std::string_view shortcut) {
  auto code = lowerCased(trimmingWhitespaceAndNewlines(shortcut));
  // Counts bytes, which equal characters for anything the next check lets through.
  if (code.size() > maxShortcutLength) return std::nullopt;
  // `all_of` is true for an empty string, which is how a phrase without a shortcut passes.
  if (!std::all_of(code.begin(), code.end(), isShortcutCharacter)) return std::nullopt;
  return code;
}

// The result carries neither `pinned` nor `lastUsedAt`, so callers that replace a stored phrase
// must copy across what they want to keep.
std::optional<UserPhrase> PhraseStore::normalize(std::string_view id, std::string_view text,
                                                 std::string_view shortcut, std::int64_t sortOrder) {
  UserPhrase phrase;
  phrase.id = trimmingWhitespaceAndNewlines(id);
  if (phrase.id.empty() || phrase.id.size() > maxIdLength ||
      !std::all_of(phrase.id.begin(), phrase.id.end(), isIdCharacter)) {
    return std::nullopt;
  }
  // Bytes that are not UTF-8 (a TSV in another encoding, a damaged database
  // row) are refused rather than stored as something the user never wrote.
  if (!isValidUtf8(text)) return std::nullopt;
  phrase.text = trimmingWhitespaceAndNewlines(text);
  // Measured in graphemes, not bytes: an emoji built from several code points counts once. The
  // text is trimmed first, so surrounding blanks do not use up the limit.
  if (phrase.text.empty() || graphemes(phrase.text).size() > maxTextLength) return std::nullopt;
  auto code = normalizeShortcut(shortcut);
  if (!code) return std::nullopt;
  phrase.shortcut = std::move(*code);
  phrase.sortOrder = sortOrder;
  return phrase;
}

std::vector<UserPhrase> PhraseStore::sanitize(std::vector<UserPhrase> phrases) {
  std::vector<UserPhrase> unique;
  unique.reserve(phrases.size());
  // Views of the ids in `unique`, which never grows past its reserve here.
  std::unordered_set<std::string_view> seen;
  seen.reserve(phrases.size());
  for (auto& phrase : phrases) {
    // The first phrase of an id in input order wins, whatever its sort order, because duplicates
    // are dropped before the sort.
    if (seen.contains(phrase.id)) continue;
    unique.push_back(std::move(phrase));
    // The view must be taken from the phrase in its new place. A view of `phrase.id` taken before
    // the move could dangle, as short strings are stored inside the object itself.
    seen.insert(unique.back().id);
  }
  // From here on `seen` must not be read, since the sort moves the strings beneath its views. With
  // unique ids the comparison never ties: (b, 1), (a, 1), (c, 0) always gives c, a, b.
  std::stable_sort(unique.begin(), unique.end(), [](const UserPhrase& a, const UserPhrase& b) {
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return a.id < b.id;
  });
  return unique;
}

std::pair<std::vector<UserPhrase>, std::size_t> PhraseStore::mergeSynced(
    std::vector<UserPhrase> current, const std::vector<SyncedPhraseItem>& items) {
  // With nothing to merge the list comes back as it was given, not sanitised.
  if (items.empty()) return {std::move(current), 0};
  std::size_t changes = 0;
  const auto withId = [](const std::string& id) { return [&id](const UserPhrase& p) { return p.id == id; }; };
  // Later items see the effect of earlier ones, so the last one for an id wins. A new phrase
  // followed by its deletion counts as two changes although the list ends as it began.
  for (const auto& item : items) {
    const auto key = trimmingWhitespace(item.id);
    if (key.empty()) continue;
    if (item.deleted) {
      // A deletion needs only the id, so it works whatever the item's other fields hold. Deleting
      // an id that is not there is no change.
      if (std::erase_if(current, withId(key)) > 0) ++changes;
      continue;
    }
    auto incoming = normalize(item.id, item.text, item.shortcut, item.sortOrder);
    // An invalid item is skipped and leaves a stored phrase of that id in place.
    if (!incoming) continue;
    incoming->pinned = item.pinned;
    const auto existing = std::find_if(current.begin(), current.end(), withId(incoming->id));
    if (existing != current.end() && existing->syncView() == *incoming) continue;
    // The use stamp is carried over from the local phrase. It must be read before the erase below,
    // which invalidates `existing`.
    incoming->lastUsedAt = existing != current.end() ? existing->lastUsedAt : 0;
    std::erase_if(current, withId(incoming->id));
    current.push_back(std::move(*incoming));
    ++changes;
  }
  return {sanitize(std::move(current)), changes};
}

std::string PhraseStore::newId() {
  constexpr std::size_t kLength = 12;
  std::array<unsigned char, kLength> random{};
  std::size_t filled = 0;
  while (filled < random.size()) {
    // `getrandom` may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // asks for the rest and retries on EINTR.
    const auto got = ::getrandom(random.data() + filled, random.size() - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (errno != EINTR) {
      // When `add` is running, this exception leaves `items_` without the edit, because `commit`
      // lets the lambda work on a copy.
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
  }
  std::string id = "p_";
  // 256 is a multiple of the 32 letters, so the low five bits are uniform.
  static_assert(256 % idAlphabet.size() == 0);
  // Each byte picks one letter: 37 % 32 is 5, which gives 'f'. Twelve letters carry 60 random
  // bits.
  for (const unsigned char byte : random) id += idAlphabet[byte % idAlphabet.size()];
  return id;
}

std::int64_t PhraseStore::nowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Takes the list as a parameter because it runs inside edits, where `mutex_` is already held.
std::int64_t PhraseStore::nextUseStamp(const std::vector<UserPhrase>& items) const {
  std::int64_t latest = 0;
  for (const auto& phrase : items) latest = std::max(latest, phrase.lastUsedAt);
  // Keeps stamps rising when the clock stands still or is set back: with a latest stamp of 1000
  // and a clock reading 990 the result is 1001.
  return std::max(clock_(), latest + 1);
}

// Changes.

std::optional<UserPhrase> PhraseStore::add(std::string_view text, std::string_view shortcut) {
  std::optional<UserPhrase> added;
  const auto outcome = commit(
      [&](std::vector<UserPhrase>& items) {
        std::int64_t smallest = 0;
        if (!items.empty()) {
          smallest = std::min_element(items.begin(), items.end(), [](const auto& a, const auto& b) {
                       return a.sortOrder < b.sortOrder;
                     })->sortOrder;
        }
        // One below the smallest sort order puts the phrase first without renumbering the others:
        // an empty list gives -1, and a smallest of -1 gives -2.
        added = normalize(newId(), text, shortcut, smallest - 1);
        if (!added) return false;
        added->lastUsedAt = nextUseStamp(items);
        items.push_back(*added);
        items = sanitize(std::move(items));
        return true;
      },
      /*local=*/true);
  // Invalid values end as `unchanged` and a failed write as `failed`; both return nothing, even
  // though `added` may already be filled in.
  if (outcome != Outcome::stored) return std::nullopt;
  return added;
}

bool PhraseStore::update(std::string_view id, std::string_view text, std::string_view shortcut) {
  bool valid = false;
  const auto outcome = commit(
      [&](std::vector<UserPhrase>& items) {
        const auto it =
            std::find_if(items.begin(), items.end(), [&](const UserPhrase& p) { return p.id == id; });
        if (it == items.end()) return false;
        auto changed = normalize(id, text, shortcut, it->sortOrder);
        if (!changed) return false;
        // The edit returns false both for a refused change and for one that alters nothing. This
        // flag lets the caller report failure for the first and success for the second.
        valid = true;
        if (changed->id == it->id && changed->text == it->text && changed->shortcut == it->shortcut)
          return false;
        // The sort order was passed to `normalize` above and the phrase is replaced in place, so
        // only these two fields need copying.
        changed->pinned = it->pinned;
        changed->lastUsedAt = it->lastUsedAt;
        *it = std::move(*changed);
        return true;
      },
      /*local=*/true);
  return valid && outcome != Outcome::failed;
}

bool PhraseStore::upsert(std::string_view id, std::string_view text, std::string_view shortcut,
                         std::int64_t sortOrder, bool pinned) {
  // Checked before `commit`, so invalid values never touch the lock or the file.
  auto incoming = normalize(id, text, shortcut, sortOrder);
  if (!incoming) return false;
  incoming->pinned = pinned;
  const auto outcome = commit(
      [&](std::vector<UserPhrase>& items) {
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const UserPhrase& p) { return p.id == incoming->id; });
        if (it != items.end() && it->syncView() == *incoming) return false;
        auto phrase = *incoming;
        phrase.lastUsedAt = it != items.end() ? it->lastUsedAt : 0;
        // Replacing means erasing and appending, as the sort order may have changed; `sanitize`
        // then puts the phrase in its place.
        std::erase_if(items, [&](const UserPhrase& p) { return p.id == phrase.id; });
        items.push_back(std::move(phrase));
        items = sanitize(std::move(items));
        return true;
      },
      /*local=*/true);
  return outcome != Outcome::failed;
}

std::optional<std::size_t> PhraseStore::upsertAll(const std::vector<UserPhrase>& phrases) {
  std::vector<UserPhrase> incoming;
  incoming.reserve(phrases.size());
  for (const auto& given : phrases) {
    auto phrase = normalize(given.id, given.text, given.shortcut, given.sortOrder);
    if (!phrase) continue;
    phrase->pinned = given.pinned;
    incoming.push_back(std::move(*phrase));
  }
  const auto outcome = commit(
      [&](std::vector<UserPhrase>& items) {
        // Maps each id to its index in `items`. The loop below only appends or overwrites, so the
        // indexes stay right until the final `sanitize`.
        std::unordered_map<std::string, std::size_t> positions;
        positions.reserve(items.size() + incoming.size());
        for (std::size_t i = 0; i < items.size(); ++i) positions.emplace(items[i].id, i);
        bool changed = false;
        for (const auto& phrase : incoming) {
          // One call both looks up and registers. With three phrases stored, a new id gets index
          // 3, the slot `push_back` fills next. If the same id comes again in the batch it finds
          // index 3 and overwrites it, so the last one wins.
          const auto [position, added] = positions.emplace(phrase.id, items.size());
          if (added) {
            items.push_back(phrase);
          } else {
            auto& stored = items[position->second];
            if (stored.syncView() == phrase) continue;
            // Saved first, because the assignment below overwrites the whole phrase, use stamp
            // included.
            const auto lastUsedAt = stored.lastUsedAt;
            stored = phrase;
            stored.lastUsedAt = lastUsedAt;
          }
          changed = true;
        }
        // Ids are unique, so the sorted list is the same whatever the order
        // the phrases went in.
        if (changed) items = sanitize(std::move(items));
        return changed;
      },
      /*local=*/true);
  if (outcome == Outcome::failed) return std::nullopt;
  // Counts the valid phrases given, including those that changed nothing and repeated ids, so it
  // can exceed the number of changes.
  return incoming.size();
}

bool PhraseStore::remove(std::string_view id) {
  return commit(
             [&](std::vector<UserPhrase>& items) {
               // Erasing keeps the order of the rest, so no `sanitize` is needed.
               return std::erase_if(items, [&](const UserPhrase& p) { return p.id == id; }) > 0;
             },
             /*local=*/true) != Outcome::failed;
}

bool PhraseStore::clear() {
  return commit(
             [](std::vector<UserPhrase>& items) {
               items.clear();
               // Reports a change even when the list was already empty, so clearing always writes
               // the file and notifies.
               return true;
             },
             /*local=*/true) != Outcome::failed;
}

bool PhraseStore::setPinned(std::string_view id, bool pinned) {
  return commit(
             [&](std::vector<UserPhrase>& items) {
               const auto it =
                   std::find_if(items.begin(), items.end(), [&](const UserPhrase& p) { return p.id == id; });
               // An unknown id and an unchanged flag both stop here, without a write or a
               // notification.
               if (it == items.end() || it->pinned == pinned) return false;
               it->pinned = pinned;
               return true;
             },
             /*local=*/true) != Outcome::failed;
}

bool PhraseStore::move(std::ptrdiff_t from, std::ptrdiff_t to) {
  return commit(
             [&](std::vector<UserPhrase>& items) {
               const auto size = static_cast<std::ptrdiff_t>(items.size());
               if (from == to || from < 0 || to < 0 || from >= size || to >= size) return false;
               // `to` is the index the phrase ends up at. Moving 0 to 2 in A, B, C, D first leaves
               // B, C, D and then gives B, C, A, D. The range check above keeps the insert
               // position valid in the shortened list.
               auto phrase = std::move(items[static_cast<std::size_t>(from)]);
               items.erase(items.begin() + from);
               items.insert(items.begin() + to, std::move(phrase));
               // Sort orders must follow the new positions, or the next `sanitize` would undo the
               // move.
               for (std::size_t i = 0; i < items.size(); ++i)
                 items[i].sortOrder = static_cast<std::int64_t>(i);
               return true;
             },
             /*local=*/true) != Outcome::failed;
}

bool PhraseStore::markUsed(std::string_view id) {
  return commit(
             [&](std::vector<UserPhrase>& items) {
               const auto it =
                   std::find_if(items.begin(), items.end(), [&](const UserPhrase& p) { return p.id == id; });
               if (it == items.end()) return false;
               // Later than every stored stamp, so the phrase leads the unpinned ones in
               // recent-first order, even after two uses within one millisecond.
               it->lastUsedAt = nextUseStamp(items);
               return true;
             },
             /*local=*/false) != Outcome::failed;
}

std::size_t PhraseStore::seedPresets(const std::vector<Preset>& presets) {
  std::size_t added = 0;
  const auto outcome = commit(
      [&](std::vector<UserPhrase>& items) {
        added = 0;
        std::int64_t next = 0;
        if (!items.empty()) {
          // Presets continue after the largest stored sort order: with 0 and 4 stored, the first
          // new one gets 5. An empty list starts at 0.
          next = std::max_element(items.begin(), items.end(),
                                  [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; })
                     ->sortOrder +
                 1;
        }
        std::vector<UserPhrase> fresh;
        for (const auto& [id, text] : presets) {
          const auto stored = [&](const UserPhrase& p) { return p.id == id; };
          // `fresh` is searched too, so an id repeated within `presets` is added once.
          if (std::any_of(items.begin(), items.end(), stored) ||
              std::any_of(fresh.begin(), fresh.end(), stored)) {
            continue;
          }
          auto phrase = normalize(id, text, "", next);
          if (!phrase) continue;
          fresh.push_back(std::move(*phrase));
          // Advanced only for an accepted preset, so refused ones leave no gap in the numbering.
          ++next;
        }
        if (fresh.empty()) return false;
        added = fresh.size();
        auto merged = sanitize(std::move(items));
        merged.insert(merged.end(), std::make_move_iterator(fresh.begin()),
                      std::make_move_iterator(fresh.end()));
        items = sanitize(std::move(merged));
        return true;
      },
      /*local=*/false);
  // `added` is set before the write, so it counts only once the change is stored.
  return outcome == Outcome::stored ? added : 0;
}

std::optional<std::size_t> PhraseStore::replaceAll(const std::vector<UserPhrase>& phrases) {
  std::size_t stored = 0;
  const auto outcome = commit(
      [&](std::vector<UserPhrase>& items) {
        std::vector<UserPhrase> accepted;
        for (const auto& given : phrases) {
          auto phrase = normalize(given.id, given.text, given.shortcut, given.sortOrder);
          if (!phrase) continue;
          phrase->pinned = given.pinned;
          // Unlike the upserts, this keeps the given use stamps, as no stored phrase survives to
          // supply them.
          phrase->lastUsedAt = given.lastUsedAt;
          accepted.push_back(std::move(*phrase));
        }
        items = sanitize(std::move(accepted));
        // Counted after `sanitize`, so repeated ids count once. If no given phrase is valid, the
        // store ends up empty.
        stored = items.size();
        return true;
      },
      /*local=*/true);
  if (outcome == Outcome::failed) return std::nullopt;
  return stored;
}

std::optional<std::size_t> PhraseStore::applySynced(const std::vector<SyncedPhraseItem>& items) {
  std::size_t changes = 0;
  const auto outcome = commit(
      [&](std::vector<UserPhrase>& stored) {
        // `mergeSynced` takes its list by value, so `stored` is still intact if nothing changed.
        auto [merged, count] = mergeSynced(stored, items);
        changes = count;
        if (count == 0) return false;
        stored = std::move(merged);
        return true;
      },
      /*local=*/false);
  if (outcome == Outcome::failed) return std::nullopt;
  return changes;
}

// The file.

std::filesystem::path PhraseStore::lockFile() const { return withExtension(file_, "lock"); }

std::optional<PhraseStore::FileStamp> PhraseStore::stampOfFile() const {
  struct stat status {};
  if (::stat(file_.c_str(), &status) != 0) return std::nullopt;
  return FileStamp{status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_mtim),
                   nanoseconds(status.st_ctim)};
}

bool PhraseStore::loadLocked(bool keepOnFailure) {
  // Taken before the read, so if the file is replaced in between, the recorded stamp is the older
  // one and the next change reloads it.
  const auto stamp = stampOfFile();
  const auto bytes = platform::readFile(file_);
  if (!bytes) {
    if (!keepOnFailure) items_.clear();
    // The stamp is recorded even though the read failed, so `reloadIfChangedLocked` does not try
    // again until the file's stamp differs.
    seen_ = stamp;
    return false;
  }
  auto contents = decodeFile(*bytes);
  if (!contents) {
    // An earlier corrupt copy keeps its name; this one gets the next free one.
    if (platform::moveAside(file_, "corrupt")) {
      Log::warn(Log::Category::ipc, "短语文件无法读取,已移到一旁");
    } else {
      Log::warn(Log::Category::ipc, "短语文件无法读取,也无法移到一旁");
    }
    if (!keepOnFailure) items_.clear();
    // Taken afresh because moving the file aside changes what is at this path; the earlier stamp
    // would describe the moved file.
    seen_ = stampOfFile();
    return false;
  }
  items_ = std::move(contents->items);
  seen_ = stamp;
  // Only `items` was moved out, so the flag is still readable.
  return contents->migratedFromV1;
}

// Needs `mutex_` held, as it reads and sets `seen_` and may replace `items_`.
void PhraseStore::reloadIfChangedLocked() {
  const auto stamp = stampOfFile();
  if (stamp == seen_) return;
  if (!stamp) {
    // Removed under us: the list in memory is written back by this change.
    seen_ = std::nullopt;
    return;
  }
  // The returned legacy flag can be dropped: if the edit changes anything, `commit` writes the
  // whole list in the current layout.
  loadLocked(/*keepOnFailure=*/true);
}

// Must be called without `mutex_`, which it locks itself after the slow file work.
bool PhraseStore::write(const std::vector<UserPhrase>& phrases) {
  std::error_code ignored;
  std::filesystem::create_directories(file_.parent_path(), ignored);
  if (!platform::writeFileAtomically(file_, encodeFile(phrases))) return false;
  std::lock_guard guard(mutex_);
  // Records the store's own write; otherwise the next change would take it for another process's
  // and reload the file.
  seen_ = stampOfFile();
  return true;
}

PhraseStore::Outcome PhraseStore::commit(const Edit& edit, bool local) {
  std::error_code error;
  // `folder` holds an error and tests true when creation failed. Mode 0700 gives access to the
  // owner only.
  if (const auto folder = platform::createDirectories(file_.parent_path(), 0700); folder) {
    Log::warn(Log::Category::ipc, "短语文件夹无法创建");
    return Outcome::failed;
  }
  // Taken before `mutex_`, always: this lock also orders the writers of this process.
  auto lock = platform::LockFile::open(lockFile(), O_NOFOLLOW, error);
  if (!lock || lock->lock(platform::LockFile::Mode::kExclusive)) {
    Log::warn(Log::Category::ipc, "短语文件锁无法取得");
    return Outcome::failed;
  }
  // Every writer holds the lock: a temporary file now is one a killed writer left.
  platform::removeLeftoverTemporaries(file_);
  std::vector<UserPhrase> previous;
  std::vector<UserPhrase> next;
  {
    std::lock_guard guard(mutex_);
    reloadIfChangedLocked();
    // The edit works on a copy, so one that returns false or throws leaves `items_` as it was. A
    // reload done just above stays in effect either way.
    next = items_;
    if (!edit(next)) return Outcome::unchanged;
    // Readers see the new list from here, before it is on disk, and are not held up by the write
    // because `mutex_` is released first.
    previous = std::exchange(items_, next);
  }
  if (!write(next)) {
    Log::warn(Log::Category::ipc, "短语文件写入失败");
    std::lock_guard guard(mutex_);
    // Goes back to the list as it was after any reload. No other change can have come between,
    // since each must hold the file lock that is still held here.
    items_ = std::move(previous);
    return Outcome::failed;
  }
  // Released before posting, so an observer that edits the store in response can take the lock in
  // its own `commit`.
  lock.reset();
  center_->post(std::string(didChangeNotification), this, {{"local", local ? "true" : "false"}});
  return Outcome::stored;
}

}  // namespace tolv::core
