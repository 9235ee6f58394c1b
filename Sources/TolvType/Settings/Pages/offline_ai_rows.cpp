/*
 * Turns the state of the offline models into widgets: a dialect dropdown and a card of languages
 * with feature chips. The card is a ModelSlot, which compares the string from cardShape with the
 * one it last built from and makes new rows when they differ. Rows and chips take their state from
 * a LanguageInfo at construction and do not update themselves, so a change reaches the screen by
 * replacing them.
 */
#include "TolvType/Settings/Pages/offline_ai_rows.h"

#include <cmath>
#include <sstream>
#include <string>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Offline/sdk_lang_map.h"
#include "TolvCore/Settings/settings_enumerations.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Settings/Pages/offline_model_manager.h"
#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {
namespace {

using core::L10n;
using core::OfflineFeature;

constexpr int kRowSpacing = 10;
constexpr int kRowPaddingX = 16;
constexpr int kRowPaddingY = 10;
constexpr int kColumnSpacing = 4;
constexpr int kChipSpacing = 6;
constexpr int kMinimumGap = 12;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// The language's name in the interface language; a code that names no input
// language stands for itself.
QString languageTitle(std::string_view code) {
  const auto language = core::languageFrom(code);
  return qtext(language ? core::displayName(*language) : std::string(code));
}

// Names everything the card shows, so it is built again only when that
// changes.
std::string cardShape(const OfflineModelManager& manager) {
  // Flags are written as 0 or 1, three per feature in the order supported, installed, ready, so a
  // supported feature that is in the manifest but lacks its files adds 110. The OCR flag is
  // included because it too decides how a chip looks. A new fact shown in the rows must be added
  // here, or the card keeps its old rows when that fact alone changes.
  std::ostringstream shape;
  shape << manager.isLocalOcrAvailable();
  for (const auto code : core::SdkLangMap::downloadableLanguages()) {
    const auto info = manager.languageInfo(code);
    shape << ' ' << code;
    for (const auto feature : core::allCases<OfflineFeature>()) {
      shape << LanguageInfo::has(info.supported, feature) << LanguageInfo::has(info.installed, feature)
            << LanguageInfo::has(info.ready, feature);
    }
  }
  return shape.str();
}

}  // namespace

QWidget* offlineDialectRow(SettingsModel& model) {
  const QString title = qtext(L10n::t("voice.tibetanDialect"));
  std::vector<std::pair<core::TibetanDialect, QString>> options;
  for (const auto dialect : core::allCases<core::TibetanDialect>()) {
    options.emplace_back(dialect, qtext(L10n::t(core::l10nKey(dialect))));
  }
  auto* row = new WeRow(title, {},
                        new WeDropdown<core::TibetanDialect>(
                            title, std::move(options), model.binding(core::SettingsKey::tibetanDialect)));
  // A short page must not stretch the row around its dropdown.
  row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return row;
}

QWidget* offlineLanguagesCard(SettingsModel& model, OfflineModelManager& manager) {
  // The slot keeps both functions and calls them again later; they hold the manager by reference,
  // so it must outlive the card.
  auto* card = new ModelSlot(
      model, [&manager] { return cardShape(manager); },
      [&manager] {
        std::vector<QWidget*> rows;
        for (const auto code : core::SdkLangMap::downloadableLanguages()) {
          rows.push_back(offlineLanguageRow(manager, code));
        }
        return static_cast<QWidget*>(cardOf(rows));
      });
  // The slot connects itself to the settings model alone, so changes in the model store need this
  // second connection. With the card as context, the connection ends when the card is destroyed.
  QObject::connect(&manager, &OfflineModelManager::changed, card, [card] { card->follow(); });
  return card;
}

QWidget* offlineLanguageRow(const OfflineModelManager& manager, std::string_view code) {
  // One snapshot serves the whole row, since languageInfo loads the manifest again at each call.
  const auto info = manager.languageInfo(code);
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(kRowPaddingX, kRowPaddingY, kRowPaddingX, kRowPaddingY);
  layout->setSpacing(kRowSpacing);
  auto* column = new QVBoxLayout;
  column->setSpacing(kColumnSpacing);
  column->addWidget(
      new WeText(languageTitle(code), ZaRI::uiFont(13, QFont::Normal), &ZaRI::ShellPalette::textPrimary));
  auto* chips = new QHBoxLayout;
  chips->setSpacing(kChipSpacing);
  for (const auto feature : core::allCases<OfflineFeature>()) {
    if (!LanguageInfo::has(info.supported, feature)) continue;
    chips->addWidget(new OfflineFeatureChip(feature, info, manager.isLocalOcrAvailable()));
  }
  chips->addStretch(1);
  column->addLayout(chips);
  layout->addLayout(column, 1);
  layout->addSpacing(kMinimumGap);
  return row;
}

// look_ is declared before text_ and is therefore initialised first, which the text depends on;
// keep that order in the header.
OfflineFeatureChip::OfflineFeatureChip(OfflineFeature feature, const LanguageInfo& info,
                                       bool localOcrAvailable, QWidget* parent)
    : QWidget(parent),
      look_(look(feature, info, localOcrAvailable)),
      text_(text(feature, look_)),
      font_(kitSystemFont(11)) {
  setObjectName(QString::fromUtf8(core::rawValue(feature).data()));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

OfflineFeatureChip::Look OfflineFeatureChip::look(OfflineFeature feature, const LanguageInfo& info,
                                                  bool localOcrAvailable) {
  // Ready does not consult the manifest flag: files in place are enough when the build has local
  // OCR. Without local OCR the same files show as installed if the manifest lists the models, and
  // as absent if it does not.
  if (LanguageInfo::has(info.ready, feature) && localOcrAvailable) return Look::ready;
  if (LanguageInfo::has(info.installed, feature)) return Look::installed;
  return Look::absent;
}

QString OfflineFeatureChip::text(OfflineFeature feature, Look look) {
  QString text = qtext(L10n::t(core::l10nKey(feature)));
  if (look == Look::ready) text += QStringLiteral(" \u00b7 ") + qtext(L10n::t("offlineAi.chip.ready"));
  if (look == Look::installed)
    text += QStringLiteral(" \u00b7 ") + qtext(L10n::t("offlineAi.chip.installed"));
  return text;
}

QSize OfflineFeatureChip::sizeHint() const {
  const QFontMetricsF metrics(font_);
  // Rounding up before padding keeps the text from being cut: 40.2 by 13.1 becomes 41 + 16 by 14 +
  // 6, so 57 by 20.
  return QSizeF(std::ceil(metrics.horizontalAdvance(text_)) + 2 * kPaddingX,
                std::ceil(metrics.height()) + 2 * kPaddingY)
      .toSize();
}

void OfflineFeatureChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto palette = kitPalette();
  // A pen of width 1 is centred on its path, so the half-pixel inset keeps the outline inside the
  // widget: a 57 by 20 chip gets a 56 by 19 box starting at 0.5.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = continuousRoundedRect(box, kRadius);
  QColor ink = resolved(palette.textPrimary, *this);
  switch (look_) {
    case Look::ready:
      painter.fillPath(shape, resolved(palette.accent, *this));
      ink = resolved(palette.accentFg, *this);
      break;
    case Look::installed:
      painter.fillPath(shape, resolved(palette.chipBG, *this));
      break;
    case Look::absent:
      painter.strokePath(shape, QPen(resolved(palette.buttonBorder, *this), 1));
      break;
  }
  painter.setFont(font_);
  painter.setPen(ink);
  painter.drawText(rect(), Qt::AlignCenter, text_);
}

}  // namespace tolv::app
