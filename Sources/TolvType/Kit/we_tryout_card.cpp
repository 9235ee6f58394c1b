/*
 * Builds a card whose text field and Clear button share one text state. The field is bound to the
 * state, the button empties the state rather than the field, and an observer of the state decides
 * whether the button shows, so typing and clearing take the same path.
 */
#include "TolvType/Kit/we_tryout_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_symbol.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_text_field.h"

namespace tolv::app {
namespace {

QString localized(std::string_view key) { return QString::fromStdString(core::L10n::t(key)); }

}  // namespace

WeTryoutCard::WeTryoutCard(QWidget* parent) : WeCard(parent) {
  auto* body = new QWidget;
  auto* stack = new QVBoxLayout(body);
  stack->setContentsMargins(16, 12, 16, 12);
  stack->setSpacing(8);

  auto* titleLine = new QHBoxLayout;
  titleLine->setSpacing(8);
  titleLine->addWidget(new WeSymbol("character.cursor.ibeam", 13, &ZaRI::ShellPalette::accent));
  // Serves as the visible title and, below, as the field's accessible label.
  const QString title = localized("tryout.title");
  titleLine->addWidget(new WeText(title, ZaRI::uiFont(13, QFont::Normal), &ZaRI::ShellPalette::textPrimary));
  titleLine->addStretch(1);
  clear_ = new WeButton(localized("common.clear"), WeButtonStyle{.compact = true});
  titleLine->addWidget(clear_);
  stack->addLayout(titleLine);

  field_ = new WeTextField(localized("tryout.placeholder"), WeBinding<QString>::to(text_),
                           {.label = title, .fontSize = 13});
  stack->addWidget(field_);
  add(body);

  connect(clear_, &QAbstractButton::clicked, this, [this] { text_->set(QString()); });
  const auto showClear = [this] { clear_->setVisible(!text_->value().isEmpty()); };
  text_->observe(this, showClear);
  // Called once by hand as well, so the button's visibility matches the starting text without
  // waiting for a change.
  showClear();
}

}  // namespace tolv::app
