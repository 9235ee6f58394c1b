/*
 * Decodes the style in one straight pass: the reader remembers the first fault while the fields
 * are filled, and the result is judged only at the end. The shared style runs the same decoder
 * once over the bundled file.
 */
#include "TolvCore/Catalogs/hud_style.h"

#include <string>

#include "TolvCore/Catalogs/json_record_reader.h"

namespace tolv::core {

Result<HudStyle, ResourceError> HudStyle::decode(std::string_view json) {
  const auto document = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return ResourceError{"JSON 无法解析"};
  JsonRecordReader reader;
  const auto root = reader.root(document);
  HudStyle style;
  style.version = root.integer("version");
  style.colorSource = root.string("colorSource");
  const auto recording = root.record("recording");
  // The values are matched to members by position, and all are doubles, so a changed order here or
  // in the struct would compile and silently swap sizes.
  style.recording = {recording.number("height"),         recording.number("radius"),
                     recording.number("inset"),          recording.number("waveformWidth"),
                     recording.number("waveformHeight"), recording.number("stopSize")};
  const auto language = root.record("language");
  style.language = {language.number("height"), language.number("radius"), language.number("inset")};
  const auto typography = root.record("typography");
  style.typography = {typography.number("size"), typography.number("weight")};
  const auto motion = root.record("motion");
  style.motion = {motion.number("enterMs"), motion.number("exitMs"), motion.number("transitionMs"),
                  motion.number("offset")};
  const auto material = root.record("material");
  style.material = {material.number("opacity"), material.number("borderOpacity"),
                    material.number("shadowLight"), material.number("shadowDark")};
  // Comes before the value checks: a missing version reads as 0 and would otherwise be reported as
  // unsupported version 0 instead of as missing.
  if (reader.fault()) return ResourceError{*reader.fault()};
  if (style.version != kVersion) return ResourceError{"不支持的版本 " + std::to_string(style.version)};
  if (style.colorSource != kColorSource) return ResourceError{"colorSource 必须是 appTheme"};
  return style;
}

const HudStyle& HudStyle::shared() {
  static const HudStyle style = decodeBundledResourceOrStop(resourceName, decode);
  return style;
}

}  // namespace tolv::core
