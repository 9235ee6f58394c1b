/*
 * Turns UTF-8 text into one Value tree, or into nothing at the first violation. The entry point
 * checks and decodes the bytes, then a Parser walks the code points with a single cursor that its
 * methods share. A driver loop keeps a stack of open objects, hands strings, numbers and literals
 * to the read methods, and attaches each finished value to the innermost open object. The read
 * methods start at the first character of their token and leave the cursor just past it on
 * success. A failed string or number ends the whole parse, so the cursor is not put back then.
 */
#include "text/json/json_parse.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "text/utf8.h"

namespace ime::json {
namespace {

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

int hex_value(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// One object opened and not yet closed.
struct Frame {
  // The first key has a state of its own because '}' may directly follow '{' but not a comma: {}
  // is accepted, {"a":1,} is not.
  enum class Expect { kFirstKeyOrClose, kKey, kValue, kCommaOrClose };

  Members members;
  // Holds a key only while expectation is kValue; run moves it into the finished Member and then
  // resets it.
  std::optional<std::string> pending_key;
  std::unordered_set<std::string> keys_seen;
  Expect expectation = Expect::kFirstKeyOrClose;
};

class Parser {
 public:
  explicit Parser(std::u32string text) : text_(std::move(text)) {}

  std::optional<Value> run();

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char32_t peek() const { return text_[pos_]; }
  void skip_whitespace();
  std::optional<std::string> read_string();
  std::optional<Value> read_number();
  bool read_literal(std::u32string_view word);
  std::optional<unsigned> read_hex4();

  std::u32string text_;
  // Index in code points, not bytes. It never passes text_.size(), so the subtractions
  // text_.size() - pos_ below cannot wrap.
  std::size_t pos_ = 0;
};

void Parser::skip_whitespace() {
  while (!at_end()) {
    const char32_t c = peek();
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++pos_;
  }
}

// Moves the cursor only on a full match, which lets run try several words in turn at the same
// position. It does not look at what follows: in "truex" the word matches, and run then rejects
// the x.
bool Parser::read_literal(std::u32string_view word) {
  if (text_.size() - pos_ < word.size()) return false;
  if (std::u32string_view(text_).substr(pos_, word.size()) != word) return false;
  pos_ += word.size();
  return true;
}

// Exactly four hex digits, in either case, most significant first: "00e9" gives 0xE9. The cursor
// moves only when all four are good.
std::optional<unsigned> Parser::read_hex4() {
  if (text_.size() - pos_ < 4) return std::nullopt;
  unsigned code = 0;
  for (int k = 0; k < 4; ++k) {
    const int digit = hex_value(text_[pos_ + k]);
    if (digit < 0) return std::nullopt;
    code = code * 16 + static_cast<unsigned>(digit);
  }
  pos_ += 4;
  return code;
}

std::optional<std::string> Parser::read_string() {
  if (at_end() || peek() != '"') return std::nullopt;
  ++pos_;
  std::string out;
  while (true) {
    if (at_end()) return std::nullopt;
    const char32_t c = text_[pos_++];
    if (c == '"') return out;
    // Raw control characters, a literal newline or tab included, must be written as escapes inside
    // a string.
    if (c < 0x20) return std::nullopt;
    if (c != '\\') {
      utf8::append(out, c);
      continue;
    }
    if (at_end()) return std::nullopt;
    const char32_t escape = text_[pos_++];
    switch (escape) {
      case '"':
        out.push_back('"');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case '/':
        out.push_back('/');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'u': {
        const auto code = read_hex4();
        if (!code) return std::nullopt;
        // A low surrogate is only accepted as the second half of a pair, which the branch below
        // consumes, so one met here stands alone.
        if (*code >= 0xDC00 && *code <= 0xDFFF) return std::nullopt;
        if (*code >= 0xD800 && *code <= 0xDBFF) {
          if (!read_literal(U"\\u")) return std::nullopt;
          const auto low = read_hex4();
          if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
          utf8::append(out, 0x10000 + (*code - 0xD800) * 0x400 + (*low - 0xDC00));
        } else {
          utf8::append(out, *code);
        }
        break;
      }
      default:
        return std::nullopt;
    }
  }
}

// Checks the JSON number grammar by hand while scanning, then lets from_chars convert the exact
// span. The scan also gathers the digit counts and the exponent that are needed if the conversion
// reports a range error.
std::optional<Value> Parser::read_number() {
  const std::size_t start = pos_;
  if (!at_end() && peek() == '-') ++pos_;
  if (at_end() || !is_digit(peek())) return std::nullopt;
  // Decimal order of magnitude of the leading nonzero digit, relative to the
  // exponent; it separates overflow from underflow when conversion fails.
  std::int64_t integer_digits = 0;
  // Counts only when the integer part is 0, since nonzero_seen is otherwise already true: 0.0012
  // gives 2, 10.001 gives 0.
  std::int64_t leading_zeros_after_point = 0;
  bool nonzero_seen = false;
  if (peek() == '0') {
    ++pos_;
    // A leading zero must be the whole integer part: 0 and 0.5 pass, 01 does not.
    if (!at_end() && is_digit(peek())) return std::nullopt;
  } else {
    nonzero_seen = true;
    while (!at_end() && is_digit(peek())) ++pos_, ++integer_digits;
  }
  if (!at_end() && peek() == '.') {
    ++pos_;
    if (at_end() || !is_digit(peek())) return std::nullopt;
    while (!at_end() && is_digit(peek())) {
      if (!nonzero_seen) {
        if (peek() == '0') {
          ++leading_zeros_after_point;
        } else {
          nonzero_seen = true;
        }
      }
      ++pos_;
    }
  }
  std::int64_t exponent = 0;
  if (!at_end() && (peek() == 'e' || peek() == 'E')) {
    ++pos_;
    bool negative = false;
    if (!at_end() && (peek() == '+' || peek() == '-')) negative = text_[pos_++] == '-';
    if (at_end() || !is_digit(peek())) return std::nullopt;
    while (!at_end() && is_digit(peek())) {
      // Saturate: any exponent this large already decides the outcome.
      if (exponent < (std::int64_t{1} << 40)) exponent = exponent * 10 + (peek() - '0');
      ++pos_;
    }
    if (negative) exponent = -exponent;
  }
  std::string ascii(pos_ - start, '\0');
  // The scan let through only digits, signs, the point and e or E, so narrowing each code point to
  // char loses nothing.
  for (std::size_t k = start; k < pos_; ++k) ascii[k - start] = static_cast<char>(text_[k]);
  double value = 0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (end != ascii.data() + ascii.size()) return std::nullopt;
  // An out-of-range result covers both directions, so the magnitude decides. 1e400 gives 1 + 400 =
  // 401 and is refused; 1e-400 gives 1 - 400 = -399 and becomes zero with its sign kept;
  // 0.001e-400 gives -400 - 2 = -402 and also becomes zero.
  if (error == std::errc::result_out_of_range) {
    const std::int64_t magnitude =
        integer_digits > 0 ? integer_digits + exponent : exponent - leading_zeros_after_point;
    if (magnitude > 0) return std::nullopt;  // too large: would be infinite
    value = ascii[0] == '-' ? -0.0 : 0.0;
  } else if (error != std::errc{}) {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return Value::number(value);
}

std::optional<Value> Parser::run() {
  // Open objects from outermost to innermost. Nesting uses this vector instead of the call stack.
  std::vector<Frame> stack;
  std::optional<Value> top;
  skip_whitespace();
  while (true) {
    std::optional<Value> completed;
    // An empty stack means the top-level value has not been read yet, because the loop ends as
    // soon as that value is complete.
    const bool want_value = stack.empty() || stack.back().expectation == Frame::Expect::kValue;
    if (want_value) {
      skip_whitespace();
      if (at_end()) return std::nullopt;
      const char32_t c = peek();
      if (c == '{') {
        ++pos_;
        stack.emplace_back();
        continue;
      }
      if (c == '"') {
        auto text = read_string();
        if (!text) return std::nullopt;
        completed = Value::string(std::move(*text));
      } else if (c == 't' || c == 'f' || c == 'n') {
        if (read_literal(U"true")) {
          completed = Value::boolean(true);
        } else if (read_literal(U"false")) {
          completed = Value::boolean(false);
        } else if (read_literal(U"null")) {
          completed = Value{};
        } else {
          return std::nullopt;
        }
      } else {
        // Whatever starts no other kind of value lands here, so '[' or a stray '}' fails as a
        // number without a digit.
        completed = read_number();
        if (!completed) return std::nullopt;
      }
    } else {
      Frame& frame = stack.back();
      skip_whitespace();
      if (at_end()) return std::nullopt;
      const char32_t c = peek();
      bool close = false;
      switch (frame.expectation) {
        case Frame::Expect::kFirstKeyOrClose:
        case Frame::Expect::kKey: {
          if (c == '}' && frame.expectation == Frame::Expect::kFirstKeyOrClose) {
            ++pos_;
            close = true;
            break;
          }
          auto key = read_string();
          if (!key) return std::nullopt;
          skip_whitespace();
          if (at_end() || peek() != ':') return std::nullopt;
          ++pos_;
          if (!frame.keys_seen.insert(*key).second) return std::nullopt;
          frame.pending_key = std::move(*key);
          frame.expectation = Frame::Expect::kValue;
          continue;
        }
        case Frame::Expect::kCommaOrClose:
          if (c == ',') {
            ++pos_;
            // kKey rather than kFirstKeyOrClose: after a comma a '}' goes to read_string and
            // fails.
            frame.expectation = Frame::Expect::kKey;
            continue;
          }
          if (c != '}') return std::nullopt;
          ++pos_;
          close = true;
          break;
        case Frame::Expect::kValue:
          break;  // handled above
      }
      if (!close) continue;
      // The members must be moved out before the pop, which destroys the frame that the reference
      // names.
      completed = Value::object(std::move(frame.members));
      stack.pop_back();
    }
    if (stack.empty()) {
      top = std::move(completed);
      break;
    }
    // Fetched after any pop, so a closed object is attached to the object around it. Its pending
    // key is set, because a value is only read after a key and colon.
    Frame& parent = stack.back();
    parent.members.push_back(Member{std::move(*parent.pending_key), std::move(*completed)});
    parent.pending_key.reset();
    parent.expectation = Frame::Expect::kCommaOrClose;
  }
  skip_whitespace();
  // Anything but white space after the top-level value makes the whole text unacceptable, as in
  // "{} 1".
  if (!at_end()) return std::nullopt;
  return top;
}

}  // namespace

std::optional<Value> parse(std::string_view text) {
  // Must come before decoding, which would turn ill-formed bytes into U+FFFD and so hide them from
  // the parser.
  if (!utf8::is_valid(text)) return std::nullopt;
  return Parser(utf8::decode(text)).run();
}

}  // namespace ime::json
