/*
 * Decodes the backdrop catalog from JSON into plain structs and finds items by their id. One
 * reader is passed through all the nested reads and gathers faults, while reading carries on with
 * whatever values it has. decode looks at the fault once at the end, so a partly wrong manifest is
 * built but not returned. shared keeps a single decoded copy for the process.
 */
#include "TolvType/Backdrops/backdrop_manifest.h"

#include <cstdint>
#include <limits>

#include "TolvCore/Catalogs/json_record_reader.h"

namespace tolv::app {
namespace {

using core::JsonRecordReader;
using Record = JsonRecordReader::Record;

// The path leads the messages failed here: a wrong second colour in the third item is reported at
// "items[2].vector.palette[1]".
BackdropVectorSpec readVector(const Record& vector, JsonRecordReader& reader, const std::string& path) {
  BackdropVectorSpec spec;
  spec.kind = vector.string("kind");
  const auto& palette = vector.array("palette");
  for (std::size_t i = 0; i < palette.size(); ++i) {
    if (!palette[i].is_string()) {
      reader.fail(path + ".vector.palette[" + std::to_string(i) + "]: 需要字符串");
      // One report is enough, as the whole manifest is refused anyway.
      break;
    }
    spec.palette.push_back(palette[i].get<std::string>());
  }
  const auto seed = vector.integer("seed");
  // Accepts 0 to 4294967295. The cast below also runs for a refused seed, but that value goes
  // nowhere because decode returns the fault.
  if (seed < 0 || seed > std::numeric_limits<std::uint32_t>::max()) {
    reader.fail(path + ".vector.seed: 需要 32 位无符号整数");
  }
  spec.seed = static_cast<std::uint32_t>(seed);
  return spec;
}

BackdropManifest::Item readItem(const Record& item, JsonRecordReader& reader, const std::string& path) {
  BackdropManifest::Item result;
  result.id = item.string("id");
  result.file = item.optionalString("file");
  // Without a vector the field stays empty, and BackdropImages::cover then turns to the file.
  if (const auto vector = item.optionalRecord("vector")) result.vector = readVector(*vector, reader, path);
  result.focusX = item.number("focusX");
  result.focusY = item.number("focusY");
  result.stripY = item.number("stripY");
  result.tone = item.string("tone");
  return result;
}

}  // namespace

core::Result<BackdropManifest, core::ResourceError> BackdropManifest::decode(std::string_view json) {
  // With exceptions off, broken text yields a discarded value that the next line turns into an
  // error.
  const auto document = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return core::ResourceError{"JSON 无法解析"};
  JsonRecordReader reader;
  const auto root = reader.root(document);
  BackdropManifest manifest;
  manifest.defaultId = root.string("default");
  const auto& items = root.array("items");
  for (std::size_t i = 0; i < items.size(); ++i) {
    manifest.items.push_back(
        readItem(root.element(items[i], i, "items"), reader, "items[" + std::to_string(i) + "]"));
  }
  const auto sidebar = root.record("sidebar");
  // Values are matched to fields by position here and in the two groups below. Reordering the
  // numbers, or the struct's fields, would still compile and mix them up.
  manifest.sidebar = {sidebar.number("bandHeight"), sidebar.number("minBandHeight"),
                      sidebar.number("fadeAbove"), sidebar.number("fadeBelow"), sidebar.number("darkScrim")};
  const auto bar = root.record("statusBar");
  manifest.statusBar = {
      bar.number("height"),        bar.number("horizontalPadding"), bar.number("dragHandleWidth"),
      bar.number("gap"),           bar.number("iconButtonWidth"),   bar.number("cornerRadius"),
      bar.number("punctMinWidth"), bar.number("punctPillHeight"),   bar.number("tintLight"),
      bar.number("tintDark"),      bar.number("highlight")};
  const auto thumbnail = root.record("thumbnail");
  manifest.thumbnail = {thumbnail.number("width"), thumbnail.number("height"), thumbnail.number("radius")};
  // Must stay after the last read, or faults found later would go unnoticed.
  if (reader.fault()) return core::ResourceError{*reader.fault()};
  return manifest;
}

const BackdropManifest& BackdropManifest::shared() {
  // Initialised once even when several threads make the first call together.
  static const BackdropManifest manifest = core::decodeBundledResourceOrStop(resourceName, decode);
  return manifest;
}

const BackdropManifest::Item* BackdropManifest::item(core::Backdrop backdrop) const {
  const auto id = core::rawValue(backdrop);
  for (const auto& candidate : items) {
    // The pointer leads into items, so it holds only while the manifest lives and its items stay
    // unchanged. With duplicate ids the first one wins.
    if (candidate.id == id) return &candidate;
  }
  return nullptr;
}

}  // namespace tolv::app
