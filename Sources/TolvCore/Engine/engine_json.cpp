#include "TolvCore/Engine/engine_json.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "TolvCore/Base/utf8.h"

namespace tolv::core::EngineJson {
namespace {

using Kind = ChineseComposition::Span::Kind;

// Stands for an ill-formed UTF-8 sequence among the scalars; no scalar has
// this value.
constexpr char32_t kIllFormed = 0xFFFFFFFF;
constexpr char32_t kReplacement = 0xFFFD;
constexpr std::size_t kSnippetScalars = 200;
constexpr double kTwoToThe63 = 9223372036854775808.0;

bool isWhitespace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; }
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

std::optional<std::uint32_t> hexValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return c - U'0';
  if (c >= U'a' && c <= U'f') return c - U'a' + 10;
  if (c >= U'A' && c <= U'F') return c - U'A' + 10;
  return std::nullopt;
}

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Counts and span bounds: integral and 0 <= value < 2^63 (-0 reads as 0).
std::optional<std::int64_t> nonNegativeIntegral(double value) {
  if (!(value >= 0 && value < kTwoToThe63) || std::trunc(value) != value) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

// Correctly rounded, independent of the process locale; tiny values underflow
// to zero, too large ones become infinite.
double decimalToDouble(const std::string& text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (cLocale == static_cast<locale_t>(0)) return HUGE_VAL;
  return strtod_l(text.c_str(), nullptr, cLocale);
}

class Parser {
 public:
  template <class T>
  using Parsed = Result<T, ParseError>;
  using Step = Result<void, ParseError>;

  explicit Parser(std::string_view json) {
    scalars_.reserve(json.size());
    for (std::size_t offset = 0; offset < json.size();) {
      const Utf8Step step = decodeUtf8(json, offset);
      scalars_.push_back(step.scalar.value_or(kIllFormed));
      offset += step.byteLength;
    }
  }

  // [ {candidate}, ... ] and nothing after it.
  Parsed<std::vector<Candidate>> parseArray(bool requireSource) {
    TOLV_TRY_ASSIGN(candidates,
                    parseObjectList<Candidate>([&] { return parseCandidateObject(requireSource); }));
    skipWS();
    if (!atEnd()) return fail("数组后有多余内容", pos_);
    return candidates;
  }

  // {"keys": string, "spans": [span, ...]} and nothing after it.
  Parsed<ChineseComposition> parseComposition() {
    TOLV_TRY(expect(U'{'));
    std::optional<std::string> keys;
    std::optional<std::vector<ChineseComposition::Span>> spans;
    TOLV_TRY(parseMembers("重复 composition 键", [&](const std::string& key) -> Step {
      if (key == "keys") return store(keys, parseString());
      if (key == "spans") {
        return store(spans, parseObjectList<ChineseComposition::Span>([&] { return parseSpanObject(); }));
      }
      return fail("未知 composition 键", pos_);
    }));
    skipWS();
    if (!keys || !spans || !atEnd()) return fail("composition 字段缺失或尾部多余内容", pos_);
    return ChineseComposition{std::move(*keys), std::move(*spans)};
  }

 private:
  bool atEnd() const { return pos_ >= scalars_.size(); }
  char32_t peek() const { return scalars_[pos_]; }
  bool nextIs(char32_t c) const { return !atEnd() && peek() == c; }

  ParseError fail(std::string message, std::size_t offset) const {
    std::string snippet;
    const std::size_t length = std::min(scalars_.size(), kSnippetScalars);
    for (std::size_t index = 0; index < length; ++index) {
      appendUtf8(snippet, scalars_[index] == kIllFormed ? kReplacement : scalars_[index]);
    }
    return ParseError{std::move(message), offset, std::move(snippet)};
  }

  // Keeps a member's value, or passes its fault on.
  template <class T>
  static Step store(std::optional<T>& field, Parsed<T> parsed) {
    if (!parsed) return parsed.takeError();
    field = std::move(parsed).value();
    return {};
  }

  void skipWS() {
    while (!atEnd() && isWhitespace(peek())) ++pos_;
  }

  Step expect(char32_t expected) {
    skipWS();
    if (!nextIs(expected)) {
      std::string message = "期望 '";
      appendUtf8(message, expected);
      message += "'";
      return fail(std::move(message), pos_);
    }
    ++pos_;
    return {};
  }

  // [ {object}, ... ] with `readObject` reading each object after its "{".
  template <class T, class ReadObject>
  Parsed<std::vector<T>> parseObjectList(ReadObject&& readObject) {
    TOLV_TRY(expect(U'['));
    std::vector<T> objects;
    skipWS();
    if (nextIs(U']')) {
      ++pos_;
      return objects;
    }
    while (true) {
      TOLV_TRY(expect(U'{'));
      TOLV_TRY_ASSIGN(object, readObject());
      objects.push_back(std::move(object));
      skipWS();
      if (!nextIs(U',')) break;
      ++pos_;
    }
    TOLV_TRY(expect(U']'));
    return objects;
  }

  // The members of an object up to and including its "}"; `readValue` reads
  // the value of each key after its ":". An empty object is refused: a key
  // must follow "{".
  template <class ReadValue>
  Step parseMembers(std::string_view duplicateMessage, ReadValue&& readValue) {
    std::vector<std::string> seen;
    while (true) {
      TOLV_TRY_ASSIGN(key, parseString());
      if (std::ranges::find(seen, key) != seen.end()) return fail(std::string(duplicateMessage), pos_);
      seen.push_back(key);
      TOLV_TRY(expect(U':'));
      TOLV_TRY(readValue(key));
      skipWS();
      if (!nextIs(U',')) break;
      ++pos_;
    }
    return expect(U'}');
  }

  Parsed<Candidate> parseCandidateObject(bool requireSource) {
    std::optional<std::string> word;
    std::optional<double> score;
    std::optional<std::int64_t> consumed;
    std::optional<std::string> pinyin;
    std::optional<std::vector<std::string>> tokens;
    std::optional<ChineseRowSource> source;
    TOLV_TRY(parseMembers("重复键", [&](const std::string& key) -> Step {
      if (key == "w") return store(word, parseString());
      if (key == "s") return store(score, parseNumber());
      if (key == "p") return store(pinyin, parseString());
      if (key == "n") {
        TOLV_TRY_ASSIGN(value, parseNumber());
        consumed = nonNegativeIntegral(value);
        return consumed ? Step() : fail("非法消费长度", pos_);
      }
      if (key == "t") {
        TOLV_TRY_ASSIGN(joined, parseString());
        tokens = splitEngineTokens(joined);
        return {};
      }
      if (key == "source") {
        TOLV_TRY_ASSIGN(code, parseString());
        source = fromRawValue<ChineseRowSource>(code);
        return source ? Step() : fail("未知中文候选来源", pos_);
      }
      return fail("未知键 " + key, pos_);
    }));
    if (!word) return fail("缺 w", pos_);
    if (!score) return fail("缺 s", pos_);
    if (requireSource && !source) return fail("缺 source", pos_);
    return Candidate(std::move(*word), *score, consumed.value_or(-1), std::move(pinyin), std::move(tokens),
                     CandidateOrigin::engine(), std::nullopt, source);
  }

  Parsed<ChineseComposition::Span> parseSpanObject() {
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> end;
    std::optional<Kind> kind;
    std::optional<std::string> text;
    TOLV_TRY(parseMembers("重复 span 键", [&](const std::string& key) -> Step {
      if (key == "start" || key == "end") {
        TOLV_TRY_ASSIGN(value, parseNumber());
        std::optional<std::int64_t>& bound = key == "start" ? start : end;
        bound = nonNegativeIntegral(value);
        return bound ? Step() : fail("非法 span 边界", pos_);
      }
      if (key == "kind") {
        TOLV_TRY_ASSIGN(code, parseString());
        kind = fromRawValue<Kind>(code);
        return kind ? Step() : fail("未知 span kind", pos_);
      }
      if (key == "text") return store(text, parseString());
      return fail("未知 span 键", pos_);
    }));
    if (!start || !end || !kind || !text) return fail("span 字段缺失", pos_);
    return ChineseComposition::Span{*start, *end, *kind, std::move(*text)};
  }

  Parsed<std::string> parseString() {
    skipWS();
    if (!nextIs(U'"')) return fail("期望字符串", pos_);
    ++pos_;
    std::string text;
    while (true) {
      if (atEnd()) return fail("字符串未闭合", pos_);
      const char32_t c = scalars_[pos_++];
      if (c == U'"') return text;
      if (c == kIllFormed) return fail("字符串包含非法 UTF-8", pos_);
      if (c <= 0x1F) return fail("字符串包含未转义控制字符", pos_);
      if (c == U'\\') {
        TOLV_TRY_ASSIGN(unescaped, parseEscape());
        appendUtf8(text, unescaped);
      } else {
        appendUtf8(text, c);
      }
    }
  }

  // The character after a backslash, and what follows it for \u.
  Parsed<char32_t> parseEscape() {
    if (atEnd()) return fail("转义未完成", pos_);
    switch (scalars_[pos_++]) {
      case U'"':
        return U'"';
      case U'/':
        return U'/';
      case U'\\':
        return U'\\';
      case U'b':
        return U'\b';
      case U'f':
        return U'\f';
      case U'n':
        return U'\n';
      case U'r':
        return U'\r';
      case U't':
        return U'\t';
      case U'u':
        return parseUnicodeEscape();
      default:
        return fail("未知转义", pos_);
    }
  }

  // After "\u": four hexadecimal digits, and a second escape for the low half
  // of a surrogate pair.
  Parsed<char32_t> parseUnicodeEscape() {
    TOLV_TRY_ASSIGN(value, parseHex4());
    if (isHighSurrogate(value)) {
      if (!(pos_ + 1 < scalars_.size() && scalars_[pos_] == U'\\' && scalars_[pos_ + 1] == U'u')) {
        return fail("缺少低代理项", pos_);
      }
      pos_ += 2;
      TOLV_TRY_ASSIGN(low, parseHex4());
      if (!isLowSurrogate(low)) return fail("非法低代理项", pos_);
      value = 0x10000 + (value - 0xD800) * 0x400 + (low - 0xDC00);
    }
    if (isHighSurrogate(value) || isLowSurrogate(value) || value > 0x10FFFF) {
      return fail("非法 Unicode 标量", pos_);
    }
    return value;
  }

  Parsed<char32_t> parseHex4() {
    const std::size_t first = pos_;
    if (scalars_.size() - pos_ < 4) return fail("\\u 不足 4 位", first);
    char32_t value = 0;
    for (std::size_t index = 0; index < 4; ++index) {
      const std::optional<std::uint32_t> digit = hexValue(scalars_[first + index]);
      if (!digit) return fail("非法 Unicode 转义", first);
      value = value * 16 + *digit;
    }
    pos_ += 4;
    return value;
  }

  // The JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  Parsed<double> parseNumber() {
    skipWS();
    const std::size_t start = pos_;
    if (nextIs(U'-')) ++pos_;
    if (atEnd() || !isDigit(peek())) return fail("期望数字", pos_);
    if (nextIs(U'0')) {
      ++pos_;
    } else {
      skipDigits();
    }
    if (nextIs(U'.')) {
      ++pos_;
      if (atEnd() || !isDigit(peek())) return fail("小数缺少数字", pos_);
      skipDigits();
    }
    if (nextIs(U'e') || nextIs(U'E')) {
      ++pos_;
      if (nextIs(U'+') || nextIs(U'-')) ++pos_;
      if (atEnd() || !isDigit(peek())) return fail("指数缺少数字", pos_);
      skipDigits();
    }
    std::string text;
    text.reserve(pos_ - start);
    for (std::size_t index = start; index < pos_; ++index) text.push_back(static_cast<char>(scalars_[index]));
    const double value = decimalToDouble(text);
    if (!std::isfinite(value)) return fail("非法数字", pos_);
    return value;
  }

  void skipDigits() {
    while (!atEnd() && isDigit(peek())) ++pos_;
  }

  std::u32string scalars_;  // the input; an ill-formed UTF-8 sequence is one kIllFormed
  std::size_t pos_ = 0;
};

}  // namespace

std::string ParseError::description() const {
  return "引擎 JSON 解析失败@" + std::to_string(offset) + ": " + message + "; 输入=" + snippet;
}

Result<std::vector<Candidate>, ParseError> parseCandidates(std::optional<std::string_view> json) {
  if (!json || json->empty()) return std::vector<Candidate>();
  return Parser(*json).parseArray(false);
}

Result<std::vector<Candidate>, ParseError> parseChineseCandidates(std::string_view json) {
  return Parser(json).parseArray(true);
}

std::vector<Candidate> parseCandidatesLenient(std::optional<std::string_view> json) {
  Result<std::vector<Candidate>, ParseError> candidates = parseCandidates(json);
  return candidates ? std::move(candidates).value() : std::vector<Candidate>();
}

Result<ChineseComposition, CompositionError> parseComposition(std::string_view json, std::string_view keys) {
  TOLV_TRY_ASSIGN(composition, Parser(json).parseComposition());
  TOLV_TRY(composition.validate(keys));
  return composition;
}

}  // namespace tolv::core::EngineJson
