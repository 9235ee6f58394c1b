/*
 * Lays out the appearance settings as a column of cards and ties each control to the
 * SettingsModel. Clicking a theme, backdrop or skin card only writes the setting; the mark moves
 * when the model's `changed` signal reaches follow(), which compares every card with the stored
 * value. Sliders, dropdowns and switches work through bindings instead. follow() also queues
 * showPreview() for the next event loop turn, and that applies a new preview only if one of the
 * values gathered by preview() differs. The card builders fill the members follow() uses, so they
 * must run before it.
 */
#include "TolvType/Settings/Pages/appearance_page.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Base/ui_language.h"
#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Settings/settings_enumerations.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_divider.h"
#include "TolvType/Kit/we_group_label.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_segmented.h"
#include "TolvType/Kit/we_slider.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_tryout_card.h"
#include "TolvType/Settings/Pages/appearance_adaptive_grid.h"
#include "TolvType/Settings/Pages/appearance_backdrop_card.h"
#include "TolvType/Settings/Pages/appearance_skin_chip.h"
#include "TolvType/Settings/Pages/appearance_theme_card.h"
#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;

constexpr int kSliderWidth = 180;
// The key volume slider moves in steps of this many per cent.
constexpr std::int64_t kVolumeStep = 5;

// `content` with room around it.
QWidget* padded(QLayout* content, int horizontal, int top, int bottom) {
  auto* box = new QWidget;
  // The box takes over the layout here, and widgets added to the layout earlier become children of
  // the box, which then owns them.
  box->setLayout(content);
  content->setContentsMargins(horizontal, top, horizontal, bottom);
  return box;
}

// A number beside a slider: small, secondary, unseen by assistive
// technologies (the slider speaks its value).
WeText* valueLabel() {
  auto* label = new WeText({}, ZaRI::uiFont(11, QFont::Normal), &ZaRI::ShellPalette::textSecondary);
  label->setAccessibleHidden(true);
  return label;
}

// A binding to a model property that is not a plain setting.
template <class T>
WeBinding<T> propertyBinding(SettingsModel& model, std::function<T()> get,
                             std::function<void(const T&)> set) {
  // The callbacks refer to the model, which therefore has to outlive the binding. An observer runs
  // on every `changed`, whichever property moved, and is disconnected when its context object is
  // destroyed.
  return WeBinding<T>(std::move(get), std::move(set),
                      [&model](QObject* context, std::function<void()> onChange) {
                        QObject::connect(&model, &SettingsModel::changed, context, std::move(onChange));
                      });
}

// Options labelled by the text of "<prefix><raw value>".
template <class E>
std::vector<std::pair<E, QString>> rawValueOptions(std::string_view prefix) {
  std::vector<std::pair<E, QString>> options;
  // The options keep the order of allCases(). With the prefix "appearance." a raw value x is
  // looked up as "appearance.x", so a new enumerator needs a text under that key.
  for (const E value : core::allCases<E>())
    options.emplace_back(value, localized(std::string(prefix) + std::string(core::rawValue(value))));
  return options;
}

// The wash of the theme's accent behind the live preview, cut to the
// card's top corners.
class PreviewArea final : public QWidget {
 public:
  explicit PreviewArea(QWidget* preview) {
    setMinimumHeight(170);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 24, 0, 24);
    layout->addWidget(preview);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Resolved in every paint, so a repaint after a theme change picks up the new accent.
    const QColor accent = resolved(kitPalette().accent, *this);
    const QRectF area(rect());
    // The wash runs diagonally from the leading top corner to the opposite bottom one, and is
    // strongest at its start, so it is flipped for right-to-left layouts.
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    QLinearGradient wash(mirrored ? area.topRight() : area.topLeft(),
                         mirrored ? area.bottomLeft() : area.bottomRight());
    wash.setColorAt(0, withOpacity(accent, 0.14));
    wash.setColorAt(1, withOpacity(accent, 0.05));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip path reaches 20 points below the widget to leave the bottom edge square. At the
    // minimum height of 170 the path ends at 190, so its rounded lower corners fall outside the
    // visible area.
    painter.setClipPath(continuousRoundedRect(area.adjusted(0, 0, 0, 20), 10));
    painter.fillRect(area, wash);
  }
};

}  // namespace

