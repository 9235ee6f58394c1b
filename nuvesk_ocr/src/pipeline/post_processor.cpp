/*
 * Finds text boxes in a probability map by tracing the blobs of a bitmap, scoring them against the
 * map and enlarging those that pass. FindCandidates holds the shared steps and takes the scoring
 * as a callback, so extraction with and without classes differs only there. A score is taken
 * through a ScoreWindow, a small mask laid over part of the map, and the same mask serves the
 * class vote. FilterTagDetRes is the later step: it carries the boxes over to the target image's
 * size and drops the tiny ones. The methods keep no state between calls.
 */
#include "pipeline/post_processor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <opencv2/imgproc.hpp>
#include <polyclipping/clipper.hpp>

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// The contour search may return far more blobs on noisy maps; the rest are
// never looked at.
constexpr std::size_t kMaxCandidates = 1000;
// Compared with the longer side in bitmap pixels, so a thin blob passes if it is long enough.
constexpr float kMinSide = 3.0f;
// A box must keep this longer side after enlargement.
constexpr float kMinUnclippedSide = kMinSide + 2.0f;
// Masks smaller than this are voted on at every pixel whatever the step.
constexpr int kVoteSamplingMinExtent = 21;

// Needs a limit of at least 1, as there is no valid index below that.
int ClampToIndex(int value, int limit) {
  if (value >= limit) return limit - 1;
  if (value < 0) return 0;
  return value;
}

// The clamped bounding rectangle of a polygon on the probability map, with
// the polygon moved into its coordinates.
struct ScoreWindow {
  // Lies within the map, while the polygon may reach outside it; fillPoly clips what falls beyond
  // the mask.
  cv::Rect rect;
  std::vector<cv::Point> polygon;

  cv::Mat Mask() const {
    // Pixels inside the polygon or on its outline become 1, the value ForEachVotingPixel looks
    // for.
    cv::Mat mask = cv::Mat::zeros(rect.height, rect.width, CV_8UC1);
    std::vector<std::vector<cv::Point>> polygons{polygon};
    cv::fillPoly(mask, polygons, cv::Scalar(1), cv::LINE_8, 0);
    return mask;
  }
};

// xs and ys are the polygon's coordinates as given (floats for boxes, ints
// for contours); corners enter the mask truncated toward zero.
template <typename T>
ScoreWindow MakeScoreWindow(const std::vector<T>& xs, const std::vector<T>& ys, const cv::Mat& pred) {
  // The lists must not be empty, because the iterators are dereferenced below.
  const auto [min_x, max_x] = std::minmax_element(xs.begin(), xs.end());
  const auto [min_y, max_y] = std::minmax_element(ys.begin(), ys.end());
  const int xmin = ClampToIndex(static_cast<int>(std::floor(*min_x)), pred.cols);
  const int xmax = ClampToIndex(static_cast<int>(std::ceil(*max_x)), pred.cols);
  const int ymin = ClampToIndex(static_cast<int>(std::floor(*min_y)), pred.rows);
  const int ymax = ClampToIndex(static_cast<int>(std::ceil(*max_y)), pred.rows);
  // Both ends are inclusive, hence the + 1: x from 2.3 to 5.6 covers columns 2 to 6, a width of 5.
  ScoreWindow window{cv::Rect(xmin, ymin, xmax - xmin + 1, ymax - ymin + 1), {}};
  window.polygon.reserve(xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // Shifts by the clamped minimum, so the polygon keeps its place on the map: a corner at x = -3
    // stays at -3 in a window starting at column 0.
    window.polygon.emplace_back(static_cast<int>(xs[i]) - xmin, static_cast<int>(ys[i]) - ymin);
  }
  return window;
}

ScoreWindow BoxWindow(const FloatBox& box, const cv::Mat& pred) {
  std::vector<float> xs;
  std::vector<float> ys;
  for (const auto& point : box) {
    xs.push_back(point[0]);
    ys.push_back(point[1]);
  }
  return MakeScoreWindow(xs, ys, pred);
}

