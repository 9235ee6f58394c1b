#include "TolvType/Settings/Pages/word_pack_page.h"

#include <utility>
#include <vector>

#include <QShowEvent>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/language.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_spinner.h"
#include "TolvType/Kit/we_switch.h"
#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;
using Row = WordPackPageModel::Row;

const QColor kFailure(255, 59, 48);

std::string entryCount(std::int64_t count) {
  return core::L10n::t("wordpack.entryCount", std::to_string(count));
}

WeButton* button(std::string_view titleKey, QObject* context, std::function<void()> action) {
  auto* made = new WeButton(localized(titleKey), WeButtonStyle{.compact = true});
  QObject::connect(made, &WeButton::clicked, context, std::move(action));
  return made;
}

}  // namespace

std::string WordPackPage::rowTitle(const Row& row, bool retired, bool updatable) {
  if (retired) return row.name + "  \u00b7  " + core::L10n::t("wordpack.retired");
  if (updatable) return row.name + "  \u00b7  " + core::L10n::t("wordpack.hasUpdate");
  return row.name;
}

std::string WordPackPage::rowCaption(const Row& row) {
  return (row.category.empty() ? std::string() : row.category + " \u00b7 ") + entryCount(row.entryCount);
}

WordPackPage::WordPackPage(WordPackPageModel& packs, SettingsModel& model, QWidget* parent)
    : QWidget(parent), packs_(packs), model_(model) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
  const auto follow = [this] {
    if (shape() != built_) rebuild();
  };
  connect(&packs, &WordPackPageModel::changed, this, follow);
  connect(&model, &SettingsModel::changed, this, follow);
}

void WordPackPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) packs_.reload();
}

// Everything the page shows, so that it is built again only when something
// shown changed.
std::string WordPackPage::shape() const {
  std::string shape = std::string(core::languageCode(packs_.language())) +
                      (model_.setting(Key::offlineMode) ? "O" : "o") + (packs_.loading() ? "L" : "l") +
                      (packs_.hotwordsEnabled() ? "H" : "h") +
                      (packs_.hot() ? std::to_string(packs_.hot()->entryCount) : "-") + '\x1e' +
                      packs_.loadError().value_or("-") + '\x1e' + packs_.busyID().value_or("-") + '\x1e' +
                      packs_.actionError().value_or("-");
  for (const Row& row : packs_.rows()) {
    shape += '\x1e' + row.id + '\x1f' + row.name + '\x1f' + row.category + '\x1f' +
             std::to_string(row.entryCount) + (row.meta ? "M" : "m") +
             (row.local ? (row.local->enabled ? "E" : "D") : "-") + (packs_.retired(row.id) ? "R" : "r") +
             (packs_.updatable(row.id) ? "U" : "u");
  }
  return shape;
}

void WordPackPage::rebuild() {
  built_ = shape();
  if (content_) {
    layout()->removeWidget(content_);
    content_->hide();
    content_->deleteLater();
  }
  auto* page = new WePage(localized("nav.wordPacks"));
  content_ = page;
  layout()->addWidget(page);

  const bool offline = model_.setting(Key::offlineMode);
  if (offline) {
    page->add(
        cardOf({new WeRow(localized("sync.offline.on"),
                          {.icon = KitSymbol("wifi.slash"), .caption = localized("wordpack.offlineHint")})}));
  }
  const auto languages = WordPackPageModel::languages();
  if (languages.size() >= 2) {
    std::vector<std::pair<core::Language, QString>> options;
    for (const auto language : languages)
      options.emplace_back(language, QString::fromStdString(core::displayName(language)));
    const QString title = localized("wordpack.language");
    page->add(cardOf({new WeRow(
        title, {},
        new WeDropdown<core::Language>(title, std::move(options),
                                       WeBinding<core::Language>([this] { return packs_.language(); },
                                                                 [this](const core::Language& language) {
                                                                   packs_.setLanguage(language);
                                                                   packs_.reload();
                                                                 })))}));
  }
  const QString hotTitle = localized("wordpack.hot.title");
  WeRow::Options hotOptions{.icon = KitSymbol("flame")};
  if (packs_.hotwordsEnabled() && packs_.hot())
    hotOptions.caption = QString::fromStdString(entryCount(packs_.hot()->entryCount));
  page->add(cardOf({new WeRow(
      hotTitle, hotOptions,
      new WeSwitch(hotTitle, WeBinding<bool>([this] { return packs_.hotwordsEnabled(); },
                                             [this](const bool& on) { packs_.setHotwordsEnabled(on); })))}));
  page->add(listCard());
  endPage(*page);
}