AppearancePage::AppearancePage(SettingsModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  page_ = new WePage(localized("tab.appearance"));
  layout->addWidget(page_);

  page_->add(new WeGroupLabel(localized("apptheme.title")));
  page_->add(themeCard());
  page_->add(new WeGroupLabel(localized("appearance.backdrop")));
  page_->add(backdropCard());
  page_->add(new WeGroupLabel(localized("skin")));
  page_->add(skinCard());
  const QString size = localized("candidate.size");
  // The text size is read and written through the model's own accessors instead of a settings key,
  // so it needs a property binding.
  const auto fontSize = propertyBinding<std::int64_t>(
      model, [&model] { return model.candidateFontSize(); },
      [&model](const std::int64_t& points) { model.setCandidateFontSize(points); });
  page_->add(cardOf({new WeRow(size, {}, slider(fontSize, 12, 32, size))}));
  page_->add(candidateCards());
  page_->add(cardOf({switchRow(model, "statusbar.title", Key::statusBar)}));
  const QString language = localized("ui.language");
  std::vector<std::pair<core::UiLanguage, QString>> languages;
  for (const core::UiLanguage choice : core::UiLanguage::choices())
    languages.emplace_back(choice, QString::fromStdString(choice.displayName()));
  page_->add(cardOf(
      {new WeRow(language, {},
                 new WeDropdown<core::UiLanguage>(
                     language, std::move(languages),
                     propertyBinding<core::UiLanguage>(
                         model, [&model] { return model.uiLanguage(); },
                         [&model](const core::UiLanguage& choice) { model.setUiLanguage(choice); })))}));
  page_->add(keySoundCard());
  page_->add(new WeTryoutCard);

  // The first preview is drawn directly, because follow() would only queue it and shownPreview()
  // dereferences an optional that must be filled by the time the constructor returns. It also
  // needs livePreview_, which skinCard() creates.
  showPreview();
  follow();
  connect(&model, &SettingsModel::changed, this, [this] { follow(); });
}

QWidget* AppearancePage::themeCard() {
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  for (const auto theme : core::allCases<core::AppTheme>()) {
    // Cards start out unselected; the constructor's call to follow() marks the current one.
    auto* card = new AppThemeCard(theme, false, [this, theme] { model_.setSetting(Key::appTheme, theme); });
    themeCards_.push_back(card);
    row->addWidget(card, 1, Qt::AlignVCenter);
  }
  return cardOf({padded(row, 16, 14, 14)});
}

QWidget* AppearancePage::backdropCard() {
  QStringList labels;
  for (const auto backdrop : core::allCases<core::Backdrop>())
    labels.push_back(localized(core::l10nKey(backdrop)));
  // One width is measured over all the labels and used for both the grid's columns and the cards,
  // so the two must stay equal. It is rounded up so that the conversion to int does not cut off
  // part of a point.
  const int width = static_cast<int>(std::ceil(BackdropCard::cardWidth(labels)));
  auto* grid = new AdaptiveGridLayout(width, 10);
  for (const auto backdrop : core::allCases<core::Backdrop>()) {
    auto* card =
        new BackdropCard(backdrop, false, [this, backdrop] { model_.setSetting(Key::backdrop, backdrop); });
    card->setFixedWidth(width);
    backdropCards_.push_back(card);
    grid->addWidget(card);
  }
  return cardOf({padded(grid, 16, 14, 14)});
}

QWidget* AppearancePage::skinCard() {
  livePreview_ = CandidatePreviews::process().makeLive();
  auto* flat = new QGridLayout;
  flat->setSpacing(10);
  constexpr int kColumns = 5;
  // Equal stretch on all five columns shares the width evenly, even where the last row is only
  // partly filled.
  for (int column = 0; column < kColumns; ++column) flat->setColumnStretch(column, 1);
  auto* bubbles = new QHBoxLayout;
  bubbles->setSpacing(12);
  for (const auto skin : core::allCases<core::CandidateSkin>()) {
    // A skin with a bubble goes to the separate row of prominent chips, and any other to the grid,
    // so each skin ends up in exactly one of the two lists.
    const bool prominent = core::bubble(skin).has_value();
    auto* chip = new SkinChip(skin, localized(core::l10nKey(skin)), false, prominent,
                              [this, skin] { model_.setSetting(Key::skin, skin); });
    if (prominent) {
      bubbleChips_.push_back(chip);
      bubbles->addWidget(chip, 1, Qt::AlignVCenter);
    } else {
      // Taken before the chip is appended, so it is the chip's own position among the flat skins.
      // Index 6, the seventh, lands in row 6 / 5 = 1 and column 6 % 5 = 1.
      const int index = static_cast<int>(skinChips_.size());
      skinChips_.push_back(chip);
      flat->addWidget(chip, index / kColumns, index % kColumns);
    }
  }
  const QString mode = localized("appearance.mode");
  auto* card = new WeCard;
  card->add(new PreviewArea(livePreview_));
  card->add(new WeDivider);
  card->add(padded(flat, 16, 12, 12));
  // No room on top: the 12 points under the grid already separate the two groups.
  card->add(padded(bubbles, 16, 0, 16));
  card->add(new WeDivider);
  card->add(new WeRow(
      mode, {},
      new WeDropdown<core::AppearanceMode>(mode, rawValueOptions<core::AppearanceMode>("appearance."),
                                           model_.binding(Key::appearance))));
  return card;
}

