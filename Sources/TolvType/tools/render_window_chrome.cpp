// Renders the drawn window frames into PNG files for review:
//
//   tolv_render_window_chrome OUTPUT_FOLDER
//
// writes the top of a window carrying the settings window's buttons while it
// has the keyboard (window-chrome-key.png), while another window has it
// (window-chrome-inactive.png) and, inactive, with the pointer over the zoom
// button (window-chrome-hover.png); then a tool panel's frame with a title
// accessory, a hairline and a row of cells, the first hovered, in the light
// and the dark appearance (panel-chrome-light.png, panel-chrome-dark.png) on
// a transparent background. Prints the size of each image. Runs on any Qt
// platform, the offscreen one included.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <variant>

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QVBoxLayout>

#include "Platform/tool_output_folder.h"
#include "TolvCore/Base/l10n.h"
#include "TolvType/Panels/panel_chrome.h"
#include "TolvType/Panels/panel_chrome_window.h"
#include "TolvType/Panels/tool_cell.h"
#include "TolvType/RenderModes/view_capture.h"
#include "TolvType/Settings/Window/settings_window_chrome.h"
#include "TolvType/Settings/Window/titled_window.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"

namespace {

using namespace tolv::app;

constexpr int kWidth = 120;
constexpr int kHeight = 28;

void giveKeyboardTo(QWidget& window) {
  window.activateWindow();
  for (int turn = 0; turn < 100 && !window.isActiveWindow(); ++turn) QApplication::processEvents();
}

// The window after `arrange`.
bool render(const std::filesystem::path& file, const std::function<void(TitledWindow&, QWidget&)>& arrange) {
  TitledWindow window;
  window.setPalette(ZaRI::appearancePalette(tolv::core::AppearanceMode::light));
  auto* content = new QWidget;
  content->setAutoFillBackground(true);
  window.setContent(content);
  window.setGeometry(200, 200, kWidth, kHeight);
  SettingsWindowChrome::install(window);
  QWidget other;
  other.setGeometry(400, 400, 40, 40);
  window.show();
  other.show();
  arrange(window, other);
  QApplication::processEvents();
  std::printf("%s\t%dx%d\n", file.filename().c_str(), window.width(), window.height());
  return !writeViewImage(window, file).has_value();
}

constexpr int kPanelWidth = 240;
constexpr int kPanelHeight = 120;

// A tool panel's frame around a hairline and three cells.
bool renderPanel(const std::filesystem::path& file, tolv::core::AppearanceMode appearance) {
  PanelChromeWindow window;
  window.setPalette(ZaRI::appearancePalette(appearance));
  window.setFixedSize(kPanelWidth, kPanelHeight);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new PanelHairline(Qt::Horizontal));
  auto* cells = new QHBoxLayout;
  cells->setContentsMargins(12, 8, 12, 8);
  QFont font;
  font.setPixelSize(22);
  ToolCell* first = nullptr;
  for (const char* text : {"A", "B", "C"}) {
    auto* cell = new ToolCell(QString::fromUtf8(text), font, [] {});
    if (first == nullptr) first = cell;
    cells->addWidget(cell);
  }
  cells->addStretch(1);
  column->addLayout(cells);
  column->addStretch(1);
  auto* chrome = new PanelChrome(
      "panel.emoji.title", PanelSurface::card, [] {},
      new PanelIconButton(QStringLiteral("doc.on.doc"), QStringLiteral("Copy")), content, &window);
  chrome->setGeometry(0, 0, kPanelWidth, kPanelHeight);
  window.show();
  QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
  QApplication::sendEvent(first, &enter);
  QApplication::processEvents();
  std::printf("%s\t%dx%d\n", file.filename().c_str(), chrome->width(), chrome->height());
  return !writeViewImage(*chrome, file).has_value();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto start = tolv::platform::startOutputFolderTool(argc, argv);
  if (const int* status = std::get_if<int>(&start)) return *status;
  const auto& folder = std::get<std::filesystem::path>(start);
  tolv::core::L10n::apply(tolv::core::UiLanguage::en);
  const auto key = [](TitledWindow& window, QWidget&) { giveKeyboardTo(window); };
  const auto inactive = [](TitledWindow&, QWidget& other) { giveKeyboardTo(other); };
  const auto hovered = [](TitledWindow& window, QWidget& other) {
    giveKeyboardTo(other);
    QWidget* zoom = window.standardWindowButton(WindowButtonType::zoom);
    QEnterEvent enter(QPointF(7, 8), QPointF(7, 8), zoom->mapToGlobal(QPointF(7, 8)));
    QApplication::sendEvent(zoom, &enter);
  };
  const bool written = render(folder / "window-chrome-key.png", key) &&
                       render(folder / "window-chrome-inactive.png", inactive) &&
                       render(folder / "window-chrome-hover.png", hovered) &&
                       renderPanel(folder / "panel-chrome-light.png", tolv::core::AppearanceMode::light) &&
                       renderPanel(folder / "panel-chrome-dark.png", tolv::core::AppearanceMode::dark);
  if (!written) {
    std::fprintf(stderr, "cannot write the images into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
