#include "TolvType/Kit/soft_shadow.h"

#include <cmath>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace tolv::app {
namespace {

std::vector<double> gaussianKernel(double sigma) {
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    const double weight = std::exp(-(i * i) / (2 * sigma * sigma));
    kernel[static_cast<std::size_t>(i + radius)] = weight;
    sum += weight;
  }
  for (auto& weight : kernel) weight /= sum;
  return kernel;
}

// One pass along rows (`horizontal`) or columns of a premultiplied image;
// pixels outside count as transparent.
void blurPass(QImage& image, const std::vector<double>& kernel, bool horizontal) {
  const int radius = static_cast<int>(kernel.size() / 2);
  const int lines = horizontal ? image.height() : image.width();
  const int length = horizontal ? image.width() : image.height();
  std::vector<QRgb> source(static_cast<std::size_t>(length));
  for (int line = 0; line < lines; ++line) {
    const auto pixel = [&](int at) -> QRgb& {
      return reinterpret_cast<QRgb*>(image.scanLine(horizontal ? line : at))[horizontal ? at : line];
    };
    for (int at = 0; at < length; ++at) source[static_cast<std::size_t>(at)] = pixel(at);
    for (int at = 0; at < length; ++at) {
      double a = 0, r = 0, g = 0, b = 0;
      for (int k = -radius; k <= radius; ++k) {
        const int from = at + k;
        if (from < 0 || from >= length) continue;
        const QRgb value = source[static_cast<std::size_t>(from)];
        const double weight = kernel[static_cast<std::size_t>(k + radius)];
        a += qAlpha(value) * weight;
        r += qRed(value) * weight;
        g += qGreen(value) * weight;
        b += qBlue(value) * weight;
      }
      pixel(at) = qRgba(static_cast<int>(std::lround(r)), static_cast<int>(std::lround(g)),
                        static_cast<int>(std::lround(b)), static_cast<int>(std::lround(a)));
    }
  }
}

}  // namespace

void fillWithShadow(QPainter& painter, const QPainterPath& path, const QBrush& fill,
                    const QColor& shadowColor, QPointF offset, double blur) {
  const QTransform device = painter.deviceTransform();
  const double sigma = blur * std::hypot(device.m11(), device.m12()) / 2;
  const int margin = static_cast<int>(std::ceil(3 * sigma)) + 1;
  const QPainterPath shadow = path.translated(offset);
  QRect area = device.map(shadow).boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
  // Only what the clip lets through, and the blur that reaches into it.
  if (painter.hasClipping()) {
    area &=
        device.mapRect(painter.clipBoundingRect()).toAlignedRect().adjusted(-margin, -margin, margin, margin);
  }
  if (!area.isEmpty()) {
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter maskPainter(&mask);
    maskPainter.setRenderHint(QPainter::Antialiasing);
    maskPainter.setTransform(device * QTransform::fromTranslate(-area.x(), -area.y()));
    maskPainter.fillPath(shadow, shadowColor);
    maskPainter.end();
    if (sigma > 0.05) {
      const auto kernel = gaussianKernel(sigma);
      blurPass(mask, kernel, true);
      blurPass(mask, kernel, false);
    }
    // Device pixels: the mask is laid over the device as it was drawn. The
    // device transform may hold more than the world transform (a widget
    // drawn into another's picture is offset there), so the world transform
    // is chosen to make the whole one a plain move to the mask's place.
    painter.save();
    painter.setWorldTransform(QTransform::fromTranslate(area.x(), area.y()) * device.inverted() *
                              painter.worldTransform());
    painter.drawImage(QPointF(0, 0), mask);
    painter.restore();
  }
  painter.fillPath(path, fill);
}

}  // namespace tolv::app
