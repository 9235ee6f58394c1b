/*
 * Turns the JSON text of the bundled menu metrics into one SelectionMenuMetrics value, which
 * shared() decodes once and hands out by reference for the rest of the run.
 */
#include "TolvType/Kit/Dropdown/selection_menu_metrics.h"

#include "TolvCore/Catalogs/json_record_reader.h"

namespace tolv::app {

core::Result<SelectionMenuMetrics, core::ResourceError> SelectionMenuMetrics::decode(std::string_view json) {
  const auto document = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return core::ResourceError{"JSON 无法解析"};
  core::JsonRecordReader reader;
  const auto root = reader.root(document);
  // The braces fill the members by position, so these reads must keep the order of the
  // declarations in the header; swapping two would still compile and mix up their values.
  const SelectionMenuMetrics metrics{root.number("minimumWidth"),    root.number("rowHeight"),
                                     root.number("padding"),         root.number("gap"),
                                     root.number("radius"),          root.number("rowRadius"),
                                     root.number("labelSize"),       root.number("checkColumn"),
                                     root.number("horizontalInset"), root.number("separatorHeight")};
  // One check after the ten reads covers them all.
  if (reader.fault()) return core::ResourceError{*reader.fault()};
  return metrics;
}

const SelectionMenuMetrics& SelectionMenuMetrics::shared() {
  static const SelectionMenuMetrics metrics = core::decodeBundledResourceOrStop(resourceName, decode);
  return metrics;
}

}  // namespace tolv::app
