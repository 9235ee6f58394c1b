/*
 * Holds the state behind the word-pack page and signals its changes. Local state is always read
 * back from the manager's store by refreshLocal(), never edited in place, and reload() adds the
 * offered list. Work that ends later returns through toMain() as a step on the main queue. Some
 * fields are assigned directly just before a publish() of another field, so that one signal
 * announces both; keep that order.
 */
#include "TolvType/Settings/WordPacks/word_pack_page_model.h"

#include <set>
#include <utility>

#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/tolv_edition.h"
#include "TolvCore/Packs/word_pack_manager.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::app {
namespace {

using core::L10n;
using Key = core::SettingsKey;
using Manager = core::WordPackManager;

// A service error brings its own message, while a local failure is given a text here. The storage
// case leaves the switch for the last return.
std::string describe(const Manager::DownloadError& error) {
  if (const auto* service = std::get_if<core::AiError>(&error)) return service->message;
  switch (std::get<Manager::Failure>(error)) {
    case Manager::Failure::checksum:
      return L10n::t("wordpack.checksumFailed");
    case Manager::Failure::emptyBody:
      return L10n::t("wordpack.emptyBody");
    case Manager::Failure::storage:
      break;
  }
  return "词库无法写入磁盘";
}

core::Language startLanguage(const core::ImeSettings& settings) {
  const auto language = settings.inputLanguage();
  // languages() leaves Latin out, so the page must not start on it.
  return language == core::Language::latin ? core::Language::mvf : language;
}

}  // namespace

WordPackPageModel::WordPackPageModel(Environment environment, QObject* parent)
    : QObject(parent),
      manager_(environment.manager ? std::move(environment.manager) : Manager::shared()),
      settings_(environment.settings ? std::move(environment.settings) : core::ImeSettings::shared()),
      mainQueue_(environment.mainQueue != nullptr ? *environment.mainQueue : platform::QtScheduler::main()),
      language_(startLanguage(*settings_)),
      hotwordsEnabled_(settings_->get(Key::hotwordsEnabled)) {}

WordPackPageModel::WordPackPageModel() : WordPackPageModel(Environment()) {}

WordPackPageModel::~WordPackPageModel() = default;

// The lists and the hot-words state still belong to the previous language until reload() runs.
void WordPackPageModel::setLanguage(core::Language language) { publish(language_, language); }

std::vector<core::Language> WordPackPageModel::languages() {
  std::vector<core::Language> offered;
  for (const auto language : core::TolvEdition::current().languages()) {
    if (language != core::Language::latin) offered.push_back(language);
  }
  return offered;
}

std::vector<WordPackPageModel::Row> WordPackPageModel::rows() const {
  std::vector<Row> rows;
  std::set<std::string, std::less<>> listed;
  const auto installedWith = [this](std::string_view id) -> std::optional<Installed> {
    for (const auto& pack : installed_) {
      if (pack.id == id) return pack;
    }
    return std::nullopt;
  };
  // With A and B listed and B and C installed, the rows are A without a local record, B with both,
  // and C without a listing. With no list at hand, only installed packs appear.
  for (const auto& meta : remote_.value_or(std::vector<core::WordPackMeta>{})) {
    rows.push_back(
        {meta.id, meta.name, meta.category, meta.description, meta.entryCount, meta, installedWith(meta.id)});
    listed.insert(meta.id);
  }
  for (const auto& pack : installed_) {
    if (listed.contains(pack.id)) continue;
    rows.push_back(
        {pack.id, pack.name, pack.category, pack.description, pack.entryCount, std::nullopt, pack});
  }
  return rows;
}

bool WordPackPageModel::retired(std::string_view id) const {
  return manager_->retiredIDs(language_).contains(std::string(id));
}

bool WordPackPageModel::updatable(std::string_view id) const {
  return manager_->updatableIDs(language_).contains(std::string(id));
}

std::function<void(std::function<void(WordPackPageModel&)>)> WordPackPageModel::toMain() {
  // The returned function can outlive the model, so it captures the queue and a weak pointer but
  // not `this`.
  return [life = std::weak_ptr<WordPackPageModel*>(life_), queue = &mainQueue_](auto step) {
    queue->post([life, step = std::move(step)] {
      // Locked when the step runs, not when it is posted, so a model destroyed in between is
      // noticed.
      if (const auto model = life.lock()) step(**model);
    });
  };
}

void WordPackPageModel::refreshLocal() {
  loadingSettings_ = true;
  setHotwordsEnabled(settings_->get(Key::hotwordsEnabled));
  loadingSettings_ = false;
  publish(installed_, manager_->store().installed(language_));
  publish(hot_, manager_->store().hotState(language_));
}

void WordPackPageModel::reload() {
  refreshLocal();
  const auto language = language_;
  const auto lists = manager_->remote();
  const auto known = lists.find(language);
  // Shows the list the manager already has before any fetch. A language without one clears the
  // field, so the previous language's packs do not linger.
  publish(remote_, known != lists.end() ? std::optional(known->second) : std::nullopt);
  if (settings_->get(Key::offlineMode)) return;
  // Announced by the publish() on the next line, together with the cleared error.
  loading_ = true;
  publish(loadError_, std::optional<std::string>());
  manager_->refreshList(language, [manager = manager_, language, toMain = toMain()](auto result) {
    toMain([manager, language, toMain, result = std::move(result)](WordPackPageModel& self) {
      if (self.language_ == language) {
        if (result) {
          self.remote_ = *result;
        } else {
          // A failed fetch leaves remote_ alone, so a list already shown stays beside the error.
          self.loadError_ = result.error().message;
        }
      }
      self.publish(self.loading_, false);
      // Uses the language the fetch began with, even if the page has moved on; the refreshLocal()
      // that follows reads the one shown by then.
      manager->refreshHotwords(language, false, [toMain](bool) {
        toMain([](WordPackPageModel& model) { model.refreshLocal(); });
      });
    });
  });
}

void WordPackPageModel::download(const core::WordPackMeta& meta) {
  busyID_ = meta.id;
  publish(actionError_, std::optional<std::string>());
  manager_->download(language_, meta, [toMain = toMain()](auto result) {
    toMain([result = std::move(result)](WordPackPageModel& self) {
      // Set before busyID_ is cleared, so a listener that sees the download end also finds its
      // error.
      if (!result) self.actionError_ = describe(result.error());
      self.publish(self.busyID_, std::optional<std::string>());
      self.refreshLocal();
    });
  });
}

void WordPackPageModel::setEnabled(std::string_view id, bool enabled) {
  manager_->setEnabled(language_, id, enabled);
  refreshLocal();
}

void WordPackPageModel::remove(const Installed& pack) {
  manager_->remove(language_, pack.id);
  // Replaces installed_, so a `pack` that refers into installed() must not be used after this.
  refreshLocal();
}

void WordPackPageModel::setHotwordsEnabled(bool on) {
  // Comes before the early return, so a value copied by refreshLocal() still reaches the page.
  publish(hotwordsEnabled_, on);
  if (loadingSettings_) return;
  settings_->set(Key::hotwordsEnabled, on);
  // The completion's flag is ignored; the state is read again either way.
  manager_->refreshHotwords(language_, true, [toMain = toMain()](bool) {
    toMain([](WordPackPageModel& self) { self.refreshLocal(); });
  });
}

}  // namespace tolv::app