ScoreWindow ContourWindow(const std::vector<cv::Point>& contour, const cv::Mat& pred) {
  std::vector<int> xs;
  std::vector<int> ys;
  for (const auto& point : contour) {
    xs.push_back(point.x);
    ys.push_back(point.y);
  }
  return MakeScoreWindow(xs, ys, pred);
}

// The view of pred has exactly the mask's size, as cv::mean requires. A mask without set pixels
// gives 0.
float MeanUnderMask(const cv::Mat& pred, const ScoreWindow& window, const cv::Mat& mask) {
  return static_cast<float>(cv::mean(pred(window.rect), mask)[0]);
}

// Visits the mask pixels that take part in the class vote: every step-th row
// and column of a mask with at least 21 of them, every one otherwise.
template <typename Visit>
void ForEachVotingPixel(const cv::Mat& mask, int class_vote_step, Visit visit) {
  // A step below 1 would keep the loops from advancing.
  const int step = std::max(class_vote_step, 1);
  // Rows and columns decide separately: a mask of 10 rows and 40 columns with step 3 is read at
  // every row but only every third column.
  const int row_step = mask.rows >= kVoteSamplingMinExtent ? step : 1;
  const int col_step = mask.cols >= kVoteSamplingMinExtent ? step : 1;
  for (int r = 0; r < mask.rows; r += row_step) {
    for (int c = 0; c < mask.cols; c += col_step) {
      if (mask.at<uchar>(r, c) == 1) visit(r, c);
    }
  }
}

// The most voted class, the lowest on a tie. Class map values without a
// counter (at or above class_num) cast no vote.
int VoteClass(const cv::Mat& mask, const ScoreWindow& window, const cv::Mat& class_map, int class_num,
              int class_vote_step) {
  if (class_num <= 0) return 0;
  std::vector<int> counts(static_cast<std::size_t>(class_num), 0);
  ForEachVotingPixel(mask, class_vote_step, [&](int r, int c) {
    // The window's offset turns mask positions into map positions, so class_map must hold 8-bit
    // values and cover the same area as pred.
    const int class_id = class_map.at<uchar>(window.rect.y + r, window.rect.x + c);
    if (class_id < class_num) ++counts[static_cast<std::size_t>(class_id)];
  });
  // max_element returns the first of equal maxima: counts 2, 5, 5 give class 1, and no votes at
  // all give class 0.
  return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// One accepted box, already scaled to pred's size, with its class kept beside it so that the two
// cannot drift apart.
struct Candidate {
  IntBox box;
  int class_id = 0;
};

// The steps shared by both box extractions. score_of(contour, mini_box,
// class_id) scores one candidate and may set its class.
template <typename ScoreOf>
std::vector<Candidate> FindCandidates(const PostProcessor& geometry, const cv::Mat& pred,
                                      const cv::Mat& bitmap, float box_thresh, float unclip_ratio,
                                      ScoreOf score_of) {
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Vec4i> hierarchy;
  // RETR_LIST returns the outlines of holes as well as of blobs, without nesting, so both kinds go
  // through the tests below.
  cv::findContours(bitmap, contours, hierarchy, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE, cv::Point(0, 0));

  const float width = static_cast<float>(bitmap.cols);
  const float height = static_cast<float>(bitmap.rows);
  const float dest_width = static_cast<float>(pred.cols);
  const float dest_height = static_cast<float>(pred.rows);

  std::vector<Candidate> candidates;
  const std::size_t count = std::min(contours.size(), kMaxCandidates);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& contour = contours[i];
    // Fewer than three points enclose no area.
    if (contour.size() < 3) continue;

    float longer_side = 0.0f;
    // Also sets longer_side, which the next test reads. This size test must precede UnClip, which
    // divides by the box's perimeter.
    const FloatBox mini_box = geometry.GetMiniBoxes(cv::minAreaRect(contour), longer_side);
    if (longer_side < kMinSide) continue;

    int class_id = 0;
    const float score = score_of(contour, mini_box, class_id);
    // Written so that a threshold equal to the score passes.
    if (box_thresh > score) continue;

    const cv::RotatedRect enlarged = geometry.UnClip(mini_box, unclip_ratio);
    // Catches the 1 by 1 rectangle that UnClip returns when the offset yields no points.
    if (static_cast<double>(enlarged.size.height) < 1.001 &&
        static_cast<double>(enlarged.size.width) < 1.001) {
      continue;
    }
    // Overwrites longer_side with the enlarged box's value, which has to meet the stricter limit.
    const FloatBox final_box = geometry.GetMiniBoxes(enlarged, longer_side);
    if (longer_side < kMinUnclippedSide) continue;

    Candidate candidate{IntBox(4, std::vector<int>(2)), class_id};
    for (std::size_t n = 0; n < 4; ++n) {
      // Scales from bitmap to map size: with a bitmap 320 wide and a map 640 wide, x = 100.2
      // becomes 200. The clamp allows dest_width itself, one past the last column; FilterTagDetRes
      // later limits points to the last pixel.
      const float x = std::roundf(final_box[n][0] / width * dest_width);
      const float y = std::roundf(final_box[n][1] / height * dest_height);
      candidate.box[n][0] = static_cast<int>(std::clamp(x, 0.0f, dest_width));
      candidate.box[n][1] = static_cast<int>(std::clamp(y, 0.0f, dest_height));
    }
    candidates.push_back(std::move(candidate));
  }
  return candidates;
}

