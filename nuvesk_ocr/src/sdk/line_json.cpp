#include "sdk/line_json.h"

#include <nlohmann/json.hpp>

namespace nuvesk::ocr {

std::string LineJson(const char* text, float score, const tag_NUVESK_TEXT_RECT* rect) {
  const tag_NUVESK_TEXT_RECT corners = rect != nullptr ? *rect : tag_NUVESK_TEXT_RECT{};
  // nlohmann::json keeps object members sorted by key.
  const nlohmann::json line = {
      {"bottom_left_x", corners.bottom_left.x},   {"bottom_left_y", corners.bottom_left.y},
      {"bottom_right_x", corners.bottom_right.x}, {"bottom_right_y", corners.bottom_right.y},
      {"score", static_cast<double>(score)},      {"top_left_x", corners.top_left.x},
      {"top_left_y", corners.top_left.y},         {"top_right_x", corners.top_right.x},
      {"top_right_y", corners.top_right.y},       {"txt", text != nullptr ? text : ""},
  };
  return nlohmann::json::array({line}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace nuvesk::ocr
