#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Packs/word_pack_meta.h"
#include "TolvCore/Packs/word_pack_store.h"

namespace tolv::core {
class ImeSettings;
class WordPackManager;
}  // namespace tolv::core

namespace tolv::app {

// The word-pack page of one input language at a time: the packs the service
// offers, the packs installed here merged with them into rows, the hot-words
// switch and state, and the progress and errors of downloads. Every change
// goes through the word-pack manager, which also loads packs into the
// language's engine; this model never talks to the engine.
//
// A fetch of the offered list that ends after the page moved to another
// language is dropped. Tasks are never cancelled: one that outlives the page
// still updates the model, which lives as long as the settings model.
//
// Main thread only. The manager's completions come back on the main queue
// and are dropped once the model is gone. `changed` is emitted after every
// change of the published state.
class WordPackPageModel final : public QObject {
  Q_OBJECT

 public:
  using Installed = core::WordPackStore::Installed;
  using HotState = core::WordPackStore::HotState;

  // One line of the list: a listed pack (with its installed record when
  // installed), or an installed pack the service does not list. Never
  // neither.
  struct Row {
    std::string id;
    std::string name;
    std::string category;
    std::string description;
    std::int64_t entryCount = 0;
    std::optional<core::WordPackMeta> meta;
    std::optional<Installed> local;
    bool operator==(const Row&) const = default;
  };

  struct Environment {
    // Default: the program's manager.
    std::shared_ptr<core::WordPackManager> manager;
    // Default: the shared settings.
    std::shared_ptr<core::ImeSettings> settings;
    // Default: the main queue.
    platform::Scheduler* mainQueue = nullptr;
  };

  // Starts on the input language (Traditional Mongolian for Latin); fetches
  // nothing and writes nothing.
  explicit WordPackPageModel(Environment environment, QObject* parent = nullptr);
  // Over every default.
  WordPackPageModel();
  ~WordPackPageModel() override;

  core::Language language() const { return language_; }
  // Has no effect of its own: the page calls reload() after it.
  void setLanguage(core::Language language);
  // None while no list of the language is at hand.
  const std::optional<std::vector<core::WordPackMeta>>& remote() const { return remote_; }
  // Newest download first.
  const std::vector<Installed>& installed() const { return installed_; }
  const std::optional<HotState>& hot() const { return hot_; }
  bool loading() const { return loading_; }
  const std::optional<std::string>& loadError() const { return loadError_; }
  // The pack whose download or update runs.
  const std::optional<std::string>& busyID() const { return busyID_; }
  const std::optional<std::string>& actionError() const { return actionError_; }
  // Mirrors "hotwords_enabled"; switching writes it and fetches or drops the
  // hot words at once.
  bool hotwordsEnabled() const { return hotwordsEnabled_; }
  void setHotwordsEnabled(bool on);

  // The edition's languages without Latin, in its order.
  static std::vector<core::Language> languages();
  // The listed packs in the service's order, then the installed packs it
  // does not list, in installed order.
  std::vector<Row> rows() const;
  // Installed packs the last listing of this process no longer offers.
  bool retired(std::string_view id) const;
  // Installed packs listed with a higher version or another digest.
  bool updatable(std::string_view id) const;

  // Re-reads the local state and, online, fetches the list and refreshes the
  // hot words in the background.
  void reload();
  // Re-reads the setting, the installed packs and the hot-words state.
  void refreshLocal();
  // Downloads, or updates, the pack of a listing in the background.
  void download(const core::WordPackMeta& meta);
  void setEnabled(std::string_view id, bool enabled);
  void remove(const Installed& pack);

 Q_SIGNALS:
  void changed();

 private:
  // Runs `step` on the main queue while the model lives.
  std::function<void(std::function<void(WordPackPageModel&)>)> toMain();
  void published() { Q_EMIT changed(); }
  template <class T>
  void publish(T& field, T value) {
    field = std::move(value);
    published();
  }

  std::shared_ptr<core::WordPackManager> manager_;
  std::shared_ptr<core::ImeSettings> settings_;
  platform::Scheduler& mainQueue_;

  core::Language language_;
  std::optional<std::vector<core::WordPackMeta>> remote_;
  std::vector<Installed> installed_;
  std::optional<HotState> hot_;
  bool loading_ = false;
  std::optional<std::string> loadError_;
  std::optional<std::string> busyID_;
  std::optional<std::string> actionError_;
  bool hotwordsEnabled_ = true;
  // Set while refreshLocal copies the setting, so the copy neither writes it
  // back nor refreshes the hot words.
  bool loadingSettings_ = false;
  // Held weakly by tasks; reset when the model goes.
  std::shared_ptr<WordPackPageModel*> life_ = std::make_shared<WordPackPageModel*>(this);
};

}  // namespace tolv::app
