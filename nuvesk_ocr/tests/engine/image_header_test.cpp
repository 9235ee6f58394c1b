/*
 * Tests reading an image's size from its header and decoding it to pixels, on inputs that OpenCV
 * encodes on the spot. EncodedImageSize is tried on more formats than DecodeImage accepts: the
 * decoder takes JPEG and PNG, reads an oversized JPEG at half size and reports the scale, and
 * answers the rest with an error message. OpenCV's own read is the reference for pixel values.
 */
#include "engine/image_header.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/image_decoding.h"

namespace nuvesk::ocr {
namespace {

std::vector<std::uint8_t> Encoded(const cv::Mat& image, const std::string& extension) {
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(cv::imencode(extension, image, bytes)) << extension;
  return bytes;
}

// cv::Mat takes rows then columns and cv::Size width then height, so Mat(37, 251) must read as
// Size(251, 37); the unequal sides reveal a swap.
TEST(EncodedImageSize, ReadsTheSizeEveryDecodedFormatDeclares) {
  const cv::Mat colour(37, 251, CV_8UC3, cv::Scalar(10, 200, 30));
  const cv::Mat grey(37, 251, CV_8UC1, cv::Scalar(90));
  struct Case {
    const char* extension;
    const cv::Mat& image;
  };
  // What OpenCV itself writes, so the real headers of each format.
  const Case cases[] = {{".png", colour}, {".png", grey},    {".jpg", colour},  {".jpg", grey},
                        {".bmp", colour}, {".webp", colour}, {".tiff", colour}, {".ppm", colour},
                        {".pgm", grey},   {".pbm", grey}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    const std::vector<std::uint8_t> bytes = Encoded(c.image, c.extension);
    const auto size = EncodedImageSize(bytes);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(*size, cv::Size(251, 37));
    // Cut anywhere inside the header, nothing is read past the end.
    for (std::size_t cut = 0; cut < std::min<std::size_t>(bytes.size(), 64); ++cut) {
      // A cut may still leave the size fields whole, so no size and the right size both pass, but
      // a wrong one does not.
      const auto shortened = EncodedImageSize(std::span(bytes).first(cut));
      if (shortened) {
        EXPECT_EQ(*shortened, cv::Size(251, 37)) << cut;
      }
    }
  }
  EXPECT_FALSE(EncodedImageSize({}).has_value());
  const std::string text = "definitely not an image";
  EXPECT_FALSE(
      EncodedImageSize({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}).has_value());
}

// The second argument asks for grey: the same PNG gives three channels with false and one with
// true.
TEST(DecodeImage, DecodesWithinTheLimitAndReducesLargeJpegs) {
  const std::vector<std::uint8_t> png = Encoded(cv::Mat(40, 60, CV_8UC3, cv::Scalar::all(255)), ".png");
  common::Result<DecodedImage> decoded = DecodeImage(png, false);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->image.size(), cv::Size(60, 40));
  EXPECT_EQ(decoded->image.channels(), 3);
  EXPECT_EQ(decoded->scale, 1);
  decoded = DecodeImage(png, true);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->image.channels(), 1);

  // 6100 x 6000 is over the limit: read at half size, each pixel standing
  // for two of the image's along each side.
  const std::vector<std::uint8_t> jpeg = Encoded(cv::Mat(6000, 6100, CV_8UC1, cv::Scalar(200)), ".jpg");
  decoded = DecodeImage(jpeg, false);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->image.size(), cv::Size(3050, 3000));
  EXPECT_EQ(decoded->scale, 2);

  // Any other format over the limit is refused, and so is what does not
  // decode.
  std::vector<std::uint8_t> huge = png;
  // PNG stores the width at bytes 16 to 19 and the height at 20 to 23, high byte first. The width
  // 60 is 0x3C and becomes 0x753C = 30012; the height 40 is 0x28 and becomes 0x7528 = 29992. The
  // pixel data stays tiny, so the refusal has to come from the declared size.
  huge[18] = 0x75;  // width 0x7500 = 29952
  huge[22] = 0x75;
  const common::Result<DecodedImage> refused = DecodeImage(huge, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "image is too large");
  std::vector<std::uint8_t> broken = png;
  // 40 bytes keep the 8-byte signature and the 25-byte IHDR chunk, so the size is still there but
  // the pixels are not.
  broken.resize(40);
  ASSERT_FALSE(DecodeImage(broken, false));
  EXPECT_EQ(DecodeImage(broken, false).error().message, "image is invalid");
}

