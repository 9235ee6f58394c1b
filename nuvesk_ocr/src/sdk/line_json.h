#pragma once

// The text a callback put hands over for one recognised line.

#include <string>

#include "engine/nuvesk_kem_ocr.h"

namespace nuvesk::ocr {

// A JSON array holding one object with the corners, "score" and "txt", its
// members in key order and no blank anywhere, for example
// [{"bottom_left_x":10,"bottom_left_y":80,"bottom_right_x":50,
// "bottom_right_y":80,"score":0.5,"top_left_x":10,"top_left_y":20,
// "top_right_x":50,"top_right_y":20,"txt":"abc"}] (one line). The score is
// the float widened to double in its shortest round-trip form (0.9f gives
// 0.8999999761581421, 1 gives 1.0, small values 5e-05), null when not
// finite. Non-ASCII text stays UTF-8; bytes that are not UTF-8 become
// U+FFFD. A null rect gives zero corners.
std::string LineJson(const char* text, float score, const tag_NUVESK_TEXT_RECT* rect);

}  // namespace nuvesk::ocr