// Any other value, including a misspelt one, selects the fast score.
bool IsSlowScoreMode(const std::string& score_mode) { return score_mode == "slow"; }

}  // namespace

IntBoxList PostProcessor::BoxesFromBitmap(cv::Mat pred, cv::Mat bitmap, const float& box_thresh,
                                          const float& unclip_ratio, const std::string& score_mode) const {
  const bool slow = IsSlowScoreMode(score_mode);
  // Slow scoring averages the map under the blob's own outline; fast scoring averages it under the
  // surrounding rectangle, which may include background and so lower the score.
  auto candidates =
      FindCandidates(*this, pred, bitmap, box_thresh, unclip_ratio,
                     [&](const std::vector<cv::Point>& contour, const FloatBox& mini_box, int&) {
                       return slow ? PolygonScoreAcc(contour, pred) : BoxScoreFast(mini_box, pred);
                     });
  IntBoxList boxes;
  boxes.reserve(candidates.size());
  for (auto& candidate : candidates) boxes.push_back(std::move(candidate.box));
  return boxes;
}

void PostProcessor::BoxesAndClassesFromBitmap(cv::Mat pred, cv::Mat bitmap, cv::Mat class_map,
                                              const float& box_thresh, const float& unclip_ratio,
                                              const std::string& score_mode, const int& class_num,
                                              const int& class_vote_step, IntBoxList& boxes,
                                              std::vector<int>& classes) const {
  // With one class or none, classes receives nothing and the plain scores are used, so class_map
  // is not read.
  const bool with_classes = class_num > 1;
  const bool slow = IsSlowScoreMode(score_mode);
  auto candidates = FindCandidates(
      *this, pred, bitmap, box_thresh, unclip_ratio,
      [&](const std::vector<cv::Point>& contour, const FloatBox& mini_box, int& class_id) {
        if (!with_classes) {
          return slow ? PolygonScoreAcc(contour, pred) : BoxScoreFast(mini_box, pred);
        }
        float score = 0.0f;
        if (slow) {
          PolygonScoreAndClassAcc(contour, pred, score, class_map, class_num, class_vote_step, class_id);
        } else {
          BoxAndClassScoreFast(mini_box, pred, score, class_map, class_num, class_vote_step, class_id);
        }
        return score;
      });
  // Appends to both lists without clearing them; they match by index only if they matched on
  // entry.
  for (auto& candidate : candidates) {
    boxes.push_back(std::move(candidate.box));
    if (with_classes) classes.push_back(candidate.class_id);
  }
}