TEST(DecodeImage, GivesThePixelsOfOpenCVsOwnReadForEveryKindOfJpegAndPng) {
  cv::Mat colour(37, 51, CV_8UC3);
  cv::randu(colour, cv::Scalar::all(0), cv::Scalar::all(256));
  cv::Mat grey;
  cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
  cv::Mat alpha;
  cv::cvtColor(colour, alpha, cv::COLOR_BGR2BGRA);
  cv::Mat deep;
  // 255 * 257 = 65535, so the values spread over the full 16-bit range, and the high byte of each
  // is the original 8-bit value.
  colour.convertTo(deep, CV_16UC3, 257.0);
  cv::Mat deepGrey;
  grey.convertTo(deepGrey, CV_16UC1, 257.0);
  struct Case {
    const char* name;
    const char* extension;
    const cv::Mat& image;
    std::vector<int> parameters;
  };
  const Case cases[] = {
      {"PNG colour", ".png", colour, {}},
      {"PNG grey", ".png", grey, {}},
      {"PNG with transparency", ".png", alpha, {}},
      {"PNG of 16 bits", ".png", deep, {}},
      {"PNG grey of 16 bits", ".png", deepGrey, {}},
      {"JPEG colour", ".jpg", colour, {cv::IMWRITE_JPEG_QUALITY, 90}},
      {"JPEG grey", ".jpg", grey, {}},
      {"JPEG progressive", ".jpg", colour, {cv::IMWRITE_JPEG_PROGRESSIVE, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(cv::imencode(c.extension, c.image, bytes, c.parameters));
    // JPEG is lossy, so the reference is a read of the same bytes, not the source image.
    const cv::Mat expected = cv::imdecode(bytes, cv::IMREAD_COLOR);
    for (const bool asGrey : {false, true}) {
      const common::Result<DecodedImage> decoded = DecodeImage(bytes, asGrey);
      ASSERT_TRUE(decoded) << decoded.error().message;
      cv::Mat wanted = expected;
      // The grey reference is the colour read converted. cvtColor gives wanted a new buffer for
      // the one-channel type, so expected, shared until then, keeps its pixels.
      if (asGrey) cv::cvtColor(expected, wanted, cv::COLOR_BGR2GRAY);
      // Size and type are settled first, as cv::norm throws on a mismatch.
      ASSERT_EQ(decoded->image.size(), wanted.size());
      ASSERT_EQ(decoded->image.type(), wanted.type());
      EXPECT_EQ(cv::norm(decoded->image, wanted, cv::NORM_INF), 0.0) << (asGrey ? "grey" : "colour");
    }
  }
}

TEST(DecodeImage, ReadsOnlyJpegAndPngAndRefusesWhatIsCutShort) {
  const cv::Mat colour(20, 30, CV_8UC3, cv::Scalar(10, 200, 30));
  // EncodedImageSize reads the size of these formats, yet DecodeImage refuses them with the same
  // message as damaged data.
  for (const char* extension : {".bmp", ".webp", ".tiff", ".ppm"}) {
    SCOPED_TRACE(extension);
    const common::Result<DecodedImage> refused = DecodeImage(Encoded(colour, extension), false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "image is invalid");
  }
  for (const char* extension : {".png", ".jpg"}) {
    SCOPED_TRACE(extension);
    const std::vector<std::uint8_t> whole = Encoded(colour, extension);
    // Cut anywhere after the header, the read fails cleanly.
    for (std::size_t cut = 64; cut < whole.size(); cut += 37) {
      const std::vector<std::uint8_t> shortened(whole.begin(), whole.begin() + static_cast<long>(cut));
      const common::Result<DecodedImage> decoded = DecodeImage(shortened, false);
      // A cut image that still decodes is accepted; a failed read must carry this message.
      if (!decoded) {
        EXPECT_EQ(decoded.error().message, "image is invalid") << cut;
      }
    }
  }
}

}  // namespace
}  // namespace nuvesk::ocr
