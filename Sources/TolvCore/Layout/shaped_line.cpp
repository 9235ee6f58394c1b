#include "TolvCore/Layout/shaped_line.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <hb-ot.h>
#include <hb.h>
#include <unicode/uchar.h>
#include <QCoreApplication>

#include "TolvCore/Layout/font_fallback.h"

namespace tolv::core {
namespace {

struct FaceDeleter {
  void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct FontDeleter {
  void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};
struct BufferDeleter {
  void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};
using HbFont = std::unique_ptr<hb_font_t, FontDeleter>;

// HarfBuzz positions come in 26.6 fixed point.
constexpr qreal kUnitsPerPixel = 64;

hb_blob_t* referenceTable(hb_face_t*, hb_tag_t tag, void* userData) {
  if (tag == 0) return nullptr;  // only single tables are asked of a face made from tables
  const char name[5] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16),
                        static_cast<char>(tag >> 8), static_cast<char>(tag), 0};
  const QByteArray table = static_cast<const QRawFont*>(userData)->fontTable(name);
  if (table.isEmpty()) return nullptr;
  return hb_blob_create(table.constData(), static_cast<unsigned>(table.size()), HB_MEMORY_MODE_DUPLICATE,
                        nullptr, nullptr);
}

using HbFace = std::unique_ptr<hb_face_t, FaceDeleter>;

HbFace makeHbFace(const QRawFont& raw) {
  auto owned = std::make_unique<QRawFont>(raw);
  // The face owns the copy from here on, also when it cannot be made.
  HbFace face(hb_face_create_for_tables(referenceTable, owned.get(), [](void* data) {
    std::default_delete<QRawFont>{}(static_cast<QRawFont*>(data));
  }));
  static_cast<void>(owned.release());
  return face;
}

// The HarfBuzz faces of this thread, by font face. Per thread, since a face
// reads its tables through the font it was made from.
std::map<QByteArray, HbFace>& threadFaces() {
  thread_local std::map<QByteArray, HbFace> faces;
  return faces;
}

// The main thread's faces go with the application, before its fonts do.
void releaseMainThreadFaces() { threadFaces().clear(); }

// The HarfBuzz face of a font, made once per face and thread: a face copies
// each table it reads, which for a large fallback font (the CJK ones) costs
// milliseconds, and keeps it for every later line. The family, the style and
// the "head" table (its checksum and dates) tell one face from another.
hb_face_t* sharedHbFace(const QRawFont& raw) {
  static std::once_flag registered;
  std::call_once(registered, [] { qAddPostRoutine(releaseMainThreadFaces); });
  const QByteArray key =
      raw.familyName().toUtf8() + '\0' + raw.styleName().toUtf8() + '\0' + raw.fontTable("head");
  auto& face = threadFaces()[key];
  if (!face) face = makeHbFace(raw);
  return face.get();
}

HbFont makeHbFont(const QRawFont& raw) {
  HbFont font(hb_font_create(sharedHbFace(raw)));
  hb_ot_font_set_funcs(font.get());
  const auto scale = static_cast<int>(std::lround(raw.pixelSize() * kUnitsPerPixel));
  hb_font_set_scale(font.get(), scale, scale);
  return font;
}

struct Scalar {
  char32_t value;
  qsizetype utf16Index;
  qsizetype utf16Length;
};

std::vector<Scalar> scalarsOf(const QString& text) {
  std::vector<Scalar> scalars;
  for (qsizetype index = 0; index < text.size();) {
    const QChar unit = text.at(index);
    if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
      scalars.push_back({QChar::surrogateToUcs4(unit, text.at(index + 1)), index, 2});
      index += 2;
    } else {
      scalars.push_back({unit.unicode(), index, 1});
      index += 1;
    }
  }
  return scalars;
}

