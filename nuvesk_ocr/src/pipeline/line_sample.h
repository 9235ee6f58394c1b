#pragma once

#include <cstddef>
#include <vector>

#include <opencv2/core.hpp>

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// The positions k of the lines whose tall[k] is `kind`, in order: the lines
// cut turned a quarter, or the others.
std::vector<std::size_t> LinesOfKind(const std::vector<bool>& tall, bool kind);

// The positions of `group` whose line images are the longest (most
// columns), at most `count` of them, longest first and the earlier first
// among equals: the lines the angle classifier judges a page by.
std::vector<std::size_t> LongestLines(const std::vector<cv::Mat>& lines,
                                      const std::vector<std::size_t>& group, std::size_t count);

// The positions of `group` turned otherwise than more than half of the
// group's lines (turned[k] for line k); none in a group of fewer than three.
std::vector<std::size_t> DisputedLines(const std::vector<bool>& turned,
                                       const std::vector<std::size_t>& group);

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
