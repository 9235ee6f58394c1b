#include "engine/image_decoding.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include <opencv2/imgproc.hpp>

#include "engine/image_header.h"

namespace nuvesk::ocr {
namespace {

// The image is read through libjpeg-turbo and libpng themselves: OpenCV's
// codecs bring GDAL and dozens of other libraries into every process that
// loads the library, to read the two formats a recognition is handed.

std::int64_t Pixels(const cv::Size& size) {
  return static_cast<std::int64_t>(size.width) * static_cast<std::int64_t>(size.height);
}

bool IsJpeg(std::span<const std::uint8_t> data) {
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool IsPng(std::span<const std::uint8_t> data) {
  return data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0;
}

// The reduction that brings `size` within the limit: 1 when it fits, nothing
// when no reduction libjpeg offers for this format does.
std::optional<int> Reduction(const cv::Size& size, bool jpeg) {
  for (const int scale : {1, 2, 4, 8}) {
    // libjpeg rounds reduced sides up.
    const cv::Size reduced((size.width + scale - 1) / scale, (size.height + scale - 1) / scale);
    if (Pixels(reduced) <= kMaxDecodedPixels) return scale;
    if (!jpeg) break;
  }
  return std::nullopt;
}

// Where a decoder puts its image. It lives in the caller's frame: the
// decoders leave a failed read by longjmp, which must skip no C++ object.
struct Target {
  cv::Mat image;
  std::vector<std::uint8_t*> rows;
  bool out_of_memory = false;
};

// Makes the target `height` rows of `width` pixels of `type`; false when
// that memory cannot be had.
bool Allocate(Target* target, int height, int width, int type) {
  try {
    target->image.create(height, width, type);
    target->rows.resize(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) target->rows[static_cast<std::size_t>(y)] = target->image.ptr(y);
    return true;
  } catch (const cv::Exception&) {
  } catch (const std::bad_alloc&) {
  }
  target->out_of_memory = true;
  return false;
}

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void JpegFails(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Warnings (a corrupt but readable stream) are the library's to skip, not
// the host's to read on its standard error.
void JpegSaysNothing(j_common_ptr) {}

// Adobe's inverted CMYK, as photo tools write it, to BGR.
void CmykToBgr(const cv::Mat& cmyk, cv::Mat* bgr) {
  bgr->create(cmyk.rows, cmyk.cols, CV_8UC3);
  for (int y = 0; y < cmyk.rows; ++y) {
    const std::uint8_t* in = cmyk.ptr(y);
    std::uint8_t* out = bgr->ptr(y);
    for (int x = 0; x < cmyk.cols; ++x, in += 4, out += 3) {
      const int k = in[3];
      out[2] = static_cast<std::uint8_t>(k - ((255 - in[0]) * k >> 8));
      out[1] = static_cast<std::uint8_t>(k - ((255 - in[1]) * k >> 8));
      out[0] = static_cast<std::uint8_t>(k - ((255 - in[2]) * k >> 8));
    }
  }
}

// Decodes a JPEG in BGR, reduced by `scale`; false when it does not decode.
// CMYK comes as four channels for the caller to turn.
bool ReadJpeg(std::span<const std::uint8_t> data, int scale, Target* target) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegFails;
  error.manager.output_message = JpegSaysNothing;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned int>(scale);
  jpeg_start_decompress(&info);
  if (!Allocate(target, static_cast<int>(info.output_height), static_cast<int>(info.output_width),
                cmyk ? CV_8UC4 : CV_8UC3)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    jpeg_read_scanlines(&info, target->rows.data() + info.output_scanline,
                        info.output_height - info.output_scanline);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

struct PngSource {
  std::span<const std::uint8_t> data;
  std::size_t at = 0;
};

void PngReads(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (source->data.size() - source->at < length) png_error(png, "cut short");
  std::memcpy(out, source->data.data() + source->at, length);
  source->at += length;
}

void PngFails(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngSaysNothing(png_structp, png_const_charp) {}

// Decodes a PNG to eight-bit BGR, as a colour read always has: palettes and
// grey expanded, sixteen bits cut to eight, transparency dropped. False
// when it does not decode.
bool ReadPng(std::span<const std::uint8_t> data, Target* target) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFails, PngSaysNothing);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  PngSource source{data};
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, PngReads);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_channels(png, info) != 3 || png_get_bit_depth(png, info) != 8 ||
      !Allocate(target, static_cast<int>(png_get_image_height(png, info)),
                static_cast<int>(png_get_image_width(png, info)), CV_8UC3)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_read_image(png, target->rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

common::Result<DecodedImage> DecodeImage(std::span<const std::uint8_t> data, bool grey) {
  const std::optional<cv::Size> declared = EncodedImageSize(data);
  if (!declared) return common::fail("image is invalid");
  const bool jpeg = IsJpeg(data);
  if (!jpeg && !IsPng(data)) return common::fail("image is invalid");
  const std::optional<int> scale = Reduction(*declared, jpeg);
  if (!scale) return common::fail("image is too large");

  Target target;
  const bool read = jpeg ? ReadJpeg(data, *scale, &target) : ReadPng(data, &target);
  if (target.out_of_memory) throw std::bad_alloc();
  // A header may promise less than the data holds: what decoded counts.
  if (!read || target.image.empty() || Pixels(target.image.size()) > kMaxDecodedPixels) {
    return common::fail("image is invalid");
  }
  DecodedImage decoded;
  decoded.scale = *scale;
  if (target.image.channels() == 4) {
    CmykToBgr(target.image, &decoded.image);
  } else {
    decoded.image = std::move(target.image);
  }
  if (grey) cv::cvtColor(decoded.image, decoded.image, cv::COLOR_BGR2GRAY);
  return decoded;
}

}  // namespace nuvesk::ocr
