/*
 * Keeps the store on disk, the service's listings and the engines' overlays in step. The
 * asynchronous operations wrap a blocking worker (listNow, downloadNow, refreshHotwordsNow) and
 * run it on the background executor, while setEnabled, remove and apply work on the caller's
 * thread. New bodies reach the store before loadFile reads the stored file back and hands its text
 * to the engine. The listings in remote_ are shared between threads under remoteLock_, which is
 * held only for copying and not during requests or store calls.
 */
#include "TolvCore/Packs/word_pack_manager.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include <QThreadPool>

#include "Platform/Files/file_reading.h"
#include "TolvCore/Engine/overlay_engine.h"
#include "TolvCore/Foundation/service_request.h"

namespace tolv::core {
namespace {

std::string lowercased(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// The constructor is private, so make_shared cannot reach it. A shared_ptr owner has to exist
// before async calls shared_from_this.
std::shared_ptr<WordPackManager> WordPackManager::make(Dependencies dependencies) {
  return std::shared_ptr<WordPackManager>(new WordPackManager(std::move(dependencies)));
}

WordPackManager::WordPackManager(Dependencies dependencies)
    : store_(std::move(dependencies.store)),
      transport_(std::move(dependencies.transport)),
      engineLoad_(std::move(dependencies.engineLoad)),
      engineUnload_(std::move(dependencies.engineUnload)),
      hotwordsEnabled_(std::move(dependencies.hotwordsEnabled)),
      now_(std::move(dependencies.now)),
      background_(std::move(dependencies.background)) {}

double WordPackManager::wallClock() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void WordPackManager::globalBackground(std::function<void()> work) {
  QThreadPool::globalInstance()->start(std::move(work));
}

std::map<Language, std::vector<WordPackMeta>> WordPackManager::remote() const {
  std::lock_guard guard(remoteLock_);
  return remote_;
}

void WordPackManager::async(std::function<void()> work) {
  // The manager stays alive until its work has run.
  background_([self = shared_from_this(), work = std::move(work)] { work(); });
}

void WordPackManager::refreshList(
    Language language, std::function<void(Result<std::vector<WordPackMeta>, AiError>)> completion) {
  async([this, language, completion = std::move(completion)] { completion(listNow(language)); });
}

// The lock is taken after the request, so readers of remote_ do not wait on the network.
Result<std::vector<WordPackMeta>, AiError> WordPackManager::listNow(Language language) {
  auto listed = transport_->list(language);
  if (listed) {
    std::lock_guard guard(remoteLock_);
    remote_.insert_or_assign(language, listed.value());
  }
  return listed;
}

// A successful but empty listing makes every installed pack retired, whereas a language never
// listed gives an empty set.
std::set<std::string> WordPackManager::retiredIDs(Language language) {
  std::set<std::string> listedIDs;
  {
    std::lock_guard guard(remoteLock_);
    const auto listing = remote_.find(language);
    if (listing == remote_.end()) return {};
    for (const auto& meta : listing->second) listedIDs.insert(meta.id);
  }
  std::set<std::string> retired;
  for (const auto& record : store_->installed(language)) {
    if (!listedIDs.contains(record.id)) retired.insert(record.id);
  }
  return retired;
}

std::set<std::string> WordPackManager::updatableIDs(Language language) {
  std::vector<WordPackMeta> listed;
  {
    std::lock_guard guard(remoteLock_);
    const auto listing = remote_.find(language);
    if (listing == remote_.end()) return {};
    listed = listing->second;
  }
  const auto installed = store_->installed(language);
  std::set<std::string> updatable;
  for (const auto& meta : listed) {
    const auto record = std::ranges::find(installed, meta.id, &WordPackStore::Installed::id);
    if (record == installed.end()) continue;
    // With version 3 installed, a listed version 4 is an update, and so is a listed 3 with another
    // hash. A listed 2 counts only when its hash differs; an empty listed hash leaves the decision
    // to the version.
    if (record->version < meta.version || (!meta.sha256.empty() && meta.sha256 != record->sha256)) {
      updatable.insert(meta.id);
    }
  }
  return updatable;
}

void WordPackManager::download(Language language, WordPackMeta meta,
                               std::function<void(Result<std::int64_t, DownloadError>)> completion) {
  async([this, language, meta = std::move(meta), completion = std::move(completion)] {
    completion(downloadNow(language, meta));
  });
}

Result<std::int64_t, WordPackManager::DownloadError> WordPackManager::downloadNow(Language language,
                                                                                  const WordPackMeta& meta) {
  // A record whose file has gone is dropped by the listing, so such a pack is
  // fetched in full.
  const auto existing = store_->installed(language, meta.id);
  const auto sentTag = existing ? std::optional<std::string>(existing->etag) : std::nullopt;
  auto fetched = transport_->fetch("/api/v1/wordpacks/" + servicePathSegment(meta.id), sentTag);
  if (!fetched) return DownloadError(fetched.takeError());
  auto& reply = fetched.value();
  const std::string etag = reply.etag ? *reply.etag : existing ? existing->etag : std::string();

  if (!reply.data) {  // 304: the stored body is current
    if (!existing) return std::int64_t{0};
    // An enabled pack is handed to the engine again even though no new body arrived.
    if (existing->enabled) {
      if (const auto file = store_->packFile(language, meta.id)) loadFile(language, meta.id, *file);
    }
    return existing->entryCount;
  }
  const std::string& body = *reply.data;
  if (body.empty()) return DownloadError(Failure::emptyBody);
  // Both body checks come before save, so a rejected body leaves the stored pack and the engine as
  // they were. Lowercasing the announced hash makes its letter case irrelevant; a reply without
  // the header skips this comparison.
  if (reply.sha256 && lowercased(*reply.sha256) != WordPackStore::sha256Hex(body)) {
    return DownloadError(Failure::checksum);
  }
  // The reply's version describes the body just received, so it replaces the listed one.
  WordPackMeta stored = meta;
  if (reply.version) stored.version = *reply.version;
  const auto record = store_->save(language, stored, body, etag, now_());
  if (!record) return DownloadError(Failure::storage);
  // Loading is decided by the record that save returns, not by the one read before the request,
  // which another operation may have changed meanwhile.
  if (record->enabled) {
    if (const auto file = store_->packFile(language, meta.id)) loadFile(language, meta.id, *file);
  }
  return record->entryCount;
}

bool WordPackManager::setEnabled(Language language, std::string_view id, bool enabled) {
  // The store goes first: a change it refuses leaves the engine untouched.
  if (!store_->setEnabled(language, id, enabled)) return false;
  if (!enabled) {
    engineUnload_(language, id);
  } else if (const auto file = store_->packFile(language, id)) {
    loadFile(language, id, *file);
  }
  return true;
}

// The overlay is unloaded even when the store then finds no record to delete.
bool WordPackManager::remove(Language language, std::string_view id) {
  engineUnload_(language, id);
  return store_->remove(language, id);
}

// Loads straight into the given engine rather than through engineLoad_, so each result can be
// counted. Three enabled packs of which one cannot be read, plus hotwords the engine takes, give
// 3; a negative loadOverlay result is not counted.
std::int64_t WordPackManager::apply(OverlayEngine& engine, Language language) {
  std::int64_t loaded = 0;
  const auto takeFile = [&](std::string_view id, const std::filesystem::path& file) {
    const auto text = platform::readFile(file);
    if (text && engine.loadOverlay(id, *text) >= 0) ++loaded;
  };
  for (const auto& [id, file] : store_->enabledFiles(language)) takeFile(id, file);
  if (hotwordsEnabled_()) takeFile(WordPackStore::hotwordsID, store_->hotwordsFile(language));
  return loaded;
}

void WordPackManager::refreshHotwords(Language language, bool force, std::function<void(bool)> completion) {
  async([this, language, force, completion = std::move(completion)] {
    const bool stored = refreshHotwordsNow(language, force);
    if (completion) completion(stored);
  });
}

bool WordPackManager::refreshHotwordsNow(Language language, bool force) {
  if (!hotwordsEnabled_()) {
    engineUnload_(language, WordPackStore::hotwordsID);
    return false;
  }
  // With the clock at 100000, a state stamped 80000 is 20000 seconds old and still fresh; one
  // stamped 78400 is exactly 21600 old, so the service is asked again. Without a state, or with
  // force, age does not matter.
  const auto state = store_->hotState(language);
  // A state stamped in the future (a clock set back) counts as fresh until
  // the interval has passed after its stamp.
  if (!force && state && now_() - state->refreshedAt < hotRefreshInterval) return false;
  auto fetched = transport_->fetch("/api/v1/hotwords/" + std::string(languageCode(language)),
                                   state ? std::optional<std::string>(state->etag) : std::nullopt);
  // A failed request changes nothing, so the next trigger asks again.
  if (!fetched) return false;
  const auto& reply = fetched.value();
  // A reply without a tag keeps the stored one, so the next request can still be conditional.
  const std::string etag = reply.etag ? *reply.etag : state ? state->etag : std::string();
  if (!reply.data) {  // 304: the list is current; only the check time moves
    (void)store_->saveHotwords(language, std::nullopt, etag, now_());
    return false;
  }
  // Hotword bodies come without a hash to check; "X-Sha256" and "X-Version"
  // are not used.
  if (!store_->saveHotwords(language, *reply.data, etag, now_())) return false;
  // This has to follow the successful save, since loadFile reads the new list from the stored
  // file.
  loadFile(language, WordPackStore::hotwordsID, store_->hotwordsFile(language));
  return true;
}

void WordPackManager::loadFile(Language language, std::string_view overlayID,
                               const std::filesystem::path& file) {
  if (auto text = platform::readFile(file)) engineLoad_(language, overlayID, std::move(*text));
}

}  // namespace tolv::core
