#include "support/text_renderer.h"

#include <stdexcept>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "sdk/nuvesk_utf8_tools.h"

namespace nuvesk::ocr::testing {
namespace {

std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<std::string> characters;
  NuveskUtf8Tools::Split(std::string(text), characters);
  std::vector<char32_t> code_points;
  for (const std::string& character : characters)
    code_points.push_back(NuveskUtf8Tools::GetUnicode(character));
  return code_points;
}

}  // namespace

struct TextRenderer::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;

  ~Face() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }

  void Load(const std::string& font_path, const std::string& family) {
    FT_Long index = 0;
    for (;;) {
      if (FT_New_Face(library, font_path.c_str(), index, &face) != 0) {
        throw std::runtime_error("cannot load font " + font_path);
      }
      if (family.empty() || (face->family_name != nullptr && family == face->family_name)) return;
      const FT_Long faces = face->num_faces;
      FT_Done_Face(face);
      face = nullptr;
      if (++index >= faces) throw std::runtime_error("no face " + family + " in " + font_path);
    }
  }
};

TextRenderer::TextRenderer(const std::string& font_path, int pixel_height, const std::string& family)
    : face_(std::make_unique<Face>()), pixel_height_(pixel_height) {
  if (FT_Init_FreeType(&face_->library) != 0) throw std::runtime_error("FreeType did not start");
  face_->Load(font_path, family);
  if (FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(pixel_height)) != 0) {
    throw std::runtime_error("cannot size font " + font_path);
  }
}

TextRenderer::~TextRenderer() = default;

int TextRenderer::Advance(std::string_view text) const {
  int advance = 0;
  for (const char32_t code_point : CodePoints(text)) {
    if (FT_Load_Char(face_->face, code_point, FT_LOAD_DEFAULT) != 0) {
      throw std::runtime_error("cannot load a glyph");
    }
    advance += static_cast<int>(face_->face->glyph->advance.x >> 6);
  }
  return advance;
}

cv::Rect TextRenderer::Draw(cv::Mat& canvas, std::string_view text, cv::Point origin) const {
  CV_Assert(canvas.depth() == CV_8U && (canvas.channels() == 1 || canvas.channels() == 3));
  cv::Rect ink;
  int pen_x = origin.x;
  for (const char32_t code_point : CodePoints(text)) {
    if (FT_Load_Char(face_->face, code_point, FT_LOAD_RENDER) != 0) {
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
        if (coverage == 0 || y < 0 || x < 0 || y >= canvas.rows || x >= canvas.cols) continue;
        // Black ink over the canvas, blended by coverage.
        uchar* pixel = canvas.ptr<uchar>(y) + x * canvas.channels();
        for (int k = 0; k < canvas.channels(); ++k)
          pixel[k] = static_cast<uchar>(pixel[k] * (255 - coverage) / 255);
        ink |= cv::Rect(x, y, 1, 1);
      }
    }
    pen_x += static_cast<int>(glyph->advance.x >> 6);
  }
  return ink;
}

}  // namespace nuvesk::ocr::testing