bool isDefaultIgnorable(char32_t scalar) {
  return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// Marks, joiners and selectors stay in the run of the character they modify.
bool attachesToPrevious(char32_t scalar) {
  const auto category = u_charType(static_cast<UChar32>(scalar));
  return category == U_NON_SPACING_MARK || category == U_COMBINING_SPACING_MARK ||
         category == U_ENCLOSING_MARK || isDefaultIgnorable(scalar);
}

// The fonts of a line: the cascade of the font's families first, then the
// fallbacks found for characters none of them has.
class FontChain {
 public:
  explicit FontChain(const QFont& font) : like_(font) {
    const QStringList families = font.families().isEmpty() ? QStringList{font.family()} : font.families();
    for (const auto& family : families) {
      QFont single(font);
      single.setFamilies({family});
      QRawFont raw = QRawFont::fromFont(single);
      // A family that is not installed resolves to another one; that is a
      // fallback, not a member of the cascade.
      if (raw.isValid() && raw.familyName() == family) fonts_.push_back(std::move(raw));
    }
    if (fonts_.empty()) fonts_.push_back(QRawFont::fromFont(font));
  }

  // The first font that has the character; a fallback joins the chain (and
  // later characters find it there). Remembered per character, as a miss
  // asks fontconfig.
  std::size_t fontFor(char32_t scalar) {
    if (const auto known = chosen_.find(scalar); known != chosen_.end()) return known->second;
    const std::size_t index = choose(scalar);
    chosen_.emplace(scalar, index);
    return index;
  }

  const QRawFont& at(std::size_t index) const { return fonts_[index]; }

  hb_font_t* hbFont(std::size_t index) {
    if (hbFonts_.size() <= index) hbFonts_.resize(index + 1);
    if (!hbFonts_[index]) hbFonts_[index] = makeHbFont(fonts_[index]);
    return hbFonts_[index].get();
  }

 private:
  std::size_t choose(char32_t scalar) {
    for (std::size_t index = 0; index < fonts_.size(); ++index) {
      if (fonts_[index].supportsCharacter(static_cast<uint>(scalar))) return index;
    }
    if (auto fallback = fallbackRawFont(scalar, like_)) {
      fonts_.push_back(std::move(*fallback));
      return fonts_.size() - 1;
    }
    return 0;  // the primary font's missing glyph
  }

  QFont like_;
  std::vector<QRawFont> fonts_;
  std::vector<HbFont> hbFonts_;
  std::unordered_map<char32_t, std::size_t> chosen_;
};

struct Item {
  qsizetype utf16Start;
  qsizetype utf16Length;
  std::size_t font;
  hb_script_t script;
};

bool isNeutral(hb_script_t script) {
  return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

std::vector<Item> itemize(const std::vector<Scalar>& scalars, FontChain& chain) {
  std::vector<Item> items;
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  for (const auto& scalar : scalars) {
    const hb_script_t script = hb_unicode_script(unicode, scalar.value);
    if (!items.empty()) {
      Item& open = items.back();
      // Every character takes the first font of the chain that has it, as
      // the primary font is preferred whenever it can serve.
      const bool fontKeeps = attachesToPrevious(scalar.value) || chain.fontFor(scalar.value) == open.font;
      const bool scriptKeeps = isNeutral(script) || isNeutral(open.script) || script == open.script;
      if (fontKeeps && scriptKeeps) {
        if (isNeutral(open.script)) open.script = script;
        open.utf16Length += scalar.utf16Length;
        continue;
      }
    }
    items.push_back({scalar.utf16Index, scalar.utf16Length, chain.fontFor(scalar.value), script});
  }
  return items;
}

char32_t scalarAt(const QString& text, qsizetype index) {
  const QChar unit = text.at(index);
  if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
    return QChar::surrogateToUcs4(unit, text.at(index + 1));
  }
  return unit.unicode();
}

}  // namespace

ShapedLine::ShapedLine(const QString& text, const QFont& font) {
  if (text.isEmpty()) return;
  FontChain chain(font);
  const auto scalars = scalarsOf(text);
  const auto items = itemize(scalars, chain);
  std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
  const auto* utf16 = reinterpret_cast<const uint16_t*>(text.utf16());
  qreal penX = 0;
  for (const auto& item : items) {
    hb_buffer_clear_contents(buffer.get());
    hb_buffer_add_utf16(buffer.get(), utf16, static_cast<int>(text.size()),
                        static_cast<unsigned>(item.utf16Start), static_cast<int>(item.utf16Length));
    hb_buffer_set_cluster_level(buffer.get(), HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
    // A mark that starts the text stands alone, without a dotted circle.
    unsigned flags = HB_BUFFER_FLAG_PRESERVE_DEFAULT_IGNORABLES | HB_BUFFER_FLAG_DO_NOT_INSERT_DOTTED_CIRCLE;
    if (item.utf16Start == 0) flags |= HB_BUFFER_FLAG_BOT;
    if (item.utf16Start + item.utf16Length == text.size()) flags |= HB_BUFFER_FLAG_EOT;
    hb_buffer_set_flags(buffer.get(), static_cast<hb_buffer_flags_t>(flags));
    const hb_script_t script = isNeutral(item.script) ? HB_SCRIPT_COMMON : item.script;
    hb_buffer_set_script(buffer.get(), script);
    const hb_direction_t direction = hb_script_get_horizontal_direction(script);
    hb_buffer_set_direction(buffer.get(),
                            direction == HB_DIRECTION_RTL ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer.get());

    hb_font_t* hbFont = chain.hbFont(item.font);
    hb_shape(hbFont, buffer.get(), nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);

    ShapedRun run{chain.at(item.font), {}, {}, {}, {}};
    run.glyphs.reserve(count);
    hb_codepoint_t space = 0;
    const bool hasSpace = hb_font_get_nominal_glyph(hbFont, U' ', &space);
    for (unsigned index = 0; index < count; ++index) {
      auto glyph = static_cast<quint32>(infos[index].codepoint);
      QPointF advance(positions[index].x_advance / kUnitsPerPixel,
                      -positions[index].y_advance / kUnitsPerPixel);
      const auto utf16Index = static_cast<qsizetype>(infos[index].cluster);
      if (glyph == 0 && isDefaultIgnorable(scalarAt(text, utf16Index))) {
        if (!hasSpace) continue;
        glyph = space;
        advance = {};
      }
      run.glyphs.push_back(glyph);
      run.positions.emplace_back(penX + positions[index].x_offset / kUnitsPerPixel,
                                 -positions[index].y_offset / kUnitsPerPixel);
      run.advances.push_back(advance);
      run.utf16Indices.push_back(utf16Index);
      penX += advance.x();
    }
    runs_.push_back(std::move(run));
  }
  width_ = penX;
}

}  // namespace tolv::core
