#pragma once

#include <cstdint>
#include <span>

#include <opencv2/core.hpp>

#include "nuvesk_result.h"

namespace nuvesk::ocr {

// The most pixels an image is decoded to: the detector works on at most 960
// pixels a side anyway, and a few hundred bytes of PNG can declare gigabytes.
constexpr std::int64_t kMaxDecodedPixels = 36'000'000;

// A decoded image and how many image pixels each of its pixels stands for
// along each side (1, or 2, 4 or 8 for a JPEG decoded reduced).
struct DecodedImage {
  cv::Mat image;
  int scale = 1;
};

// Decodes a JPEG or PNG image in colour (BGR), or in grey when `grey` is
// set, to at most kMaxDecodedPixels: a larger JPEG is decoded reduced by the
// smallest of 2, 4 and 8 that fits. Fails with "image is invalid" for data of
// another format or that does not decode, and with "image is too large" for
// a PNG above the limit. Allocation failures are thrown (std::bad_alloc).
common::Result<DecodedImage> DecodeImage(std::span<const std::uint8_t> data, bool grey);

}  // namespace nuvesk::ocr
