/*
 * Puts an engine into a known state described by tab-separated lines. The engine is reset first,
 * then the mode line decides whether a user model is attached, and the following rows set personal
 * counts, recent counts and the cache weight one at a time. Text fields hold UTF-8 bytes in hex,
 * and numbers hold the 16 hex digits of a double's bit pattern. Rows take effect as they are read,
 * so a failure leaves the earlier ones applied.
 */
#include "engine/zh_prediction/validation_support/fixture.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine/engine.h"
#include "user/user_model/user_model.h"

namespace ime::zh_prediction::validation_support {

namespace {

constexpr std::string_view kModeFirst = "fixture mode must be first";
constexpr std::string_view kInvalidRow = "invalid fixture state row";
constexpr std::string_view kMissingMode = "missing fixture mode";
constexpr std::string_view kOddHex = "odd fixture UTF-8 hex";
constexpr std::string_view kValueWidth = "fixture f64 requires 16 hexadecimal digits";
constexpr std::string_view kInvalidDigit = "invalid digit found in string";
constexpr char kPairSeparator = '\x1F';

// Fixtures are written by tools that report UTF-8 faults this way, so the
// messages match theirs: a sequence that goes wrong names how many bytes
// before the wrong one belong to it, one cut off by the end names none.
Status check_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    std::size_t width = 0;
    // These bounds narrow the second byte only; any later byte has the full continuation range.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // C0 and C1 could only begin overlong forms, so they fall through to the one-byte error.
    if (lead >= 0xC2 && lead <= 0xDF) {
      width = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      width = 3;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      width = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      return fail("invalid utf-8 sequence of 1 bytes from index " + std::to_string(i));
    }
    // The bytes E4 B8 41 fail at k = 2 and are reported as an invalid sequence of 2 bytes, while
    // E4 B8 at the end of the text is reported as incomplete.
    for (std::size_t k = 1; k < width; ++k) {
      if (i + k >= bytes.size())
        return fail("incomplete utf-8 byte sequence from index " + std::to_string(i));
      const auto next = static_cast<std::uint8_t>(bytes[i + k]);
      const bool fits = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
      if (!fits) {
        return fail("invalid utf-8 sequence of " + std::to_string(k) + " bytes from index " +
                    std::to_string(i));
      }
    }
    i += width;
  }
  return {};
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Base-16 digits with one optional leading "+", as the tools' integer parser
// reads them; the caller has fixed the width, so nothing overflows.
Result<std::uint64_t> parse_hex(std::string_view digits) {
  // A lone "+" becomes empty here and fails as an invalid digit.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return fail(std::string(kInvalidDigit));
  std::uint64_t number = 0;
  for (const char c : digits) {
    const int digit = hex_digit(c);
    if (digit < 0) return fail(std::string(kInvalidDigit));
    number = number << 4 | static_cast<std::uint64_t>(digit);
  }
  return number;
}

// Lines at LF with a CR before it dropped; a final break ends the last line
// without starting another.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line feed keeps its carriage return, which then counts as part of its
    // final field.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

// Returns at least one field, so callers may use front() freely. Empty fields are kept, and a
// blank line gives one empty field, which no row matches.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// Detaches the user model before clearing the runtime's own tables, so a volatile fixture starts
// with empty fallback counts and no model to divert its rows.
void reset(engine::Engine& engine) {
  engine.set_user(std::nullopt);
  engine::EngineRuntime& runtime = engine.runtime_mut();
  runtime.personal.pairs.clear();
  runtime.personal.words.clear();
  runtime.personal.learned = 0;
  runtime.cache.words.clear();
  runtime.cache.pairs.clear();
  runtime.cache.total = 0;
  engine.set_cache_gamma(0);
}

// A personal pair of the attached model, else of the runtime's fallback.
void set_personal_pair(engine::Engine& engine, const std::string& key, double count) {
  if (user_model::UserModel* model = engine.user_mut()) {
    model->fixture_set_pair(key, count);
  } else {
    engine.runtime_mut().personal.pairs.set_flat(key, count);
  }
}

// Builds the same joined key that the raw rows spell out in one field: "61" and "62" here equal
// "611f62" there.
Result<std::string> pair_key(std::string_view context_field, std::string_view word_field) {
  IME_TRY_ASSIGN(context, ConfigureFixture::text(context_field));
  IME_TRY_ASSIGN(word, ConfigureFixture::text(word_field));
  return context + kPairSeparator + word;
}

// Applies one line after the mode line; false for a row the fixture
// language does not have.
Result<bool> apply_row(engine::Engine& engine, const std::vector<std::string_view>& fields) {
  // The name and the number of fields select a row together. In each case the name is tested
  // before any field is decoded, so an unknown row is reported as such and not as a hex error.
  const std::string_view key = fields.front();
  switch (fields.size()) {
    case 2: {
      const bool known = key == "gamma" || key == "cache_n" || key == "personal_n";
      if (!known) return false;
      IME_TRY_ASSIGN(value, ConfigureFixture::value(fields[1]));
      if (key == "gamma") {
        engine.set_cache_gamma(value);
      } else if (key == "cache_n") {
        engine.runtime_mut().cache.total = value;
      } else if (user_model::UserModel* model = engine.user_mut()) {
        model->model_mut().n = value;
      } else {
        engine.runtime_mut().personal.learned = value;
      }
      return true;
    }
    case 3: {
      const bool known = key == "personal_raw" || key == "recent_uni" || key == "recent_raw";
      if (!known) return false;
      IME_TRY_ASSIGN(text, ConfigureFixture::text(fields[1]));
      IME_TRY_ASSIGN(value, ConfigureFixture::value(fields[2]));
      if (key == "personal_raw") {
        set_personal_pair(engine, text, value);
      } else if (key == "recent_uni") {
        engine.runtime_mut().cache.words[text] = value;
      } else {
        engine.runtime_mut().cache.pairs[text] = value;
      }
      return true;
    }
    case 4: {
      const bool known = key == "personal" || key == "recent_bi" || key == "fallback_personal";
      if (!known) return false;
      IME_TRY_ASSIGN(pair, pair_key(fields[1], fields[2]));
      IME_TRY_ASSIGN(value, ConfigureFixture::value(fields[3]));
      if (key == "personal") {
        set_personal_pair(engine, pair, value);
      } else if (key == "recent_bi") {
        engine.runtime_mut().cache.pairs[pair] = value;
      } else {
        // Writes to the fallback even when a model is attached, which a "personal" row cannot do.
        engine.runtime_mut().personal.pairs.set_flat(pair, value);
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// The block list matters only in mounted mode, where it is handed to the new user model.
Status ConfigureFixture::operator()(engine::Engine& engine, std::string_view fixture,
                                    const std::optional<std::filesystem::path>& block_list) const {
  reset(engine);
  bool mode_seen = false;
  for (const std::string_view line : lines_of(fixture)) {
    const std::vector<std::string_view> fields = fields_of(line);
    const std::string_view key = fields.front();
    if (!mode_seen && key != "mode") return fail(std::string(kModeFirst));
    // A mode line with another number of fields passes on to apply_row, which knows no such row,
    // and ends as an invalid one.
    if (key == "mode" && fields.size() == 2) {
      const bool mounted = fields[1] == "mounted";
      // A second mode line is refused, since it could swap the model after rows had been written
      // to it.
      if (mode_seen || (!mounted && fields[1] != "volatile")) return fail(std::string(kInvalidRow));
      if (mounted) {
        IME_TRY_ASSIGN(model, user_model::UserModel::create("zh", std::nullopt, block_list, false, false));
        engine.set_user(std::move(model));
      }
      mode_seen = true;
      continue;
    }
    IME_TRY_ASSIGN(applied, apply_row(engine, fields));
    if (!applied) return fail(std::string(kInvalidRow));
  }
  // Reached only for a text without lines; any other first line has already failed or set the
  // mode.
  if (!mode_seen) return fail(std::string(kMissingMode));
  return {};
}

Result<std::string> ConfigureFixture::text(std::string_view field) {
  if (field.size() % 2 != 0) return fail(std::string(kOddHex));
  std::string bytes;
  bytes.reserve(field.size() / 2);
  for (std::size_t i = 0; i < field.size(); i += 2) {
    const std::string_view pair = field.substr(i, 2);
    // Checks the hex characters themselves, so a multi-byte character in the field is reported as
    // a UTF-8 fault rather than as a bad digit.
    IME_TRY(check_utf8(pair));
    IME_TRY_ASSIGN(byte, parse_hex(pair));
    bytes.push_back(static_cast<char>(byte));
  }
  // Valid digits can still spell invalid text: "ff" parses, but the byte FF fails here.
  IME_TRY(check_utf8(bytes));
  return bytes;
}

// The most significant digit comes first, so 3ff0000000000000 gives 1.0. Patterns for infinities
// and NaN are accepted too.
Result<double> ConfigureFixture::value(std::string_view field) {
  if (field.size() != 16) return fail(std::string(kValueWidth));
  IME_TRY_ASSIGN(bits, parse_hex(field));
  return std::bit_cast<double>(bits);
}

}  // namespace ime::zh_prediction::validation_support
