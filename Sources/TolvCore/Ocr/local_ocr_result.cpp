#include "TolvCore/Ocr/local_ocr_result.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <optional>
#include <utility>

#include <QChar>
#include <nlohmann/json.hpp>

#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Base/utf8.h"
#include "TolvCore/Ocr/ocr_columns.h"
#include "TolvCore/Text/script_detector.h"

namespace tolv::core {
namespace {

using Json = nlohmann::json;
using Block = LocalOcrResult::Block;

std::optional<double> number(const Json& line, const char* key) {
  const auto found = line.find(key);
  if (found == line.end() || !found->is_number()) return std::nullopt;
  return found->get<double>();
}

// A difference that is negative or not a number gives 0.
double extent(double from, double to) {
  const double difference = to - from;
  return difference > 0 ? difference : 0;
}

// The scalar that starts at `byteOffset`; none for a broken sequence.
std::optional<char32_t> scalarAt(std::string_view text, std::size_t byteOffset) {
  return decodeUtf8(text, byteOffset).scalar;
}

std::optional<char32_t> lastScalar(std::string_view text) {
  std::size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return scalarAt(text, start);
}

bool isSpace(std::optional<char32_t> scalar) { return scalar && QChar::isSpace(*scalar); }
bool isHan(std::optional<char32_t> scalar) { return scalar && ScriptDetector::isHan(*scalar); }

// Boxes of one row stand apart where the page has a gap, which is a space in
// every script but Chinese; columns of traditional Mongolian side by side are
// separate words too.
bool needsSpaceBetween(std::string_view left, std::string_view right) {
  if (left.empty() || right.empty()) return false;
  const auto last = lastScalar(left);
  const auto first = scalarAt(right, 0);
  if (isSpace(last) || isSpace(first)) return false;
  return !(isHan(last) && isHan(first));
}

bool onDifferentRows(const Block& a, const Block& b) {
  return std::abs(a.y - b.y) > 0.5 * std::max(a.h, b.h);
}

// A line written down the page: a column of vertical script, or a line of a
// page turned a quarter. A character or short word standing alone may be
// taller than wide too, but not by this much.
bool isTall(const Block& block) { return block.h >= 3 * block.w; }

// Lines written down the page and side by side keep the order the OCR library
// gave them: it knows from their reading which way the page lies (and keeps
// traditional Mongolian columns from left to right).
bool before(const Block& a, const Block& b) {
  if (onDifferentRows(a, b)) return a.y < b.y;
  return !(isTall(a) && isTall(b)) && a.x < b.x;
}

// A stable merge sort. The row order is not transitive for some staggered
// layouts, which std::stable_sort does not allow; this sort stays well-defined
// with any order and only takes a later block ahead when it comes strictly
// before.
void mergeSort(std::vector<Block>& blocks, std::vector<Block>& scratch, std::size_t begin, std::size_t end) {
  if (end - begin < 2) return;
  const std::size_t middle = begin + (end - begin) / 2;
  mergeSort(blocks, scratch, begin, middle);
  mergeSort(blocks, scratch, middle, end);
  std::size_t left = begin;
  std::size_t right = middle;
  std::size_t out = begin;
  while (left < middle && right < end) {
    scratch[out++] =
        before(blocks[right], blocks[left]) ? std::move(blocks[right++]) : std::move(blocks[left++]);
  }
  while (left < middle) scratch[out++] = std::move(blocks[left++]);
  while (right < end) scratch[out++] = std::move(blocks[right++]);
  std::move(scratch.begin() + static_cast<std::ptrdiff_t>(begin),
            scratch.begin() + static_cast<std::ptrdiff_t>(end),
            blocks.begin() + static_cast<std::ptrdiff_t>(begin));
}

}  // namespace

std::variant<std::string, AiError> LocalOcrResult::json(std::span<const std::string> fragments) {
  Json content = Json::array();
  for (const auto& fragment : fragments) {
    Json lines;
    try {
      lines = Json::parse(fragment);
    } catch (const Json::exception& error) {
      return AiError{error.what(), 0, std::nullopt};
    }
    if (!lines.is_array()) return AiError::parse();
    for (const auto& line : lines) {
      if (!line.is_object()) return AiError::parse();
      const auto text = line.find("txt");
      const auto left = number(line, "top_left_x");
      const auto top = number(line, "top_left_y");
      const auto right = number(line, "top_right_x");
      const auto bottom = number(line, "bottom_left_y");
      if (text == line.end() || !text->is_string() || !left || !top || !right || !bottom)
        return AiError::parse();
      const double width = extent(*left, *right);
      const double height = extent(*top, *bottom);
      // JSON has no infinities; such a box could not be read back.
      if (!std::isfinite(*left) || !std::isfinite(*top) || !std::isfinite(width) || !std::isfinite(height)) {
        return AiError::parse();
      }
      // Specks, texture and ruling come back as lines the recogniser is
      // unsure of; the real lines of even a poor scan score far higher.
      if (const auto score = number(line, "score"); score && *score < kMinLineScore) continue;
      content.push_back({{"x", *left}, {"y", *top}, {"w", width}, {"h", height}, {"txt", *text}});
    }
  }
  try {
    return Json{{"content", std::move(content)}}.dump();
  } catch (const Json::type_error&) {
    return AiError::parse();  // a text that is not UTF-8
  }
}

std::vector<Block> LocalOcrResult::blocks(std::string_view text) {
  const auto document = Json::parse(text.begin(), text.end(), nullptr, false);
  if (!document.is_object()) return {};
  const auto content = document.find("content");
  if (content == document.end() || !content->is_array()) return {};
  std::vector<Block> blocks;
  for (const auto& element : *content) {
    if (!element.is_object()) return {};
    const auto txt = element.find("txt");
    if (txt == element.end() || !txt->is_string()) continue;
    blocks.push_back({number(element, "x").value_or(0), number(element, "y").value_or(0),
                      number(element, "w").value_or(0), number(element, "h").value_or(0),
                      txt->get<std::string>()});
  }
  return blocks;
}

std::string LocalOcrResult::text(std::string_view json) {
  auto blocks = LocalOcrResult::blocks(json);
  std::erase_if(blocks, [](const Block& block) { return trimmingWhitespaceAndNewlines(block.text).empty(); });
  const auto tall = std::count_if(blocks.begin(), blocks.end(), isTall);
  std::vector<std::vector<std::size_t>> parts;
  if (2 * static_cast<std::size_t>(tall) > blocks.size()) {
    parts.emplace_back(blocks.size());
    std::iota(parts.back().begin(), parts.back().end(), std::size_t{0});
  } else {
    std::vector<OcrBox> boxes;
    boxes.reserve(blocks.size());
    for (const Block& block : blocks) boxes.push_back({block.x, block.y, block.w, block.h});
    parts = ocrReadingParts(boxes);
  }

  std::string result;
  for (const auto& positions : parts) {
    std::vector<Block> part;
    part.reserve(positions.size());
    for (const std::size_t position : positions) part.push_back(std::move(blocks[position]));
    std::vector<Block> scratch(part.size());
    mergeSort(part, scratch, 0, part.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
      if (!result.empty() && (i == 0 || onDifferentRows(part[i], part[i - 1]))) {
        result += '\n';
      } else if (i > 0 && needsSpaceBetween(part[i - 1].text, part[i].text)) {
        result += ' ';
      }
      result += part[i].text;
    }
  }
  return result;
}

}  // namespace tolv::core
