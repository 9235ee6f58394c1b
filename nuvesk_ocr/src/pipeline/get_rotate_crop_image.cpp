/*
 * Cuts text lines out of an image as upright, horizontal pictures. A box's corners run around it
 * from p0, with p0 to p1 as the top edge and p0 to p3 as the left edge; these two edges give the
 * size of the cut and decide whether the line is tall. A perspective warp straightens the box, and
 * a tall result can then be turned a quarter so that it reads left to right. One variant lengthens
 * the box first and trims the cut back to where the ink ends, another warps straight to a wanted
 * height.
 */
#include "pipeline/get_rotate_crop_image.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

struct EdgeLengths {
  int top;   // p0 to p1
  int left;  // p0 to p3
};

EdgeLengths EdgesOf(const std::array<cv::Point, 4>& p) {
  const auto length = [](cv::Point a, cv::Point b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    // Lengths are truncated to whole pixels: from (0,0) to (10,10) is 14.14 and counts as 14.
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
  };
  return {length(p[0], p[1]), length(p[0], p[3])};
}

// Tall means at least one and a half times as high as wide: 30 x 20 is tall, 29 x 20 is not.
bool IsTall(int height, int width) {
  return static_cast<double>(static_cast<float>(height)) >=
         static_cast<double>(static_cast<float>(width)) * 1.5;
}

std::array<cv::Point, 4> CornersOf(const std::array<int, 8>& box) {
  return {cv::Point(box[0], box[1]), cv::Point(box[2], box[3]), cv::Point(box[4], box[5]),
          cv::Point(box[6], box[7])};
}

// The corners are paired by index, so both arrays must go around the box in the same order.
cv::Mat PerspectiveTo(const std::array<cv::Point, 4>& from, const std::array<cv::Point2f, 4>& to) {
  const std::array<cv::Point2f, 4> source{cv::Point2f(from[0]), cv::Point2f(from[1]), cv::Point2f(from[2]),
                                          cv::Point2f(from[3])};
  return cv::getPerspectiveTransform(source.data(), to.data());
}

// Transposing and then reversing the rows turns the image a quarter
// counter-clockwise: a column read top to bottom becomes a row read left to
// right.
cv::Mat TurnCounterClockwise(const cv::Mat& image) {
  cv::Mat turned;
  cv::transpose(image, turned);
  cv::flip(turned, turned, 0);
  return turned;
}

}  // namespace

std::array<int, 8> LengthenLine(const std::array<int, 8>& box, float end_share, const cv::Size& image_size) {
  const std::array<cv::Point, 4> corners = CornersOf(box);
  const EdgeLengths edges = EdgesOf(corners);
  // A box without a measurable edge has no direction to grow in, and the division by length below
  // would fail. The negated test also turns NaN away.
  if (edges.top <= 0 || edges.left <= 0 || !(end_share > 0.0f)) return box;
  // Along the line: from the start corners (0 and 3, or 0 and 1 for a tall
  // line) away from the end corners.
  const bool tall = IsTall(edges.left, edges.top);
  const cv::Point along = tall ? corners[3] - corners[0] : corners[1] - corners[0];
  const double length = std::hypot(along.x, along.y);
  const double margin = end_share * (tall ? edges.top : edges.left);
  // The line's unit direction times the margin. For (100,50), (300,50), (300,90), (100,90) and an
  // end_share of 0.5 the margin is 0.5 * 40 = 20 and the step (20, 0), so the box then runs from x
  // = 80 to x = 320 with its height unchanged.
  const cv::Point2d step(along.x * margin / length, along.y * margin / length);
  // Corner 0 is at the start and corner 2 at the end in both cases. Corner 1 belongs to the start
  // of a tall line, corner 3 to the start of a wide one.
  const bool at_start[4] = {true, tall, false, !tall};
  std::array<int, 8> lengthened{};
  for (int k = 0; k < 4; ++k) {
    const cv::Point2d moved = cv::Point2d(corners[k]) + (at_start[k] ? -step : step);
    // The full width is allowed as a coordinate, not width - 1, because the cut treats the largest
    // x as an exclusive edge. The same holds for the height.
    lengthened[2 * k] = std::clamp(static_cast<int>(std::lround(moved.x)), 0, image_size.width);
    lengthened[2 * k + 1] = std::clamp(static_cast<int>(std::lround(moved.y)), 0, image_size.height);
  }
  return lengthened;
}

