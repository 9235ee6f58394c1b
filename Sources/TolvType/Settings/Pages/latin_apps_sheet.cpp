/*
 * Lays out the sheet once and leaves only the list to change. The buttons and the menu call the
 * model and don't touch the list themselves; a ModelSlot watches the model's identifiers and calls
 * appList() again when they differ. appList() makes either the note or a scrolling column of
 * appRow() widgets. The model is captured by reference and must outlive the sheet.
 */
#include "TolvType/Settings/Pages/latin_apps_sheet.h"

#include <algorithm>

#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Kit/Dropdown/we_action_dropdown.h"
#include "TolvType/Kit/Sheets/we_sheet_environment.h"
#include "TolvType/Kit/Sheets/we_sheet_title.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_divider.h"
#include "TolvType/Kit/we_scroll_chrome.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {
namespace {

constexpr int kIconSide = 24;

// The list's ground: the chip colour in a rounded rectangle.
class ChipGround final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    // The colour is resolved at each paint instead of being stored, so the ground uses the palette
    // in force at that moment.
    painter.fillPath(path, resolved(kitPalette().chipBG, *this));
  }
};

// The application's icon, or a dashed placeholder when none was found.
QWidget* appIcon(const SettingsModel::LatinAppDisplayInfo& info) {
  auto* icon = new QLabel;
  icon->setFixedSize(kIconSide, kIconSide);
  icon->setAlignment(Qt::AlignCenter);
  QIcon image;
  if (info.icon) {
    const QString name = QString::fromStdString(*info.icon);
    // A name that begins with a slash is a file path; anything else is looked up in the icon
    // theme. Either way the icon can come back null, which leads to the placeholder below.
    image = name.startsWith(QLatin1Char('/')) ? QIcon(name) : QIcon::fromTheme(name);
  }
  if (!image.isNull()) {
    icon->setPixmap(image.pixmap(kIconSide, kIconSide));
    icon->setScaledContents(true);
    return icon;
  }
  // A dashed rounded square stands for an application that is not found.
  QPixmap dashed(kIconSide * 2, kIconSide * 2);
  // The 48-pixel image counts as 24 points at a ratio of 2, so the drawing below uses 24-point
  // coordinates and stays sharp on dense screens.
  dashed.setDevicePixelRatio(2);
  dashed.fill(Qt::transparent);
  QPainter painter(&dashed);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(resolved(kitPalette().textSecondary, *icon), 1.2, Qt::DashLine);
  painter.setPen(pen);
  // From 4.5 with a side of 15 the square ends at 19.5, which leaves 4.5 on each side of the 24
  // points.
  painter.drawRoundedRect(QRectF(4.5, 4.5, 15, 15), 3.5, 3.5);
  // The painter has to let go of the pixmap before the label takes it, because Qt doesn't allow a
  // pixmap to be copied freely while it is being painted on.
  painter.end();
  icon->setPixmap(dashed);
  return icon;
}

QWidget* appRow(SettingsModel& model, const std::string& identifier) {
  const auto info = model.resolveLatinAppInfo(identifier);
  auto* names = new QWidget;
  auto* lines = new QVBoxLayout(names);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(2);
  auto* name = new WeText(QString::fromStdString(info.name), ZaRI::uiFont(13, QFont::Normal),
                          &ZaRI::ShellPalette::textPrimary);
  name->setElides(true);
  lines->addWidget(name);
  // When the name equals the identifier, a second line would show the same text twice, so it is
  // left out.
  if (info.name != identifier) {
    QFont mono = kitSystemFont(11);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamilies({QStringLiteral("monospace")});
    auto* id = new WeText(QString::fromStdString(identifier), mono, &ZaRI::ShellPalette::textSecondary);
    id->setElides(true);
    lines->addWidget(id);
  }
  auto* remove = new WeButton(localized("common.remove"), WeButtonStyle{.compact = true});
  // The identifier is captured by value: the argument refers to an element of the model's list,
  // and removing the application takes that element away.
  QObject::connect(remove, &WeButton::clicked, &model,
                   [&model, identifier] { model.removeLatinApp(identifier); });
  QWidget* row = hStack({appIcon(info), names, nullptr, remove}, 10);
  row->layout()->setContentsMargins(16, 8, 16, 8);
  return row;
}

QWidget* appList(SettingsModel& model) {
  const auto& apps = model.latinAutoApps();
  // The note is returned without the chip ground or the scroll area, which are made only for a
  // list with rows.
  if (apps.empty()) {
    auto* note = new WeText(localized("input.latinApps.empty"), ZaRI::uiFont(11, QFont::Normal),
                            &ZaRI::ShellPalette::textSecondary);
    note->setContentsMargins(0, 12, 0, 12);
    return note;
  }
  auto* rows = new ChipGround;
  rows->setObjectName(QStringLiteral("latinAppRows"));
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (std::size_t index = 0; index < apps.size(); ++index) {
    // Dividers go between rows only, so three applications get two.
    if (index > 0) column->addWidget(new WeDivider);
    column->addWidget(appRow(model, apps[index]));
  }
  weScrollChrome(rows);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setWidget(rows);
  scroll->setMinimumHeight(80);
  scroll->setMaximumHeight(240);
  // Rows that need 50 points still get 80, rows that need 150 get 150, and from 240 on the list
  // keeps its height and scrolls.
  scroll->setFixedHeight(std::clamp(rows->sizeHint().height(), 80, 240));
  return scroll;
}

}  // namespace

LatinAppsSheet::LatinAppsSheet(SettingsModel& model, QWidget* parent) : QWidget(parent) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);
  column->addWidget(weSheetTitle(localized("latinApps.title")));

  auto* running = new WeActionDropdown(
      localized("input.latinApps.addRunning"),
      [&model] {
        // The menu's entries are made anew whenever this function is called, so they reflect the
        // applications running at that time rather than when the sheet was opened.
        std::vector<WeActionDropdown::Action> actions;
        for (const auto& app : model.runningApps())
          actions.push_back({QString::fromStdString(app.id), QString::fromStdString(app.name)});
        return actions;
      },
      [&model](const QString& id) { model.addLatinApp(id.toStdString()); });
  auto* add = new WeButton(localized("common.add"), WeButtonStyle{.compact = true});
  QObject::connect(add, &WeButton::clicked, &model, [&model] { model.chooseLatinAppFromDisk(); });
  column->addWidget(hStack({running, add, nullptr}, 8));

  column->addWidget(new ModelSlot(
      model,
      [&model] {
        std::string shape;
        // The line break ends each identifier so that different lists can't give the same key:
        // "ab", "c" and "a", "bc" would otherwise both read "abc".
        for (const auto& app : model.latinAutoApps()) shape += app + '\n';
        return shape;
      },
      [&model] { return appList(model); }));

  auto* close = new WeButton(localized("common.close"), WeButtonStyle{});
  // The dismiss function is looked up at the click, not in the constructor, where the sheet may
  // not have been presented yet.
  QObject::connect(close, &WeButton::clicked, this, [this] { weSheetDismiss(this)(); });
  column->addWidget(hStack({nullptr, close}, 8));
}

}  // namespace tolv::app