IntBoxList PostProcessor::FilterTagDetRes(IntBoxList boxes, const std::vector<int>& classes,
                                          const ImageInfo& img_info, std::vector<int>& out_classes) const {
  // Entries 0 and 1 are the size the boxes are mapped to, 2 and 3 the size they come from; all
  // must be positive. From width 500 to 1000 the ratio is 0.5, so x = 120 becomes 240.
  const int target_width = img_info[0];
  const int target_height = img_info[1];
  const float ratio_w = static_cast<float>(img_info[2]) / static_cast<float>(target_width);
  const float ratio_h = static_cast<float>(img_info[3]) / static_cast<float>(target_height);

  for (auto& box : boxes) {
    // Must come before the side test below, which takes corners 1 and 3 to be the neighbours of
    // corner 0.
    box = OrderPointsClockwise(std::move(box));
    for (auto& point : box) {
      const int x = static_cast<int>(static_cast<float>(point[0]) / ratio_w);
      const int y = static_cast<int>(static_cast<float>(point[1]) / ratio_h);
      point[0] = std::min(std::max(x, 0), target_width - 1);
      point[1] = std::min(std::max(y, 0), target_height - 1);
    }
  }

  IntBoxList kept;
  for (std::size_t n = 0; n < boxes.size(); ++n) {
    const auto& box = boxes[n];
    const auto side = [&](std::size_t corner) {
      const double dx = box[0][0] - box[corner][0];
      const double dy = box[0][1] - box[corner][1];
      // The length is cut to a whole number before the test, so a side of 4.9 counts as 4 and
      // drops the box, while 5 keeps it.
      return static_cast<int>(std::sqrt(dx * dx + dy * dy));
    };
    if (side(1) < 5 || side(3) < 5) continue;
    // Pushed together with the box, so out_classes gains one entry per kept box. A classes list
    // that is not empty must have an entry for every box.
    if (!classes.empty()) out_classes.push_back(classes[n]);
    kept.push_back(box);
  }
  return kept;
}

FloatBox PostProcessor::GetMiniBoxes(cv::RotatedRect box, float& longer_side) const {
  longer_side = std::max(box.size.width, box.size.height);
  cv::Mat corners;
  cv::boxPoints(box, corners);
  FloatBox sorted = Mat2Vector(corners);
  // Sorting by x leaves the two left corners first and the two right ones last; within each pair
  // the smaller y, being higher in the image, is the upper.
  std::sort(sorted.begin(), sorted.end(), XsortFp32);

  // Of two corners with equal y the second of the sorted pair is the upper.
  const bool right_second_is_upper = sorted[3][1] <= sorted[2][1];
  const bool left_second_is_upper = sorted[1][1] <= sorted[0][1];
  const auto& top_right = right_second_is_upper ? sorted[3] : sorted[2];
  const auto& bottom_right = right_second_is_upper ? sorted[2] : sorted[3];
  const auto& top_left = left_second_is_upper ? sorted[1] : sorted[0];
  const auto& bottom_left = left_second_is_upper ? sorted[0] : sorted[1];
  return {top_left, top_right, bottom_right, bottom_left};
}

// The shoelace sum gives twice the signed area, and fabs makes the direction of the corners
// irrelevant. A 100 by 20 box with ratio 1.5 has area 2000 and perimeter 240, so the distance is
// 12.5. The corners must not all coincide, or the perimeter is 0.
void PostProcessor::GetContourArea(const FloatBox& box, float unclip_ratio, float& distance) const {
  float area = 0.0f;
  float perimeter = 0.0f;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& p = box[i];
    const auto& q = box[(i + 1) % 4];
    area += p[0] * q[1] - p[1] * q[0];
    const float dx = p[0] - q[0];
    const float dy = p[1] - q[1];
    perimeter += std::sqrt(dx * dx + dy * dy);
  }
  area = std::fabs(area) * 0.5f;
  distance = area * unclip_ratio / perimeter;
}

