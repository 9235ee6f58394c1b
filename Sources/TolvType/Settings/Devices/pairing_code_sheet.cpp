#include "TolvType/Settings/Devices/pairing_code_sheet.h"

#include <string>

#include <QFontDatabase>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Settings/Devices/cross_device_model.h"
#include "TolvType/Settings/WeControls/Sheets/we_sheet_environment.h"
#include "TolvType/Settings/WeControls/Sheets/we_sheet_title.h"
#include "TolvType/Settings/WeControls/we_button.h"
#include "TolvType/Settings/WeControls/we_text.h"
#include "TolvType/Settings/ZaRI/script_fonts.h"

namespace tolv::app {
namespace {

using core::L10n;
using Palette = ZaRI::ShellPalette;

constexpr int kSpacing = 12;
constexpr int kPadding = 20;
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
    : QWidget(parent), model_(model) {
  setFixedWidth(kWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
  connect(&model_, &CrossDeviceModel::changed, this, &PairingCodeSheet::rebuild);
}

QString PairingCodeSheet::explanation(std::int64_t validSeconds) {
  return QString::fromStdString(L10n::t("sync.pairing.body", std::to_string(validSeconds / 60)));
}

void PairingCodeSheet::rebuild() {
  // The Close button may be the sender of the change: it goes later.
  if (content_ != nullptr) {
    content_->hide();
    content_->deleteLater();
  }
  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(kSpacing);

  auto* title = weSheetTitle(QString::fromStdString(L10n::t("sync.pairing.title")));
  column->addWidget(title, 0, Qt::AlignHCenter);
  auto* code = new WeText(QString::fromStdString(model_.pairingCode().value_or("")), codeFont(),
                          &Palette::textPrimary);
  code->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(code, 0, Qt::AlignHCenter);
  auto* body = new WeText(explanation(model_.pairingExpires()), ZaRI::uiFont(11, QFont::Normal),
                          &Palette::textSecondary);
  body->setWraps(true);
  body->setAlignment(Qt::AlignHCenter);
  column->addWidget(body);
  auto* close = new WeButton(QString::fromStdString(L10n::t("common.close")), WeButtonStyle{}, content_);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(close, &WeButton::clicked, this, [this] { weSheetDismiss(this)(); });
  column->addWidget(close, 0, Qt::AlignHCenter);
  layout()->addWidget(content_);
}

}  // namespace tolv::app
