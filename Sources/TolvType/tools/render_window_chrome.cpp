// Renders the drawn window frames into PNG files for review:
//
//   tolv_render_window_chrome OUTPUT_FOLDER
//
// writes the top of a window carrying the settings window's buttons at rest
// (window-chrome-rest.png), with the pointer over the zoom button
// (window-chrome-hover.png) and in a window that cannot be resized, its zoom
// button disabled (window-chrome-fixed.png); then a tool panel's frame with a title
// accessory, a hairline and a row of cells, the first hovered, in the light
// and the dark appearance (panel-chrome-light.png, panel-chrome-dark.png) on
// a transparent background. Prints the size of each image. Runs on any Qt
// platform, the offscreen one included.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <variant>

#include <QApplication>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QVBoxLayout>

#include "Platform/Bundle/tool_output_folder.h"
#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Panels/panel_chrome.h"
#include "TolvType/Panels/panel_chrome_window.h"
#include "TolvType/Panels/tool_cell.h"
#include "TolvType/RenderModes/view_capture.h"
#include "TolvType/Settings/Window/titled_window.h"

namespace {

using namespace tolv::app;

constexpr int kWidth = 120;
constexpr int kHeight = 40;

// The window of `style` after `arrange`.
bool render(const std::filesystem::path& file, WindowStyle style,
            const std::function<void(TitledWindow&)>& arrange) {
  TitledWindow window(style);
  window.setPalette(ZaRI::appearancePalette(tolv::core::AppearanceMode::light));
  auto* content = new QWidget;
  content->setAutoFillBackground(true);
  window.setContent(content);
  window.setGeometry(200, 200, kWidth, kHeight);
  window.show();
  arrange(window);
  QApplication::processEvents();
  std::printf("%s\t%dx%d\n", file.filename().c_str(), window.width(), window.height());
  return captureView(window, file, std::cerr);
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
      new PanelIconButton("doc.on.doc", QStringLiteral("Copy")), content, &window);
  chrome->setGeometry(0, 0, kPanelWidth, kPanelHeight);
  window.show();
  QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
  QApplication::sendEvent(first, &enter);
  QApplication::processEvents();
  std::printf("%s\t%dx%d\n", file.filename().c_str(), chrome->width(), chrome->height());
  return captureView(*chrome, file, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto start = tolv::platform::startOutputFolderTool(argc, argv);
  if (const int* status = std::get_if<int>(&start)) return *status;
  const auto& folder = std::get<std::filesystem::path>(start);
  tolv::core::L10n::apply(tolv::core::UiLanguage::en);
  const auto resting = [](TitledWindow&) {};
  const auto hovered = [](TitledWindow& window) {
    QWidget* zoom = window.standardWindowButton(WindowButtonType::zoom);
    QHoverEvent enter(QEvent::HoverEnter, QPointF(7, 8), QPointF(7, 8), QPointF(-1, -1));
    QApplication::sendEvent(zoom, &enter);
  };
  const bool written = render(folder / "window-chrome-rest.png", {}, resting) &&
                       render(folder / "window-chrome-hover.png", {}, hovered) &&
                       render(folder / "window-chrome-fixed.png", {.resizable = false}, resting) &&
                       renderPanel(folder / "panel-chrome-light.png", tolv::core::AppearanceMode::light) &&
                       renderPanel(folder / "panel-chrome-dark.png", tolv::core::AppearanceMode::dark);
  if (!written) {
    std::fprintf(stderr, "cannot write the images into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
