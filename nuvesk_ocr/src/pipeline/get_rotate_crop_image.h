#pragma once

#include <array>

#include <opencv2/core.hpp>

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// Cuts one text box (corners x0, y0 .. x3, y3 from top-left clockwise) out of
// src at its own size as an upright image; a crop at least 1.5 times as tall
// as wide is turned 90 degrees counter-clockwise. The box must lie inside src.
// src is never changed; the result owns its pixels.
cv::Mat GetRotateCropImage(const cv::Mat& src, const std::array<int, 8>& box);

// Cuts one text box straight to target_height rows. The box's width is
// scaled by direction_scale * target_height / box height, horizontal margins
// of expand_w_ratio * target_height columns are added on both sides and
// the box's height is mapped between vertical margins of expand_h_pixel
// rows. With rotate_tall on, a tall box is made upright at
// extra_scale * target_height columns first and then turned 90 degrees
// counter-clockwise. Pixels from outside src take the value 127.
cv::Mat GetRotateCropImageToTargetHeight(const cv::Mat& src, const std::array<int, 8>& box, int target_height,
                                         float direction_scale, int expand_h_pixel, float expand_w_ratio,
                                         bool rotate_tall, float extra_scale);

// The box lengthened at both ends of its line by end_share times its
// thickness, within an image of image_size. A box at least 1.5 times as tall
// as wide is a line running from its top edge to its bottom edge. A box
// without width or height comes back as it is.
std::array<int, 8> LengthenLine(const std::array<int, 8>& box, float end_share, const cv::Size& image_size);

// Cuts one line as GetRotateCropImage does, reaching past either end of its
// box as far as ink runs on from inside it without a blank column, and at
// most end_share times the box's thickness (LengthenLine), with one blank
// column kept after ink reached: the detector's box may end inside a line's last mark (a full
// stop standing apart), while blank space past a box is left out (the
// recogniser may read a character's left part as a character of its own).
// Ink is what lies beyond the Otsu threshold of the box's own part, on the
// other side from its first and last rows, which lie above and below the
// text. With end_share 0 the cut is the box's.
cv::Mat CutLineReachingInk(const cv::Mat& src, const std::array<int, 8>& box, float end_share);

// The line turned by `rotation` (cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180 or
// cv::ROTATE_90_COUNTERCLOCKWISE) into pixels of its own: a line image may
// share its pixels with the caller's page, which must not change.
cv::Mat TurnLineImage(const cv::Mat& line, cv::RotateFlags rotation);

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
