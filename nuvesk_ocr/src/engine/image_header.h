#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <opencv2/core/types.hpp>

namespace nuvesk::ocr {

// The size an encoded image declares in its header, read without decoding:
// PNG, JPEG, BMP, WebP, TIFF (its first image) and PBM/PGM/PPM. Nothing for
// any other data, or a header that is cut short or declares no pixels. Checks
// every offset; reads nothing past the span.
std::optional<cv::Size> EncodedImageSize(std::span<const std::uint8_t> data);

}  // namespace nuvesk::ocr