cv::RotatedRect PostProcessor::UnClip(const FloatBox& box, const float& unclip_ratio) const {
  float distance = 1.0f;
  GetContourArea(box, unclip_ratio, distance);

  ClipperLib::Path path;
  for (const auto& point : box) {
    // Clipper works on integer coordinates, so fractions are cut off here.
    path.emplace_back(static_cast<ClipperLib::cInt>(static_cast<int>(point[0])),
                      static_cast<ClipperLib::cInt>(static_cast<int>(point[1])));
  }
  ClipperLib::ClipperOffset offset(2.0, 0.25);
  offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths solution;
  offset.Execute(solution, static_cast<double>(distance));

  // Pools the points of all resulting paths, so that one rectangle encloses them even if the
  // offset returns several.
  std::vector<cv::Point2f> points;
  for (const auto& solution_path : solution) {
    for (const auto& point : solution_path) {
      points.emplace_back(static_cast<float>(point.X), static_cast<float>(point.Y));
    }
  }
  if (points.empty()) return cv::RotatedRect(cv::Point2f(0, 0), cv::Size2f(1, 1), 0);
  return cv::minAreaRect(points);
}

float PostProcessor::BoxScoreFast(const FloatBox& box, cv::Mat pred) const {
  const ScoreWindow window = BoxWindow(box, pred);
  return MeanUnderMask(pred, window, window.Mask());
}

float PostProcessor::PolygonScoreAcc(const std::vector<cv::Point>& contour, cv::Mat pred) const {
  const ScoreWindow window = ContourWindow(contour, pred);
  return MeanUnderMask(pred, window, window.Mask());
}

// Unlike BoxScoreFast, averages only the sampled pixels, so class_vote_step affects the score as
// well as the class.
void PostProcessor::BoxAndClassScoreFast(const FloatBox& box, cv::Mat pred, float& score, cv::Mat class_map,
                                         int class_num, int class_vote_step, int& class_id) const {
  const ScoreWindow window = BoxWindow(box, pred);
  const cv::Mat mask = window.Mask();
  float sum = 0.0f;
  int count = 0;
  ForEachVotingPixel(mask, class_vote_step, [&](int r, int c) {
    // Reads floats directly, so pred must be a single-channel CV_32F map.
    sum += pred.at<float>(window.rect.y + r, window.rect.x + c);
    ++count;
  });
  // With no sampled pixel inside there is no evidence of text: score 0
  // rather than 0/0, which would slip past the threshold test.
  score = count == 0 ? 0.0f : sum / static_cast<float>(count);
  class_id = VoteClass(mask, window, class_map, class_num, class_vote_step);
}

void PostProcessor::PolygonScoreAndClassAcc(const std::vector<cv::Point>& contour, cv::Mat pred, float& score,
                                            cv::Mat class_map, int class_num, int class_vote_step,
                                            int& class_id) const {
  const ScoreWindow window = ContourWindow(contour, pred);
  const cv::Mat mask = window.Mask();
  // The score uses every pixel under the mask; class_vote_step thins out only the vote.
  score = MeanUnderMask(pred, window, mask);
  class_id = VoteClass(mask, window, class_map, class_num, class_vote_step);
}

IntBox PostProcessor::OrderPointsClockwise(IntBox pts) const {
  // Needs four points. (10, 50), (12, 10), (90, 12), (88, 52) split by x into a left and a right
  // pair, each then ordered by y, which gives (12, 10), (90, 12), (88, 52), (10, 50).
  std::sort(pts.begin(), pts.end(), XsortInt);
  IntBox left{pts[0], pts[1]};
  IntBox right{pts[2], pts[3]};
  if (left[0][1] > left[1][1]) std::swap(left[0], left[1]);
  if (right[0][1] > right[1][1]) std::swap(right[0], right[1]);
  return {left[0], right[0], right[1], left[1]};
}

std::vector<std::vector<float>> PostProcessor::Mat2Vector(cv::Mat mat) const {
  // The rows are read through float pointers, which would misread any other element type.
  CV_Assert(mat.type() == CV_32FC1);
  std::vector<std::vector<float>> rows;
  rows.reserve(static_cast<std::size_t>(mat.rows));
  for (int r = 0; r < mat.rows; ++r) {
    const float* row = mat.ptr<float>(r);
    rows.emplace_back(row, row + mat.cols);
  }
  return rows;
}

// Strictly less, as std::sort requires; points with equal x may come out in either order.
bool PostProcessor::XsortInt(const std::vector<int>& a, const std::vector<int>& b) { return a[0] < b[0]; }

bool PostProcessor::XsortFp32(const std::vector<float>& a, const std::vector<float>& b) {
  return a[0] < b[0];
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
