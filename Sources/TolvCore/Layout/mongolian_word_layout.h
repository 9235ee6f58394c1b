#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolv::core {

// Breaking traditional Mongolian text into words and into columns of a given
// length. Pure; any thread.
namespace MongolianWordLayout {

// The length of a text along the writing direction; callers measure with a
// glyph line of their font and take its width.
using Measure = std::function<double(std::string_view)>;

// The non-empty pieces between spaces, tabs, carriage returns and line feeds.
// The narrow no-break space U+202F is no separator: a stem keeps its suffixes.
std::vector<std::string> words(std::string_view text);

// The greatest measured length of a single word, the shortest column that
// holds every word whole; 0 without words. Measures each word once.
double minimumHeight(std::string_view text, const Measure& measure);

// The texts of the columns: each line of the text starts a new column, and
// its words fill columns greedily, joined by one space, while the measured
// column is no longer than `height`. A word longer than `height` stands alone
// in its column, unbroken. A line without words adds no column; without any
// column the result is one empty column. Measures once per word after the
// first of each line.
std::vector<std::string> columns(std::string_view text, double height, const Measure& measure);

}  // namespace MongolianWordLayout

}  // namespace tolv::core
