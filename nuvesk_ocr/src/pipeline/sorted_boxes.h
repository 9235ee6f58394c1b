#pragma once

#include <array>
#include <vector>

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// Corners x0, y0, x1, y1, x2, y2, x3, y3 from top-left clockwise.
using DetBox = std::array<int, 8>;

// True when box a comes before box b in reading order: by top-left y, then
// by top-left x.
bool CompareBox(const DetBox& a, const DetBox& b);

// Puts boxes into reading order: top to bottom, and left to right among
// neighbours whose top-left corners lie within 9 rows of each other.
void SortBoxes(std::vector<DetBox>& boxes);

// As SortBoxes, keeping each class with its box. classes must be empty or
// as long as boxes; otherwise the mismatch is logged and neither list moves.
void SortBoxesWithClasses(std::vector<DetBox>& boxes, std::vector<int>& classes);

// Positions of keys in ascending key order; keys that are not numbers go last.
std::vector<int> ArgSort(const std::vector<float>& keys);

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