QWidget* AppearancePage::candidateCards() {
  const QString layout = localized("candidate.layout");
  std::vector<std::pair<core::CandidateLayout, QString>> layouts;
  for (const auto choice : core::allCases<core::CandidateLayout>())
    layouts.emplace_back(choice, localized(core::l10nKey(choice)));
  const QString radius = localized("panel.cornerRadius");
  const QString padding = localized("panel.padding");
  const QString place = localized("candidate.place");
  return cardOf({
      new WeRow(place, {.tip = localized("candidate.place.caption")},
                new WeDropdown<core::CandidateWindow>(
                    place, rawValueOptions<core::CandidateWindow>("candidate.place."),
                    model_.binding(Key::candidateWindow))),
      new WeRow(layout, {.tip = localized("candidate.layout.caption")},
                new WeInlineSegmented<core::CandidateLayout>(std::move(layouts),
                                                             model_.binding(Key::candidateLayout))),
      switchRow(model_, "appearance.correctionMark", Key::correctionMark),
      new WeRow(radius, {}, slider(model_.binding(Key::panelCornerRadius), 0, 16, radius)),
      new WeRow(padding, {}, slider(model_.binding(Key::panelPadding), 4, 20, padding)),
  });
}

QWidget* AppearancePage::keySoundCard() {
  const QString volume = localized("appearance.keyVolume");
  SettingsModel& model = model_;
  // The slider moves in steps: it shows the stored volume rounded down to a
  // step and stores whole steps only.
  auto steps = propertyBinding<std::int64_t>(
      model, [&model] { return model.setting(Key::keySoundVolume) / kVolumeStep; },
      [&model](const std::int64_t& step) { model.setSetting(Key::keySoundVolume, step * kVolumeStep); });
  // The limits are counted in steps, so 2 to 20 means 10% to 100%; the formatter turns a step back
  // into per cent.
  auto* control = new WeSlider(std::move(steps), 2, 20, volume, false,
                               [](std::int64_t step) { return QString::number(step * kVolumeStep) + "%"; });
  control->setFixedWidth(kSliderWidth);
  volumeLabel_ = valueLabel();
  // Slider and label share one container so that follow() can disable both together while the
  // switch in the row above stays usable.
  volumeRow_ = hStack({control, volumeLabel_}, 8);
  return cardOf({switchRow(model_, "appearance.keySound", Key::keySound), new WeRow(volume, {}, volumeRow_)});
}

QWidget* AppearancePage::slider(WeBinding<std::int64_t> value, std::int64_t lower, std::int64_t upper,
                                const QString& label) {
  auto* control = new WeSlider(value, lower, upper, label, false);
  control->setFixedWidth(kSliderWidth);
  auto* number = valueLabel();
  // A fixed width keeps the row from shifting when the number goes from one digit to two.
  number->setFixedWidth(22);
  number->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
  // The lambda holds its own copy of the binding, since it is called long after this function has
  // returned. Using `number` as the observing context ends the updates when the label is
  // destroyed.
  const auto show = [number, value] { number->setText(QString::number(value.get())); };
  show();
  value.observe(number, show);
  return hStack({control, number}, 8);
}

CandidateLivePreview AppearancePage::preview() const {
  // These values decide whether showPreview() redraws, so a setting that affects the preview has
  // to be included here; a change to any other setting leaves the preview as it is.
  return {.skin = model_.setting(Key::skin),
          .appearance = model_.setting(Key::appearance),
          .fontSize = model_.candidateFontSize(),
          .cornerRadius = model_.setting(Key::panelCornerRadius),
          .padding = model_.setting(Key::panelPadding),
          .availableWidth = kPreviewWidth,
          .showCorrectionMark = model_.setting(Key::correctionMark),
          .layout = model_.setting(Key::candidateLayout)};
}

void AppearancePage::follow() {
  for (AppThemeCard* card : themeCards_) card->setSelected(card->theme() == model_.setting(Key::appTheme));
  for (BackdropCard* card : backdropCards_)
    card->setSelected(card->backdrop() == model_.setting(Key::backdrop));
  // Both lists are compared with the same setting, so choosing a bubble skin also clears the mark
  // of a flat one.
  for (const auto* chips : {&skinChips_, &bubbleChips_})
    for (SkinChip* chip : *chips) chip->setSelected(chip->skin() == model_.setting(Key::skin));
  volumeRow_->setEnabled(model_.setting(Key::keySound));
  // The label shows the stored volume itself, not the slider's rounded step.
  volumeLabel_->setText(QString::number(model_.setting(Key::keySoundVolume)) + "%");
  // The model tells of a change before it stores it, and the preview takes
  // its metrics from the store: it is drawn again on the next turn.
  if (!previewQueued_) {
    // Several changes within one turn share a single redraw: the flag is set by the first and
    // makes the others skip the timer. It is cleared before showPreview() runs, so a change
    // arriving during the redraw can queue another. With the page as its context, the timer does
    // nothing once the page is gone.
    previewQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      previewQueued_ = false;
      showPreview();
    });
  }
}

void AppearancePage::showPreview() {
  const CandidateLivePreview wanted = preview();
  // On the first call the optional is empty and so unequal to any value, which means the first
  // preview is applied whatever the settings are.
  if (shownPreview_ == wanted) return;
  shownPreview_ = wanted;
  livePreview_->apply(wanted, model_.settings());
}

}  // namespace tolv::app
