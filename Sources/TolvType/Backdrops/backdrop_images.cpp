/*
 * Turns catalog items into pixel crops through two caches, one for decoded files and one for
 * finished crops. A request to cover is first reduced to whole pixels and looked up; on a miss the
 * vector renderer or coverOfFile draws the crop, the latter through source, and the result is
 * stored. Both caches share lock_, which is not recursive, so cover must release it before it
 * reaches source.
 */
#include "TolvType/Backdrops/backdrop_images.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <QColorSpace>
#include <QImageReader>
#include <QPainter>

#include "Platform/Bundle/bundle.h"
#include "TolvCore/Foundation/log.h"
#include "TolvType/Backdrops/backdrop_cover.h"
#include "TolvType/Backdrops/backdrop_manifest.h"
#include "TolvType/Backdrops/backdrop_vector_renderer.h"

namespace tolv::app {
namespace {

// A picture side in pixels, or none when it is no usable image side.
std::optional<int> pixelLength(double points, double scale) {
  const double pixels = std::round(points * scale);
  // Checked before the cast, because converting a double that does not fit an int is undefined.
  if (!std::isfinite(pixels) || pixels <= 0 || pixels > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(pixels);
}

}  // namespace

BackdropImages& BackdropImages::shared() {
  // Built on the first call, which fixes the image folder: a main bundle installed later has no
  // effect on it.
  static BackdropImages images(BackdropManifest::shared(), platform::Bundle::main()->resource("backdrops"));
  return images;
}

BackdropImages::BackdropImages(const BackdropManifest& manifest, std::filesystem::path imageFolder)
    : manifest_(manifest), imageFolder_(std::move(imageFolder)) {}

std::size_t BackdropImages::CoverKeyHash::operator()(const CoverKey& key) const {
  // Adding +0 turns −0 into +0, which compares equal and must hash alike.
  std::size_t hash = std::hash<int>()(static_cast<int>(key.backdrop));
  for (const std::size_t part :
       {std::hash<std::int64_t>()(key.width), std::hash<std::int64_t>()(key.height),
        std::hash<double>()(key.focusX + 0.0), std::hash<double>()(key.focusY + 0.0)}) {
    // Multiplies first, then mixes in the part, so order counts and 10 by 20 normally hashes
    // differently from 20 by 10.
    hash = hash * 1000003u ^ part;
  }
  return hash;
}

std::optional<QImage> BackdropImages::source(core::Backdrop backdrop) {
  const auto* item = manifest_.item(backdrop);
  if (item == nullptr) return std::nullopt;
  // Held for the whole load, so a file is never decoded twice at once.
  std::lock_guard guard(lock_);
  if (const auto kept = sources_.find(backdrop); kept != sources_.end()) return kept->second;
  if (!item->file) return std::nullopt;
  // A plain file name of the folder; anything else would join to a path
  // outside it.
  const std::filesystem::path name(*item->file);
  QImage image;
  // "a/b.png" fails because its filename is "b.png". "." and ".." equal their own filename and
  // need their own tests.
  if (!name.empty() && name == name.filename() && name != "." && name != "..") {
    image = QImageReader(QString::fromStdString((imageFolder_ / name).string())).read();
  }
  // A refused name leaves the image null and ends here too. Nothing is stored, which is why a
  // later call tries again.
  if (image.isNull()) {
    core::Log::warn(core::Log::Category::panel, "[TolvType] 背景图读取失败 " + *item->file);
    return std::nullopt;
  }
  sources_.emplace(backdrop, image);
  return image;
}

std::optional<QImage> BackdropImages::cover(core::Backdrop backdrop, QSizeF size, double scale, double focusX,
                                            double focusY) {
  const auto width = pixelLength(size.width(), scale);
  const auto height = pixelLength(size.height(), scale);
  if (!width || !height) return std::nullopt;
  const CoverKey key{backdrop, *width, *height, focusX, focusY};
  {
    // The scope ends the lock here; keeping it would deadlock when coverOfFile calls source.
    std::lock_guard guard(lock_);
    if (const auto kept = covers_.find(key); kept != covers_.end()) return kept->second;
  }
  const auto* item = manifest_.item(backdrop);
  if (item == nullptr) return std::nullopt;
  // Drawn without the lock: two callers asking for the same missing crop may
  // both draw it, and the later one is kept.
  const auto crop = item->vector
                        ? BackdropVectorRenderer::render(*item->vector, *width, *height, focusX, focusY)
                        : coverOfFile(backdrop, *width, *height, focusX, focusY);
  if (!crop) return std::nullopt;
  std::lock_guard guard(lock_);
  // Empties the cache whole instead of tracking use. Crops already handed out stay valid, since
  // QImage shares its pixels by reference count.
  if (covers_.size() >= kCoverLimit) covers_.clear();
  covers_.insert_or_assign(key, *crop);
  return crop;
}

std::optional<QImage> BackdropImages::coverOfFile(core::Backdrop backdrop, int width, int height,
                                                  double focusX, double focusY) {
  const auto picture = source(backdrop);
  if (!picture) return std::nullopt;
  const auto cover = coverPlacement(QSizeF(picture->size()), QSizeF(width, height), focusX, focusY);
  QImage crop(width, height, QImage::Format_RGBA8888_Premultiplied);
  // QImage is null when its pixels cannot be allocated.
  if (crop.isNull()) return std::nullopt;
  crop.setColorSpace(QColorSpace::SRgb);
  // A new QImage starts with undefined pixels, which would show through wherever the picture is
  // transparent.
  crop.fill(Qt::transparent);
  QPainter painter(&crop);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Negative offsets start the picture left of and above the crop, and the painter clips the
  // overflow. A 200 by 100 picture centred on 100 by 100 is drawn from x = -50 at full size.
  painter.drawImage(
      QRectF(-cover.offsetX, -cover.offsetY, picture->width() * cover.scale, picture->height() * cover.scale),
      *picture);
  // The painter must let go of the crop before it is returned.
  painter.end();
  return crop;
}

}  // namespace tolv::app
