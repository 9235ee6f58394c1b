#pragma once

// Debug output of the pipeline (line images and matrices of the classifier
// and the recogniser, the multi-language parameter dump). Only builds
// configured with NUVESK_OCR_DEBUG_DUMPS write it, and only into a folder of
// the writing process's own, never into the current directory: a switch in
// a downloaded model pack must not make the library litter or overwrite
// files of the host.

#include <filesystem>

#include <opencv2/core.hpp>

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// Whether this build of the library writes debug output at all.
bool DebugDumpsBuilt();

// A folder only this process uses (mode 0700), made on first use under
// $TMPDIR (else /tmp) and kept for the process's life; empty when it cannot
// be made. Builds without debug output never make it.
std::filesystem::path DebugDumpFolder();

// Writes `image` as the JPEG `file`; nothing in builds without debug output,
// which read and write images without OpenCV's codecs.
void WriteDumpImage(const std::filesystem::path& file, const cv::Mat& image);

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
