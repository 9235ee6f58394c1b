#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "pipeline/ocr_result.h"
#include "pipeline/sorted_boxes.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// How a page lies in its image: upright, turned by 180°, or turned a quarter
// so that its lines run down the image (also how vertical Chinese is read:
// columns from right to left, each from the top).
enum class PageFrame { kUpright, kUpsideDown, kTurnedClockwise, kTurnedCounterClockwise };

// True when a box is at least 1.5 times as tall as wide: its line is cut out
// turned a quarter counter-clockwise.
bool IsTallBox(const DetBox& box);

// True when more than half of a page's lines had to be turned by 180° to
// be read: the page itself lies upside down.
bool PageIsUpsideDown(const std::vector<bool>& turned_lines);

// The frame of a page from its boxes and which of their line images had to be
// turned by 180° to be read (a tall box is cut out turned a quarter counter-
// clockwise, so the lines of a page turned counter-clockwise come out upside
// down). Mostly tall boxes make a quarter-turned page.
PageFrame FrameOfPage(const std::vector<DetBox>& boxes, const std::vector<bool>& turned_lines);

// Puts the lines of a page of image_size lying in `frame` into the reading
// order of the page upright, columns first (ColumnReadingOrder). Boxes keep
// their corners in the image's own pixels; every per-line list of the result
// that has one entry per box moves with its box.
void OrderForReading(const cv::Size& image_size, PageFrame frame, OCRResult* result);

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
