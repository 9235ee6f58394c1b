/*
 * Fills a sheet with the model's pairing code, its validity text and a close button. The content
 * is built once in the constructor and again on each change signal of the model, so fill reads the
 * code and the validity from the model on each call and keeps no copy.
 */
#include "TolvType/Settings/Devices/pairing_code_sheet.h"

#include <string>

#include <QFontDatabase>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Settings/Devices/cross_device_model.h"
#include "TolvType/Kit/Sheets/we_sheet_title.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"

namespace tolv::app {
namespace {

using core::L10n;
using Palette = ZaRI::ShellPalette;

constexpr int kCodeSize = 34;
constexpr qreal kCodeLetterSpacing = 6;

QFont codeFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(kCodeSize);
  font.setWeight(QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, kCodeLetterSpacing);
  return font;
}

}  // namespace

PairingCodeSheet::PairingCodeSheet(CrossDeviceModel& model, QWidget* parent)
    : WeModelSheet(kWidth, parent), model_(model) {
  rebuild();
  connect(&model_, &CrossDeviceModel::changed, this, &PairingCodeSheet::rebuild);
}

QString PairingCodeSheet::explanation(std::int64_t validSeconds) {
  // Integer division drops the remainder: 300 gives "5", 119 gives "1" and 59 gives "0".
  return QString::fromStdString(L10n::t("sync.pairing.body", std::to_string(validSeconds / 60)));
}

void PairingCodeSheet::fill(QVBoxLayout& column, QWidget& content) {
  column.addWidget(weSheetTitle(QString::fromStdString(L10n::t("sync.pairing.title"))), 0, Qt::AlignHCenter);
  // The model may hold no code; the label is then built with an empty text, and the rest of the
  // sheet stays the same.
  auto* code = new WeText(QString::fromStdString(model_.pairingCode().value_or("")), codeFont(),
                          &Palette::textPrimary);
  code->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column.addWidget(code, 0, Qt::AlignHCenter);
  auto* body = new WeText(explanation(model_.pairingExpires()), ZaRI::uiFont(11, QFont::Normal),
                          &Palette::textSecondary);
  body->setWraps(true);
  body->setAlignment(Qt::AlignHCenter);
  column.addWidget(body);
  column.addWidget(closeButton(content), 0, Qt::AlignHCenter);
}

}  // namespace tolv::app