cv::Mat GetRotateCropImage(const cv::Mat& src, const std::array<int, 8>& box) {
  std::array<cv::Point, 4> corners = CornersOf(box);
  const auto [min_x, max_x] = std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
  const auto [min_y, max_y] = std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
  // The box must lie within src, as OpenCV raises an error for a rectangle that reaches outside
  // it.
  const cv::Mat region = src(cv::Rect(min_x, min_y, max_x - min_x, max_y - min_y)).clone();
  // The corners now count from the region's own origin, as the warp reads from the region and not
  // from src.
  for (auto& corner : corners) corner -= cv::Point(min_x, min_y);

  const EdgeLengths edges = EdgesOf(corners);
  const float w = static_cast<float>(edges.top);
  const float h = static_cast<float>(edges.left);
  const cv::Mat transform =
      PerspectiveTo(corners, {cv::Point2f(0, 0), cv::Point2f(w, 0), cv::Point2f(w, h), cv::Point2f(0, h)});
  cv::Mat warped;
  cv::warpPerspective(region, warped, transform, cv::Size(edges.top, edges.left), cv::INTER_LINEAR,
                      cv::BORDER_CONSTANT, cv::Scalar::all(0));
  if (IsTall(warped.rows, warped.cols)) return TurnCounterClockwise(warped);
  return warped;
}

