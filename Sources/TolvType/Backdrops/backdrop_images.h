#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <QImage>
#include <QSizeF>

#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::app {

struct BackdropManifest;

// Backdrops as pixels: for any view that shows a backdrop, a crop of its
// picture that exactly covers the view around a focus point. Image files are
// decoded once and kept; crops are kept by pixel size and focus, at most 32
// at a time. Any thread; one lock guards both caches and is never held while
// a crop is drawn.
class BackdropImages {
 public:
  // The key of one kept crop. Two keys are equal when all fields are
  // (floating-point equality: a focus of −0 is the one of +0).
  struct CoverKey {
    core::Backdrop backdrop = core::Backdrop::none;
    std::int64_t width = 0;  // pixels
    std::int64_t height = 0;
    double focusX = 0;
    double focusY = 0;
    bool operator==(const CoverKey&) const = default;
  };
  // A new crop that finds this many kept empties the cache first.
  static constexpr std::size_t kCoverLimit = 32;

  // The process's images: the shipped catalog and the pictures in the
  // bundle's "Resources/backdrops" folder.
  static BackdropImages& shared();

  // Pictures of `manifest` (which must outlive this object) whose files lie
  // in `imageFolder`.
  BackdropImages(const BackdropManifest& manifest, std::filesystem::path imageFolder);
  BackdropImages(const BackdropImages&) = delete;
  BackdropImages& operator=(const BackdropImages&) = delete;

  // The whole picture of a backdrop whose catalog item names an image file,
  // at the file's own pixel size; nothing for a backdrop without an item or
  // without a file. A file that is missing or cannot be decoded is logged
  // ("[TolvType] 背景图读取失败 <file>") and tried again on the next call.
  std::optional<QImage> source(core::Backdrop backdrop);

  // A crop of exactly `size` × `scale` pixels (each rounded, halves away
  // from zero) covering that size around the focus (fractions of the
  // picture from its left and its top edge; callers pass the item's own).
  // A procedural item is drawn at that size, and wins over a file. Nothing
  // when a side rounds to 0 or less or is not finite, for a backdrop without
  // a picture, for a scene the renderer refuses, or when the file cannot be
  // read; the caller then draws without a backdrop. Sizes that round to the
  // same pixels share one crop, whatever the scale.
  std::optional<QImage> cover(core::Backdrop backdrop, QSizeF size, double scale, double focusX,
                              double focusY);

 private:
  struct CoverKeyHash {
    std::size_t operator()(const CoverKey& key) const;
  };

  std::optional<QImage> coverOfFile(core::Backdrop backdrop, int width, int height, double focusX,
                                    double focusY);

  const BackdropManifest& manifest_;
  const std::filesystem::path imageFolder_;
  std::mutex lock_;
  std::map<core::Backdrop, QImage> sources_;
  std::unordered_map<CoverKey, QImage, CoverKeyHash> covers_;
};

}  // namespace tolv::app
