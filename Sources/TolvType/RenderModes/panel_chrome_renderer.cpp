/*
 * Draws every case from cases() in both appearances and writes each as a PNG with a shadow on a
 * plain canvas. render() takes a picture of the hosted panel, composes the canvas, saves it and
 * then looks for cut texts. A picture that fails is reported and the run goes on; only the final
 * count decides the result.
 */
#include "TolvType/RenderModes/panel_chrome_renderer.h"

#include <chrono>
#include <filesystem>

#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "Platform/Scheduling/main_loop_wait.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/RenderModes/offscreen_host.h"
#include "TolvType/RenderModes/panel_chrome_cases.h"
#include "TolvType/RenderModes/render_output.h"
#include "TolvType/RenderModes/text_fit.h"
#include "TolvType/RenderModes/view_capture.h"

namespace tolv::app::PanelChromeRenderer {
namespace {

// Ten cases in two appearances. Adding a case to cases() means raising this by two, or run()
// returns false.
constexpr std::size_t kPictureCount = 20;
// Points of canvas around the panel on every side, and pixels per point.
constexpr int kMargin = 36;
constexpr int kScale = 2;

// The panel as its window shows it, at twice the point resolution.
QImage drawPanel(QWidget& view, QSize size, bool dark) {
  OffscreenHost host(view, size, dark);
  platform::runMainLoopFor(std::chrono::milliseconds(350));
  host.layOut();
  // The image is counted in pixels: a panel of 380 by 304 points gets 760 by 608.
  QImage panel(size * kScale, QImage::Format_ARGB32_Premultiplied);
  if (panel.isNull()) return panel;
  panel.setDevicePixelRatio(kScale);
  // A new QImage holds undefined pixels, so it is cleared before painting.
  panel.fill(Qt::transparent);
  // DrawChildren alone leaves out the window background, so the area around the panel's shape
  // stays transparent and the shadow follows that shape.
  view.render(&panel, QPoint(), QRegion(), QWidget::DrawChildren);
  return panel;
}

// The panel with its shadow on the appearance's canvas.
QImage drawCanvas(const QImage& panel, QSize size, bool dark) {
  // For 380 by 304 points the margins give 452 by 376, which is 904 by 752 pixels.
  const QSize points = size + QSize(2 * kMargin, 2 * kMargin);
  QImage canvas(points * kScale, QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) return canvas;
  QPainter painter(&canvas);
  if (!painter.isActive()) return {};
  painter.fillRect(canvas.rect(),
                   dark ? QColor::fromRgbF(0.17f, 0.18f, 0.20f) : QColor::fromRgbF(0.84f, 0.86f, 0.89f));
  // The scene works in pixels: the blur and the offset are the point values
  // at twice the resolution, the shadow falling 6 points below the panel.
  QGraphicsScene scene;
  QImage pixels = panel;
  // With the ratio at 1 a pixel equals a scene unit; at 2 the panel would appear at half its size.
  pixels.setDevicePixelRatio(1);
  auto* item = scene.addPixmap(QPixmap::fromImage(pixels));
  auto* shadow = new QGraphicsDropShadowEffect;
  shadow->setColor(QColor::fromRgbF(0, 0, 0, dark ? 0.55f : 0.22f));
  shadow->setBlurRadius(20 * kScale);
  shadow->setOffset(0, 6 * kScale);
  item->setGraphicsEffect(shadow);
  // The panel's top left corner is the scene's origin, so the area starts one margin before it, at
  // -72 pixels.
  const QRectF area(-kMargin * kScale, -kMargin * kScale, canvas.width(), canvas.height());
  scene.setSceneRect(area);
  scene.render(&painter, QRectF(canvas.rect()), area);
  painter.end();
  // Set only after painting, since the drawing above counts in pixels.
  canvas.setDevicePixelRatio(kScale);
  return canvas;
}

bool render(QWidget& view, QSize size, bool dark, const std::filesystem::path& file, std::ostream& out) {
  const QImage panel = drawPanel(view, size, dark);
  if (panel.isNull()) return false;
  const QImage canvas = drawCanvas(panel, size, dark);
  if (canvas.isNull() || !writePngFile(canvas, file)) return false;
  // Checked after the file is saved, so a picture with cut texts is still there to look at.
  auto cuts = cutTexts(view);
  if (cuts.empty()) return true;
  return reportCutTexts(out, file.filename().string(),
                        ViewCaptureFailure{ViewCaptureFailure::Kind::textCut, std::move(cuts)});
}

}  // namespace

bool run(std::span<const std::string> args, std::ostream& out) {
  const auto argument = renderFolderArgument(args, "用法: TolvType --render-panels <输出目录>", out);
  if (!argument) return false;
  const std::filesystem::path& folder = *argument;
  FontProvider::shared().registerBundledFonts();
  core::L10n::apply(core::ImeSettings::shared()->uiLanguage());
  std::size_t written = 0;
  for (const bool dark : {false, true}) {
    // Built anew for each appearance, so no view or model is used twice. An empty list leaves the
    // count short and makes run() return false.
    for (auto& panel : cases()) {
      const std::string file = panel.name + (dark ? "_dark" : "") + ".png";
      if (render(*panel.view, panel.size, dark, folder / file, out)) {
        out << renderedLine(file, 28, QSizeF(panel.size)) << '\n';
        ++written;
      } else {
        out << "✗ " << file << " 渲染失败\n";
      }
    }
  }
  printRenderFolder(out, folder);
  return written == kPictureCount;
}

}  // namespace tolv::app::PanelChromeRenderer