QWidget* WordPackPage::listCard() {
  const bool offline = model_.setting(Key::offlineMode);
  std::vector<QWidget*> header;
  if (packs_.loading())
    header.push_back(new WeSpinner(14, resolved(kitPalette().accent, *this), localized("common.loading")));
  if (!offline) {
    auto* refresh = button("wordpack.refresh", this, [this] { packs_.reload(); });
    refresh->setEnabled(!packs_.loading());
    header.push_back(refresh);
  }
  std::vector<QWidget*> rows{new WeRow(localized("wordpack.list.group"), {}, hStack(header, 8))};
  const auto listed = packs_.rows();
  if (packs_.loading() && listed.empty()) {
    rows.push_back(new WeRow(localized("wordpack.loading")));
  } else if (packs_.loadError() && listed.empty()) {
    rows.push_back(new WeRow(localized("wordpack.loadFailed", *packs_.loadError()), {},
                             button("wordpack.retry", this, [this] { packs_.reload(); })));
  } else if (!listed.empty()) {
    for (const Row& row : listed) rows.push_back(packRow(row));
  } else {
    rows.push_back(new WeRow(localized(offline ? "wordpack.offlineHint" : "wordpack.empty")));
  }
  auto* card = cardOf(rows);
  if (packs_.actionError()) {
    auto* error = alertText(QString::fromStdString(*packs_.actionError()), kitSystemFont(12), kFailure);
    error->setContentsMargins(14, 6, 14, 6);
    card->add(error);
  }
  return card;
}

QWidget* WordPackPage::packRow(const Row& row) {
  const bool retired = packs_.retired(row.id);
  const bool updatable = packs_.updatable(row.id);
  const bool busy = packs_.busyID() == row.id;
  std::vector<QWidget*> trailing;
  if (!row.local && row.meta) {
    auto* download = new WeButton(busy ? QStringLiteral("\u2026") : localized("wordpack.download"),
                                  WePrimaryButtonStyle{});
    download->setEnabled(!packs_.busyID());
    connect(download, &WeButton::clicked, this, [this, meta = *row.meta] { packs_.download(meta); });
    trailing.push_back(download);
  } else if (row.local) {
    if (updatable && !retired && row.meta) {
      auto* update = new WeButton(busy ? QStringLiteral("\u2026") : localized("wordpack.update"),
                                  WeButtonStyle{.compact = true});
      update->setEnabled(!packs_.busyID());
      connect(update, &WeButton::clicked, this, [this, meta = *row.meta] { packs_.download(meta); });
      trailing.push_back(update);
    }
    trailing.push_back(button("wordpack.remove", this, [this, local = *row.local] {
      const bool confirmed = model_.confirm({.title = core::L10n::t("wordpack.remove.title"),
                                             .message = core::L10n::t("wordpack.remove.text", local.name),
                                             .confirm = core::L10n::t("wordpack.remove"),
                                             .cancel = core::L10n::t("common.cancel"),
                                             .intent = ConfirmationIntent::destructive,
                                             .field = std::nullopt});
      if (confirmed) packs_.remove(local);
    }));
    const bool enabled = row.local->enabled;
    trailing.push_back(new WeSwitch(
        QString::fromStdString(row.name),
        WeBinding<bool>([enabled] { return enabled; },
                        [this, id = row.local->id](const bool& on) { packs_.setEnabled(id, on); })));
  }
  return new WeRow(QString::fromStdString(rowTitle(row, retired, updatable)),
                   {.caption = QString::fromStdString(rowCaption(row))},
                   trailing.empty() ? nullptr : hStack(trailing, 8));
}

}  // namespace tolv::app
