/*
 * Selects lines by position instead of copying images: the functions return indices into the
 * caller's lists, so one selection can serve as the group of the next.
 */
#include "pipeline/line_sample.h"

#include <algorithm>

namespace nuvesk::ocr::fastdeploy::vision::ocr {

std::vector<std::size_t> LinesOfKind(const std::vector<bool>& tall, bool kind) {
  std::vector<std::size_t> lines;
  for (std::size_t k = 0; k < tall.size(); ++k) {
    if (tall[k] == kind) lines.push_back(k);
  }
  return lines;
}

std::vector<std::size_t> LongestLines(const std::vector<cv::Mat>& lines,
                                      const std::vector<std::size_t>& group, std::size_t count) {
  // Sorts a copy of the positions, so lines and group stay unchanged. Widths 50, 80, 80 at
  // positions 0, 1, 2 with a count of 2 give 1, 2.
  std::vector<std::size_t> longest = group;
  std::stable_sort(longest.begin(), longest.end(),
                   [&](std::size_t a, std::size_t b) { return lines[a].cols > lines[b].cols; });
  if (longest.size() > count) longest.resize(count);
  return longest;
}

std::vector<std::size_t> DisputedLines(const std::vector<bool>& turned,
                                       const std::vector<std::size_t>& group) {
  if (group.size() < 3) return {};
  const auto turned_count = static_cast<std::size_t>(
      std::count_if(group.begin(), group.end(), [&](std::size_t k) { return turned[k]; }));
  const std::size_t upright_count = group.size() - turned_count;
  std::vector<std::size_t> disputed;
  for (const std::size_t k : group) {
    const std::size_t against = turned[k] ? upright_count : turned_count;
    // Needs a strict majority: a group of four split 2 to 2 disputes nobody, while 3 to 1 disputes
    // the single line.
    if (2 * against > group.size()) disputed.push_back(k);
  }
  return disputed;
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
