#include "TolvType/Updater/update_prompt_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_progress_bar.h"
#include "TolvType/Kit/we_scroll_chrome.h"
#include "TolvType/Kit/we_spinner.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Updater/update_prompt_model.h"

namespace tolv::app {
namespace {

using Model = UpdatePromptModel;

QString text(std::string_view key) { return QString::fromStdString(core::L10n::t(key)); }
QString text(std::string_view key, const std::string& version) {
  return QString::fromStdString(core::L10n::t(key, version));
}

constexpr qreal kSpinnerSize = 18;
constexpr qreal kNotesHeight = 120;
// The view's width less its padding.
constexpr int kNotesWidth = 380;

// Every overload returns the headline it added.
struct Builder {
  QVBoxLayout& column;
  QWidget& owner;

  WeText* line(const QString& content, qreal size, QFont::Weight weight) {
    auto* label = new WeText(content, kitSystemFont(size, weight), &ZaRI::ShellPalette::textPrimary, &owner);
    label->setWraps(true);
    column.addWidget(label);
    return label;
  }
  void spinnerRow(const QString& content, const QString& spinnerLabel) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new WeSpinner(kSpinnerSize, resolved(kitPalette().accent, owner), spinnerLabel, &owner));
    row->addWidget(new WeText(content, kitSystemFont(14), &ZaRI::ShellPalette::textPrimary, &owner), 1);
    column.addLayout(row);
  }
  void notes(const QString& content) {
    auto* label = new WeText(content, kitSystemFont(13), &ZaRI::ShellPalette::textSecondary);
    label->setWraps(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    auto* area = new QScrollArea(&owner);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(label);
    area->viewport()->setAutoFillBackground(false);
    label->setAutoFillBackground(false);
    weScrollChrome(label);
    const int wanted = std::min(static_cast<int>(kNotesHeight), label->heightForWidth(kNotesWidth) + 2);
    area->setMaximumHeight(static_cast<int>(kNotesHeight));
    area->setMinimumHeight(std::max(0, wanted));
    column.addWidget(area);
  }
};

}  // namespace

UpdatePromptView::UpdatePromptView(UpdatePromptModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setFixedSize(kSize);
  model_.phaseChanged = [this] { rebuild(); };
  rebuild();
}

UpdatePromptView::~UpdatePromptView() { model_.phaseChanged = nullptr; }

void UpdatePromptView::rebuild() {
  // Later: a button of the old phase may be the one whose click led here.
  for (auto* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    child->hide();
    child->setParent(nullptr);
    child->deleteLater();
  }
  delete layout();
  headline_.clear();
  notes_.clear();
  primary_ = secondary_ = nullptr;
  progress_ = nullptr;
  progressValue_ = progressTotal_ = 0;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);
  column->setAlignment(Qt::AlignTop | Qt::AlignLeading);
  Builder build{*column, *this};
  std::optional<QString> primaryLabel;
  std::optional<QString> secondaryLabel;
  bool buttons = true;
  const auto progressBar = [&](std::int64_t value, std::int64_t total) {
    progressValue_ = value;
    progressTotal_ = total;
    progress_ = new WeProgressBar(value, total, text("update.install", model_.version), this);
    column->addWidget(progress_);
  };

  const auto& phase = model_.phase();
  if (std::holds_alternative<Model::Checking>(phase)) {
    headline_ = text("about.update.checking");
    build.spinnerRow(headline_, {});
    secondaryLabel = text("common.cancel");
  } else if (const auto* found = std::get_if<Model::Found>(&phase)) {
    headline_ = text("about.update.available", found->version);
    build.line(headline_, 16, QFont::DemiBold);
    notes_ = QString::fromStdString(found->notes);
    if (!notes_.isEmpty()) build.notes(notes_);
    secondaryLabel = text("update.later");
    primaryLabel = text("update.install", found->version);
  } else if (const auto* upToDate = std::get_if<Model::UpToDate>(&phase)) {
    headline_ = text("about.update.upToDate", upToDate->version);
    build.line(headline_, 14, QFont::Normal);
    primaryLabel = text("common.ok");
  } else if (const auto* downloading = std::get_if<Model::Downloading>(&phase)) {
    headline_ = text("about.update.available", model_.version);
    build.line(headline_, 16, QFont::DemiBold);
    // Whole KiB: a size under 1 KiB, or none, leaves the bar indeterminate.
    progressBar(static_cast<std::int64_t>(std::min(downloading->received, downloading->expected) / 1024),
                static_cast<std::int64_t>(downloading->expected / 1024));
    secondaryLabel = text("common.cancel");
  } else if (const auto* extracting = std::get_if<Model::Extracting>(&phase)) {
    headline_ = text("about.update.available", model_.version);
    build.line(headline_, 16, QFont::DemiBold);
    progressBar(static_cast<std::int64_t>(std::trunc(extracting->progress * 1000)), 1000);
    buttons = false;
  } else if (std::holds_alternative<Model::Installing>(phase)) {
    headline_ = text("update.install", model_.version);
    build.spinnerRow(headline_, text("common.loading"));
    buttons = false;
  } else {
    headline_ = text("update.failed");
    build.line(headline_, 14, QFont::Normal);
    primaryLabel = text("common.ok");
  }

  column->addStretch(1);
  if (!buttons) return;
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->addStretch(1);
  if (secondaryLabel) {
    secondary_ = new WeButton(*secondaryLabel, WeButtonStyle{}, this);
    connect(secondary_, &WeButton::clicked, this, [this] { model_.secondary(); });
    row->addWidget(secondary_);
  }
  if (primaryLabel) {
    primary_ = new WeButton(*primaryLabel, WePrimaryButtonStyle{}, this);
    primary_->setShortcut(QKeySequence(Qt::Key_Return));
    connect(primary_, &WeButton::clicked, this, [this] { model_.primary(); });
    row->addWidget(primary_);
  }
  column->addLayout(row);
}

}  // namespace tolv::app
