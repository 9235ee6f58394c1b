#include "TolvType/RenderModes/view_capture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QWidget>

#include "Platform/file_writing.h"

namespace tolv::app {

std::optional<ViewCaptureFailure> writeViewImage(QWidget& view, const std::filesystem::path& file) {
  QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return ViewCaptureFailure::noBitmap;
  image.fill(Qt::transparent);
  view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
    return ViewCaptureFailure::notWritten;
  if (!platform::writeFileAtomically(file, std::string_view(png.constData(), static_cast<std::size_t>(png.size()))))
    return ViewCaptureFailure::notWritten;
  return std::nullopt;
}

bool captureView(QWidget& view, const std::filesystem::path& file, std::ostream& out) {
  const auto failure = writeViewImage(view, file);
  if (!failure) return true;
  out << "✗ " << file.filename().string()
      << (*failure == ViewCaptureFailure::noBitmap ? " 位图创建失败" : " 写入失败") << '\n';
  return false;
}

}  // namespace tolv::app
