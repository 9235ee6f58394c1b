#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "TolvCore/Base/language.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Packs/word_pack_meta.h"
#include "TolvCore/Packs/word_pack_store.h"
#include "TolvCore/Packs/word_pack_transport.h"
#include "TolvCore/Service/ai_error.h"

namespace tolv::core {

class OverlayEngine;

// The word-pack and hotword workflows of every language: lists what the
// service offers, downloads and verifies packs into the store, switches them
// on and off, removes them, keeps each language's hotword list fresh, and
// loads every change into the language's engine as an overlay (or unloads
// it). Word packs and hotwords only add to an engine's dictionary; a language
// works without them.
//
// The asynchronous operations run on the background executor and may
// overlap; their completions are called there.
class WordPackManager : public std::enable_shared_from_this<WordPackManager> {
 public:
  // Why a download stored nothing, besides the service's own errors.
  enum class Failure {
    emptyBody,  // the service answered with an empty body
    checksum,   // the body's SHA-256 is not the one the service announced
    storage,    // the body could not be written to the store
  };
  using DownloadError = std::variant<AiError, Failure>;

  // Hands overlay text to the language's engine if it is open; does not wait.
  using EngineLoad = std::function<void(Language, std::string_view overlayID, std::string text)>;
  // Removes an overlay from the language's engine if it is open; does not wait.
  using EngineUnload = std::function<void(Language, std::string_view overlayID)>;
  using HotwordsEnabled = std::function<bool()>;
  // Seconds since 1970-01-01 UTC.
  using Clock = std::function<double()>;
  using Background = std::function<void(std::function<void()> work)>;

  // The least age of the hotword state at which an unforced refresh asks the
  // service again: 6 hours.
  static constexpr double hotRefreshInterval = 21600;

  struct Dependencies {
    std::shared_ptr<WordPackStore> store;
    std::shared_ptr<WordPackTransport> transport;
    EngineLoad engineLoad;
    EngineUnload engineUnload;
    HotwordsEnabled hotwordsEnabled;
    Clock now = wallClock;
    Background background = globalBackground;
  };

  static std::shared_ptr<WordPackManager> make(Dependencies dependencies);
  // The manager of the program, made on first use: the store over the packs
  // folder, the service client's transport, the "hotwords_enabled" setting
  // read at every use, the wall clock, Qt's global thread pool, and the
  // engine registry's resident engines for loads and unloads. Defined with
  // the registry.
  static std::shared_ptr<WordPackManager> shared();

  static double wallClock();
  static void globalBackground(std::function<void()> work);

  WordPackStore& store() { return *store_; }
  // The last successful listing of each language since the start.
  std::map<Language, std::vector<WordPackMeta>> remote() const;

  // Asks the service for the language's packs; a success replaces the
  // language's listing in `remote`, a failure leaves it.
  void refreshList(Language language,
                   std::function<void(Result<std::vector<WordPackMeta>, AiError>)> completion);
  // Installed packs the last listing no longer offers; empty before a listing.
  std::set<std::string> retiredIDs(Language language);
  // Installed packs listed with a higher version or another non-empty hash;
  // empty before a listing.
  std::set<std::string> updatableIDs(Language language);
  // Downloads `meta`'s pack (sending the stored entity tag), verifies and
  // stores it and loads it when enabled. Completes with its entry count. A
  // failure changes nothing on disk or in the engine.
  void download(Language language, WordPackMeta meta,
                std::function<void(Result<std::int64_t, DownloadError>)> completion);
  // Loads or unloads the pack with the store's change; false for an id
  // without a record or a change that was not written.
  bool setEnabled(Language language, std::string_view id, bool enabled);
  // Unloads the pack, then deletes it; true when a record was removed.
  bool remove(Language language, std::string_view id);
  // Loads the enabled packs (newest download first), then the hotwords when
  // switched on, into a freshly opened engine, waiting for each. Returns how
  // many the engine took.
  std::int64_t apply(OverlayEngine& engine, Language language);
  // Refreshes the language's hotwords: switched off, unloads them; unforced,
  // asks the service only when the last check is hotRefreshInterval old.
  // Completes with whether new hotwords were stored; never fails.
  void refreshHotwords(Language language, bool force, std::function<void(bool)> completion = {});

 private:
  explicit WordPackManager(Dependencies dependencies);

  Result<std::vector<WordPackMeta>, AiError> listNow(Language language);
  Result<std::int64_t, DownloadError> downloadNow(Language language, const WordPackMeta& meta);
  bool refreshHotwordsNow(Language language, bool force);
  // Reads `file` and hands it to the engine; a failed read loads nothing.
  void loadFile(Language language, std::string_view overlayID, const std::filesystem::path& file);
  void async(std::function<void()> work);

  std::shared_ptr<WordPackStore> store_;
  std::shared_ptr<WordPackTransport> transport_;
  EngineLoad engineLoad_;
  EngineUnload engineUnload_;
  HotwordsEnabled hotwordsEnabled_;
  Clock now_;
  Background background_;
  mutable std::mutex remoteLock_;
  std::map<Language, std::vector<WordPackMeta>> remote_;
};

}  // namespace tolv::core
