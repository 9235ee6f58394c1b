#include "TolvType/Settings/Pages/zh_fuzzy_sheet.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Settings/Pages/zh_fuzzy_pairs.h"
#include "TolvType/Kit/Sheets/we_sheet_environment.h"
#include "TolvType/Kit/Sheets/we_sheet_title.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_check_box.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {

ZhFuzzySheet::ZhFuzzySheet(SettingsModel& model, QWidget* parent) : QWidget(parent) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);
  column->addWidget(weSheetTitle(localized("input.zhFuzzy.sheetTitle")));

  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 4, 0, 4);
  grid->setVerticalSpacing(10);
  constexpr int kColumns = 3;
  int index = 0;
  for (const ZhFuzzyPair& pair : kZhFuzzyPairs) {
    const int bit = pair.bit;
    // Each toggle reads the mask afresh, so toggles pressed one after another
    // add up.
    WeBinding<bool> isOn([&model, bit] { return zhFuzzyPairOn(model.zhFuzzyMask(), bit); },
                         [&model, bit](const bool& on) {
                           model.setZhFuzzyMask(withZhFuzzyPair(model.zhFuzzyMask(), bit, on));
                         },
                         [&model](QObject* context, std::function<void()> onChange) {
                           QObject::connect(&model, &SettingsModel::changed, context, std::move(onChange));
                         });
    auto* toggle =
        new WeCheckBox(QString::fromUtf8(pair.label.data(), static_cast<qsizetype>(pair.label.size())),
                       std::move(isOn), true);
    toggles_.push_back(toggle);
    grid->addWidget(toggle, index / kColumns, index % kColumns, Qt::AlignLeading | Qt::AlignVCenter);
    ++index;
  }
  for (int c = 0; c < kColumns; ++c) grid->setColumnStretch(c, 1);
  column->addLayout(grid);

  auto* close = new WeButton(localized("common.close"), WeButtonStyle{});
  QObject::connect(close, &WeButton::clicked, this, [this] { weSheetDismiss(this)(); });
  column->addWidget(hStack({nullptr, close}, 8));
}

}  // namespace tolv::app
