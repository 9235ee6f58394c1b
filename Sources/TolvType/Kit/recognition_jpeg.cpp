/*
 * Encodes a picture as JPEG in memory, with the file overload decoding first and then sharing the
 * image path.
 */
#include "TolvType/Kit/recognition_jpeg.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>

namespace tolv::app {

namespace {

constexpr int kJpegQuality = 80;

}  // namespace

std::optional<std::string> recognitionJpeg(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  QByteArray bytes;
  // The buffer writes straight into bytes, which therefore has to outlive it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(kJpegQuality);
  if (!writer.write(image) || bytes.isEmpty()) return std::nullopt;
  return bytes.toStdString();
}

std::optional<std::string> recognitionJpeg(const std::filesystem::path& file) {
  // A file that cannot be decoded gives a null image, which the other overload answers with none.
  return recognitionJpeg(QImage(QString::fromStdString(file.string())));
}

}  // namespace tolv::app
