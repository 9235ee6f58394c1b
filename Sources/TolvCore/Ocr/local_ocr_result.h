#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "TolvCore/Service/ai_error.h"

namespace tolv::core {

// The text lines of one on-device OCR run: the OCR library hands over one JSON
// fragment per recognised line; these are joined into one block list, and a
// block list is read back as plain text in reading order. The same rule serves
// every script, vertical Mongolian columns included. Pure functions, safe on
// any thread.
class LocalOcrResult {
 public:
  LocalOcrResult() = delete;

  // One recognised line: its upright box in image pixels (y grows downwards)
  // and its text as recognised, untrimmed.
  struct Block {
    double x = 0;
    double y = 0;
    double w = 0;  // never negative
    double h = 0;  // never negative
    std::string text;

    bool operator==(const Block&) const = default;
  };

  // Lines the library scores below this are left out: on noisy scans the
  // recogniser reads specks, texture and ruling as lines scoring 0.07 or
  // less, while real lines, even of a poor scan, score 0.9 or more; this
  // stands in the middle of that gap.
  static constexpr double kMinLineScore = 0.5;

  // The block list {"content":[{"h":…,"txt":…,"w":…,"x":…,"y":…},…]} of the
  // fragments in callback order, keys sorted and without white space, less
  // the lines whose numeric "score" is below kMinLineScore. Fails as a whole:
  // a fragment that is no JSON gives the parser's message; one that is not an
  // array of line objects each with "txt" and the four corners read here, or
  // a coordinate too large to write back, gives AiError::parse().
  static std::variant<std::string, AiError> json(std::span<const std::string> fragments);

  // The blocks of a block list in order; unreadable input gives none, and a
  // block without a text "txt" is left out.
  static std::vector<Block> blocks(std::string_view json);

  // The text in reading order: blank blocks dropped, columns one after the
  // other (ocrReadingParts), each top to bottom and left to right, one line
  // per visual row, the blocks of a row joined with a space, or with nothing
  // between two Chinese characters or where a block already brings its space.
  // Lines written down the page (vertical script, a page turned a quarter)
  // that stand side by side keep the library's order. Never fails; no usable
  // block gives "".
  static std::string text(std::string_view json);
};

}  // namespace tolv::core
