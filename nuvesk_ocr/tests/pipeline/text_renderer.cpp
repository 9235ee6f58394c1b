/*
 * Renders text glyph by glyph with FreeType and darkens the canvas by each glyph's coverage. The
 * constructor opens the library, loads the font and sets its size, in that order; Draw then moves
 * a pen along the baseline and gathers the rectangle of touched pixels.
 */
#include "pipeline/text_renderer.h"

#include <algorithm>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace nuvesk::ocr::testing {

struct TextRenderer::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;

  // The face goes first because closing the library also frees its faces. The null checks cover a
  // constructor that threw halfway.
  ~Face() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

TextRenderer::TextRenderer(const std::string& font_path, int pixel_height) : face_(std::make_unique<Face>()) {
  if (FT_Init_FreeType(&face_->library) != 0) throw std::runtime_error("FreeType did not start");
  if (FT_New_Face(face_->library, font_path.c_str(), 0, &face_->face) != 0) {
    throw std::runtime_error("cannot load font " + font_path);
  }
  if (FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(pixel_height)) != 0) {
    throw std::runtime_error("cannot size font " + font_path);
  }
}

// Defined here because unique_ptr needs the complete Face to delete it.
TextRenderer::~TextRenderer() = default;

cv::Rect TextRenderer::Draw(cv::Mat& canvas, std::string_view text, cv::Point origin) const {
  CV_Assert(canvas.depth() == CV_8U && (canvas.channels() == 1 || canvas.channels() == 3));
  cv::Rect ink;
  int pen_x = origin.x;
  for (const char ch : text) {
    if (FT_Load_Char(face_->face, static_cast<unsigned char>(ch), FT_LOAD_RENDER) != 0) {
      throw std::runtime_error("cannot render a glyph");
    }
    const FT_GlyphSlot glyph = face_->face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    const int left = pen_x + glyph->bitmap_left;
    const int top = origin.y - glyph->bitmap_top;
    for (int r = 0; r < static_cast<int>(bitmap.rows); ++r) {
      for (int c = 0; c < static_cast<int>(bitmap.width); ++c) {
        const int coverage = bitmap.buffer[r * bitmap.pitch + c];
        const int y = top + r;
        const int x = left + c;
        // Clipped pixels stay out of the returned rectangle, which is empty if nothing was drawn.
        if (coverage == 0 || y < 0 || x < 0 || y >= canvas.rows || x >= canvas.cols) continue;
        // Black ink over the canvas, blended by coverage.
        uchar* pixel = canvas.ptr<uchar>(y) + x * canvas.channels();
        // A pixel of 200 under coverage 128 becomes 200 * 127 / 255 = 99; full coverage gives 0.
        for (int k = 0; k < canvas.channels(); ++k)
          pixel[k] = static_cast<uchar>(pixel[k] * (255 - coverage) / 255);
        ink |= cv::Rect(x, y, 1, 1);
      }
    }
    // The advance is in 1/64 pixel, so the shift drops the fraction.
    pen_x += static_cast<int>(glyph->advance.x >> 6);
  }
  return ink;
}

}  // namespace nuvesk::ocr::testing
