/*
 * Renders widgets into PNG files and words what went wrong on an output stream. `captureView` goes
 * through `writeViewImage`, which paints the view, passes the image to `writePngFile` and then
 * looks for cut texts; an empty optional means that all three steps went well. `printFailure`
 * holds the wording, while its callers decide which kinds are said. No state is kept between
 * pictures.
 */
#include "TolvType/RenderModes/view_capture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QWidget>

#include "Platform/Files/file_writing.h"
#include "TolvType/RenderModes/text_fit.h"

namespace tolv::app {

// The picture is encoded in memory first, so a failed encoding returns before the file is touched.
bool writePngFile(const QImage& image, const std::filesystem::path& file) {
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
  return platform::writeFileAtomically(
      file, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

std::optional<ViewCaptureFailure> writeViewImage(QWidget& view, const std::filesystem::path& file) {
  using Kind = ViewCaptureFailure::Kind;
  QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
  // A view without area, say 0 by 40, gives a null image, which can be neither painted nor saved.
  if (image.isNull()) return ViewCaptureFailure{Kind::noBitmap};
  // A new QImage has undefined pixels; without this fill, places no widget paints would show
  // leftovers in memory.
  image.fill(Qt::transparent);
  view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  if (!writePngFile(image, file)) return ViewCaptureFailure{Kind::notWritten};
  if (auto cuts = cutTexts(view); !cuts.empty()) return ViewCaptureFailure{Kind::textCut, std::move(cuts)};
  return std::nullopt;
}

void printFailure(std::ostream& out, const std::string& name, const ViewCaptureFailure& failure) {
  switch (failure.kind) {
    case ViewCaptureFailure::Kind::noBitmap:
      out << "✗ " << name << " 位图创建失败\n";
      return;
    case ViewCaptureFailure::Kind::notWritten:
      out << "✗ " << name << " 写入失败\n";
      return;
    case ViewCaptureFailure::Kind::textCut:
      for (const auto& cut : failure.cutTexts) out << "✗ " << name << " 文字放不下:" << cut << '\n';
      return;
  }
}

bool reportCutTexts(std::ostream& out, const std::string& name,
                    const std::optional<ViewCaptureFailure>& failure) {
  if (!failure) return true;
  if (failure->kind == ViewCaptureFailure::Kind::textCut) printFailure(out, name, *failure);
  return false;
}

bool captureView(QWidget& view, const std::filesystem::path& file, std::ostream& out, CutTexts cutTexts) {
  const auto failure = writeViewImage(view, file);
  if (!failure) return true;
  // The allowance covers cut texts alone; a missing bitmap or an unwritten file still fails.
  if (cutTexts == CutTexts::allowed && failure->kind == ViewCaptureFailure::Kind::textCut) return true;
  printFailure(out, file.filename().string(), *failure);
  return false;
}

}  // namespace tolv::app
