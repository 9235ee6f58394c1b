#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <opencv2/core.hpp>

namespace nuvesk::ocr::testing {

// Draws UTF-8 text with a real font through FreeType, so tests and the
// benchmark see real glyph shapes rather than stroke fonts.
class TextRenderer {
 public:
  // font_path may name a font collection; family picks its face by family
  // name ("Noto Sans CJK SC"), empty takes the first face. Throws
  // std::runtime_error when the font or the face cannot be loaded.
  TextRenderer(const std::string& font_path, int pixel_height, const std::string& family = "");
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Draws text in black on an 8-bit grey or BGR canvas with its baseline
  // starting at origin; returns the bounding rectangle of the ink drawn.
  cv::Rect Draw(cv::Mat& canvas, std::string_view text, cv::Point origin) const;
  // The pen advance of text in pixels.
  int Advance(std::string_view text) const;
  int PixelHeight() const { return pixel_height_; }

 private:
  struct Face;
  std::unique_ptr<Face> face_;
  int pixel_height_;
};

}  // namespace nuvesk::ocr::testing
