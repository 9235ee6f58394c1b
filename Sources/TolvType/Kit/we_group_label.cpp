/*
 * Lays out a group's caption and optional info tip in one row.
 */
#include "TolvType/Kit/we_group_label.h"

#include <QHBoxLayout>

#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/we_info_tip.h"
#include "TolvType/Kit/we_text.h"

namespace tolv::app {

WeGroupLabel::WeGroupLabel(const QString& text, const QString& tip, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 6, 0, 0);
  row->setSpacing(5);
  label_ = new WeText(text, kitSystemFont(12), &ZaRI::ShellPalette::textSecondary);
  row->addWidget(label_);
  // Without a tip text no widget is made and infoTip() stays null, so callers must check it.
  if (!tip.isEmpty()) {
    infoTip_ = new WeInfoTip(tip, 12);
    row->addWidget(infoTip_);
  }
  // Takes up the spare width, keeping label and tip together at the leading edge.
  row->addStretch();
}

}  // namespace tolv::app
