#include "TolvCore/Catalogs/candidate_skin_catalog.h"

#include "TolvCore/Catalogs/json_record_reader.h"

namespace tolv::core {
namespace {

using Record = JsonRecordReader::Record;

template <class T>
CandidateSurfaceSpec::ByMode<T> byMode(const Record& record, T (*read)(const Record&, std::string_view)) {
  return {read(record, "light"), read(record, "dark")};
}

double numberOf(const Record& record, std::string_view key) { return record.number(key); }

CandidateSurfaceSpec::Sheen sheenOf(const Record& record, std::string_view key) {
  const auto sheen = record.record(key);
  return {sheen.number("top"), sheen.number("bottom")};
}

CandidateSurfaceSpec readSurface(const Record& surface) {
  CandidateSurfaceSpec spec;
  spec.radius = surface.number("radius");
  spec.inset = surface.number("inset");
  spec.bgAlpha = surface.number("bgAlpha");
  spec.sheen = byMode(surface.record("sheen"), sheenOf);
  spec.highlight = byMode(surface.record("highlight"), numberOf);
  const auto shadow = surface.record("shadow");
  spec.shadow = {shadow.number("offsetY"), shadow.number("blur"), shadow.number("light"),
                 shadow.number("dark")};
  spec.hover = byMode(surface.record("hover"), numberOf);
  const auto selection = surface.record("selection");
  spec.selection = {selection.number("inset"), selection.number("shade"), selection.number("highlight")};
  const auto strip = surface.record("strip");
  spec.strip = {strip.number("width"), strip.number("anchorSpan"), strip.number("heightStep"),
                strip.number("darkScrim")};
  return spec;
}

CandidateBubbleSpec readBubble(const Record& bubble, JsonRecordReader& reader) {
  CandidateBubbleSpec spec;
  const auto style = bubble.string("style");
  if (const auto parsed = fromRawValue<CandidateBubbleSpec::Style>(style)) {
    spec.style = *parsed;
  } else {
    reader.fail("bubble.style: 未知样式 " + style);
  }
  spec.radius = bubble.number("radius");
  spec.tailWidth = bubble.number("tailWidth");
  spec.tailHeight = bubble.number("tailHeight");
  spec.edgeInset = bubble.number("edgeInset");
  spec.ornamentSize = bubble.number("ornamentSize");
  spec.restingOpacity = bubble.number("restingOpacity");
  spec.minVerticalPadding = bubble.number("minVerticalPadding");
  spec.minItemGap = bubble.number("minItemGap");
  return spec;
}

CandidateSkinCatalog::Palette readPalette(const Record& palette) {
  return {palette.string("bg"),
          palette.string("border"),
          palette.string("text"),
          palette.string("index"),
          palette.string("accent"),
          palette.string("accentText"),
          palette.optionalString("frost"),
          palette.optionalNumber("frostAlpha")};
}

CandidateSkinCatalog::Entry readEntry(const Record& entry, JsonRecordReader& reader) {
  CandidateSkinCatalog::Entry result;
  result.id = entry.string("id");
  if (const auto bubble = entry.optionalRecord("bubble")) result.bubble = readBubble(*bubble, reader);
  result.backdrop = entry.optionalString("backdrop");
  result.stripY = entry.optionalNumber("stripY");
  result.light = readPalette(entry.record("light"));
  result.dark = readPalette(entry.record("dark"));
  return result;
}

}  // namespace

Result<CandidateSkinCatalog, ResourceError> CandidateSkinCatalog::decode(std::string_view json) {
  const auto document = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return ResourceError{"JSON 无法解析"};
  JsonRecordReader reader;
  const auto root = reader.root(document);
  CandidateSkinCatalog catalog;
  catalog.surface = readSurface(root.record("surface"));
  const auto& skins = root.array("skins");
  for (std::size_t i = 0; i < skins.size(); ++i)
    catalog.skins.push_back(readEntry(root.element(skins[i], i, "skins"), reader));
  if (reader.fault()) return ResourceError{*reader.fault()};

  constexpr auto expected = allCases<CandidateSkin>();
  bool matches = catalog.skins.size() == expected.size();
  for (std::size_t i = 0; matches && i < expected.size(); ++i)
    matches = catalog.skins[i].id == rawValue(expected[i]);
  if (!matches) return ResourceError{"皮肤列表与皮肤定义的顺序不一致"};
  return catalog;
}

const CandidateSkinCatalog& CandidateSkinCatalog::shared() {
  static const CandidateSkinCatalog catalog = decodeBundledResourceOrStop(resourceName, decode);
  return catalog;
}

const CandidateSkinCatalog::Entry* CandidateSkinCatalog::entry(CandidateSkin skin) const {
  for (const auto& candidate : skins) {
    if (candidate.id == rawValue(skin)) return &candidate;
  }
  return nullptr;
}

const std::optional<CandidateBubbleSpec>& bubble(CandidateSkin skin) {
  const auto* entry = CandidateSkinCatalog::shared().entry(skin);
  if (entry == nullptr) {
    stopForBrokenResource(CandidateSkinCatalog::resourceName, {"缺少皮肤 " + std::string(rawValue(skin))});
  }
  return entry->bubble;
}

const CandidateSurfaceSpec& surface() { return CandidateSkinCatalog::shared().surface; }

}  // namespace tolv::core
