#include "engine/image_decoding.h"

#include <optional>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/image_header.h"

namespace nuvesk::ocr {
namespace {

std::int64_t Pixels(const cv::Size& size) {
  return static_cast<std::int64_t>(size.width) * static_cast<std::int64_t>(size.height);
}

// The read mode for a JPEG reduced by `scale` (1: no reduction).
int ReadMode(int scale) {
  switch (scale) {
    case 2:
      return cv::IMREAD_REDUCED_COLOR_2;
    case 4:
      return cv::IMREAD_REDUCED_COLOR_4;
    case 8:
      return cv::IMREAD_REDUCED_COLOR_8;
    default:
      return cv::IMREAD_COLOR;
  }
}

bool IsJpeg(std::span<const std::uint8_t> data) {
  return data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

// The reduction that brings `size` within the limit: 1 when it fits, nothing
// when no reduction OpenCV offers for this format does.
std::optional<int> Reduction(const cv::Size& size, bool jpeg) {
  for (const int scale : {1, 2, 4, 8}) {
    // libjpeg rounds reduced sides up.
    const cv::Size reduced((size.width + scale - 1) / scale, (size.height + scale - 1) / scale);
    if (Pixels(reduced) <= kMaxDecodedPixels) return scale;
    if (!jpeg) break;
  }
  return std::nullopt;
}

}  // namespace

common::Result<DecodedImage> DecodeImage(std::span<const std::uint8_t> data, bool grey) {
  const std::optional<cv::Size> declared = EncodedImageSize(data);
  if (!declared) return common::fail("image is invalid");
  const std::optional<int> scale = Reduction(*declared, IsJpeg(data));
  if (!scale) return common::fail("image is too large");

  DecodedImage decoded;
  decoded.scale = *scale;
  try {
    const cv::Mat encoded(1, static_cast<int>(data.size()), CV_8UC1, const_cast<std::uint8_t*>(data.data()));
    decoded.image = cv::imdecode(encoded, ReadMode(*scale));
  } catch (const cv::Exception& e) {
    if (e.code == cv::Error::StsNoMem) throw std::bad_alloc();
    return common::fail("image is invalid");
  }
  // A header may promise less than the data holds: what decoded counts.
  if (decoded.image.empty() || Pixels(decoded.image.size()) > kMaxDecodedPixels) {
    return common::fail("image is invalid");
  }
  if (grey) cv::cvtColor(decoded.image, decoded.image, cv::COLOR_BGR2GRAY);
  return decoded;
}

}  // namespace nuvesk::ocr
