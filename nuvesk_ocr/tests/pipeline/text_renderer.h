#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <opencv2/core.hpp>

namespace nuvesk::ocr::testing {

// Draws ASCII text with a TrueType font through FreeType, so detection tests
// see real glyph shapes rather than stroke fonts.
class TextRenderer {
 public:
  // Throws std::runtime_error when the font cannot be loaded.
  TextRenderer(const std::string& font_path, int pixel_height);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Draws text in black on an 8-bit grey or BGR canvas with its baseline
  // starting at origin; returns the bounding rectangle of the ink drawn.
  cv::Rect Draw(cv::Mat& canvas, std::string_view text, cv::Point origin) const;

 private:
  struct Face;
  std::unique_ptr<Face> face_;
};

}  // namespace nuvesk::ocr::testing