cv::Mat CutLineReachingInk(const cv::Mat& src, const std::array<int, 8>& box, float end_share) {
  const std::array<int, 8> lengthened = LengthenLine(box, end_share, src.size());
  const cv::Mat line = GetRotateCropImage(src, lengthened);
  // When the box did not change there are no added columns to trim.
  if (lengthened == box || line.empty()) return line;
  // The cut's columns past the box: as far as the start corner (0) and the
  // end corner (1, or 3 for a line down a tall box) moved. A tall cut is
  // turned so that its start comes first.
  const std::array<cv::Point, 4> before = CornersOf(box);
  const std::array<cv::Point, 4> after = CornersOf(lengthened);
  const EdgeLengths edges = EdgesOf(before);
  const int end_corner = IsTall(edges.left, edges.top) ? 3 : 1;
  const auto moved = [&](int k) {
    const cv::Point d = after[k] - before[k];
    return static_cast<int>(std::lround(std::hypot(d.x, d.y)));
  };
  // Measured from the clamped corners, so a box that starts 5 pixels from the image's edge has a
  // start margin of at most 5. Limiting the margins to the cut's columns keeps the width of own
  // from going negative.
  const int start_margin = std::min(moved(0), line.cols);
  const int end_margin = std::min(moved(end_corner), line.cols - start_margin);
  const cv::Rect own(start_margin, 0, line.cols - start_margin - end_margin, line.rows);
  // Without columns of its own the box offers nothing to take a threshold from.
  if (own.width <= 0) return line;

  cv::Mat grey;
  if (line.channels() == 1) {
    grey = line;
  } else {
    cv::cvtColor(line, grey, line.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
  }
  cv::Mat binary;
  // Only the threshold value is used further. It comes from the box's own columns, so whatever
  // lies in the added margins cannot shift it.
  const double threshold = cv::threshold(grey(own), binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
  // The box's first and last rows lie above and below the text: background.
  const double edge_rows =
      (cv::mean(grey(own).row(0))[0] + cv::mean(grey(own).row(own.height - 1))[0]) / 2.0;
  // If the edge rows average 230 and the threshold is 120, the background is light and pixels of
  // 120 or less are ink. For light text on a dark ground the test is reversed.
  const bool dark_ink = edge_rows > threshold;
  cv::Mat ink;
  cv::compare(grey, threshold, ink, dark_ink ? cv::CMP_LE : cv::CMP_GT);
  const auto inked = [&](int column) { return cv::countNonZero(ink.col(column)) > 0; };
  // right is the first column not kept. It moves on while the next column holds ink, so a stroke
  // cut by the box is followed to its first gap or the end of the cut.
  int right = own.x + own.width;
  while (right < line.cols && inked(right)) ++right;
  // One further column is kept only if the edge moved. With own ending at 220 and ink in columns
  // 220 to 226, right becomes 227 and then 228; without ink at 220 it stays there.
  if (right > own.x + own.width) right = std::min(line.cols, right + 1);
  int left = own.x;
  while (left > 0 && inked(left - 1)) --left;
  if (left < own.x) left = std::max(0, left - 1);
  // The result shares its pixels with the cut rather than copying them.
  return line(cv::Rect(left, 0, right - left, line.rows));
}

// Warps the box directly to the target height in a single resampling. Insetting the destination
// corners leaves room for margins, which the warp fills with the box's real surroundings in src.
// The target height and the edge it is compared with must be above zero, as both are divisors.
cv::Mat GetRotateCropImageToTargetHeight(const cv::Mat& src, const std::array<int, 8>& box, int target_height,
                                         float direction_scale, int expand_h_pixel, float expand_w_ratio,
                                         bool rotate_tall, float extra_scale) {
  const std::array<cv::Point, 4> corners = CornersOf(box);
  const EdgeLengths edges = EdgesOf(corners);
  const int H = target_height;
  const bool turn = rotate_tall && IsTall(edges.left, edges.top);

  cv::Size size;
  std::array<cv::Point2f, 4> destination;
  if (!turn) {
    // A box 200 wide and 64 high at target height 32 has a scale of 2 and so 100 columns. An
    // expand_w_ratio of 0.25 adds 8 on both sides: W is 116 and the text spans 8 to 108.
    const float scale = static_cast<float>(static_cast<double>(edges.left) / H);
    const int margin = static_cast<int>(expand_w_ratio * static_cast<float>(H));
    const int W = static_cast<int>(direction_scale * (static_cast<float>(edges.top) / scale)) + 2 * margin;
    const float eh = static_cast<float>(expand_h_pixel);
    destination = {cv::Point2f(margin, eh), cv::Point2f(W - margin, eh), cv::Point2f(W - margin, H - eh),
                   cv::Point2f(margin, H - eh)};
    size = cv::Size(W, H);
  } else {
    // The tall box is warped upright and turned afterwards, so Wt becomes the height of the
    // returned line and Ht its length. The margins along the reading direction are therefore at
    // the top and bottom here.
    const float scale = static_cast<float>(extra_scale * (static_cast<double>(edges.top) / H));
    const int Wt = static_cast<int>(static_cast<float>(H) * extra_scale);
    const int margin = static_cast<int>(expand_w_ratio * static_cast<float>(Wt));
    const int n = static_cast<int>(static_cast<float>(expand_h_pixel) * extra_scale);
    const int Ht = static_cast<int>(direction_scale * (static_cast<float>(edges.left) / scale)) + 2 * margin;
    destination = {cv::Point2f(n, margin), cv::Point2f(Wt - n, margin), cv::Point2f(Wt - n, Ht - margin),
                   cv::Point2f(n, Ht - margin)};
    size = cv::Size(Wt, Ht);
  }

  cv::Mat warped;
  // Reading from all of src gives the margins true image content; only what falls outside the
  // image is filled with 127.
  cv::warpPerspective(src, warped, PerspectiveTo(corners, destination), size, cv::INTER_LINEAR,
                      cv::BORDER_CONSTANT, cv::Scalar::all(127));
  return turn ? TurnCounterClockwise(warped) : warped;
}

// Writes into a new image, so the given line keeps its orientation.
cv::Mat TurnLineImage(const cv::Mat& line, cv::RotateFlags rotation) {
  cv::Mat turned;
  cv::rotate(line, turned, rotation);
  return turned;
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
