#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/nuvesk_kem_ocr.h"
#include "pipeline/ocr_result.h"

namespace nuvesk::ocr {

// Positions of the result's texts in the order the engine reports them.
// Traditional Mongolian ("mon_i", "mon") laid out in columns (the tallest box
// taller than the widest is wide) gives the lines with a box from left to
// right; everything else keeps the pipeline's order, lines without a box
// included.
std::vector<std::size_t> ReportOrder(const std::string& language,
                                     const fastdeploy::vision::OCRResult& result);

// The corners of line i as the line callback receives them; all zero when
// the line has no box.
tag_NUVESK_TEXT_RECT TextRectOf(const fastdeploy::vision::OCRResult& result, std::size_t i);

}  // namespace nuvesk::ocr
