/*
 * Reads a request in one pass of the JSON library's event parser, without building a document
 * tree. read_request gives the parser iterators that report their position through a shared
 * pointer, and a handler that receives the events. A handler method that returns false stops the
 * parse and leaves the description in fault_. Values outside the words array pass through value(),
 * which finds their member from the last key or from the element count and lets a callback store
 * or refuse them.
 */
#include "engine/inline_mix/request.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/inline_mix/json_fault.h"
#include "text/json/json_dump.h"

namespace ime::inline_mix {
namespace {

using Json = nlohmann::json;

// The numeric values index kMemberNames and seen_ and are the positions in the array form, so the
// enum and the names must keep the same order.
enum class Member : std::size_t { kKeys, kLayout, kWords, kZhMixedEnglish, kEmojiSuggest };
constexpr std::array<std::string_view, 5> kMemberNames = {"keys", "layout", "words", "zh_mixed_english",
                                                          "emoji_suggest"};

std::optional<Member> member_named(std::string_view name) {
  for (std::size_t i = 0; i < kMemberNames.size(); ++i) {
    if (kMemberNames[i] == name) return static_cast<Member>(i);
  }
  return std::nullopt;
}

std::string_view name_of(Member member) { return kMemberNames[static_cast<std::size_t>(member)]; }

// Walks the request text for the JSON reader and records how far it has read,
// so that a fault found in a value can be placed by line and column.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* position, const char** read_up_to)
      : position_(position), read_up_to_(read_up_to) {}
  reference operator*() const { return *position_; }
  // The parser works on its own copies of the iterator, but they all write to the same outer
  // pointer, so the handler sees how far reading has come.
  CountingIterator& operator++() {
    *read_up_to_ = ++position_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const CountingIterator& a, const CountingIterator& b) {
    return a.position_ == b.position_;
  }

 private:
  const char* position_;
  const char** read_up_to_;
};

// Builds the request from the reader's events and stops at the first value
// that does not belong where it stands. The reader never nests deeper than
// the words array before this handler refuses, whatever the input holds.
class RequestHandler {
 public:
  // The position must point into `text`, because fault() subtracts the start of the text from it.
  RequestHandler(std::string_view text, const char* const* read_up_to)
      : text_(text), read_up_to_(read_up_to) {}

  bool null() {
    return value("null", [](Member) { return false; });
  }
  bool boolean(bool b) {
    return value("a boolean", [&](Member member) {
      if (member == Member::kZhMixedEnglish) request_.zh_mixed_english = b;
      if (member == Member::kEmojiSuggest) request_.emoji_suggest = b;
      return member == Member::kZhMixedEnglish || member == Member::kEmojiSuggest;
    });
  }
  // The library reports integers with a minus sign here and the others through number_unsigned. No
  // member takes one, so even -0 is refused.
  bool number_integer(Json::number_integer_t number) {
    return value("the integer " + std::to_string(number), [](Member) { return false; });
  }
  bool number_unsigned(Json::number_unsigned_t number) {
    return value("the integer " + std::to_string(number), [&](Member member) {
      // 4294967295 is the largest layout taken. Whether the number names a known layout is not
      // checked here.
      if (member != Member::kLayout || number > std::numeric_limits<std::uint32_t>::max()) return false;
      request_.layout = static_cast<std::uint32_t>(number);
      return true;
    });
  }
  bool number_float(Json::number_float_t, const Json::string_t& text) {
    return value("the number " + text, [](Member) { return false; });
  }
  bool string(Json::string_t& text) {
    // Elements of the words array are stored before value() is asked, since value() treats
    // anything inside that array as a fault.
    if (in_words_) {
      request_.words.push_back(std::move(text));
      return true;
    }
    return value("a string", [&](Member member) {
      if (member == Member::kKeys) request_.keys = std::move(text);
      return member == Member::kKeys;
    });
  }
  bool binary(Json::binary_t&) {
    return value("binary data", [](Member) { return false; });
  }

  bool start_object(std::size_t) {
    // Only the first value of the text can be the top-level object; a later object stands for a
    // member or an element, and neither may be one.
    if (shape_ == Shape::kNone) {
      shape_ = Shape::kObject;
      return true;
    }
    return value("an object", [](Member) { return false; });
  }
  bool key(Json::string_t& name) {
    const std::optional<Member> member = member_named(name);
    if (!member) return fault("unknown member " + json::dump_str(name));
    if (seen_[static_cast<std::size_t>(*member)]) return fault("repeated member " + json::dump_str(name));
    seen_[static_cast<std::size_t>(*member)] = true;
    // The value follows its key directly, so value() can read next_ without a test in the object
    // form.
    next_ = member;
    return true;
  }
  bool end_object() {
    // Nested objects are refused at their start, so this is the end of the top-level object and
    // every member must have been seen.
    for (std::size_t i = 0; i < seen_.size(); ++i) {
      if (!seen_[i]) return fault("missing member " + json::dump_str(kMemberNames[i]));
    }
    return true;
  }
  bool start_array(std::size_t) {
    if (shape_ == Shape::kNone) {
      shape_ = Shape::kArray;
      return true;
    }
    return value("an array", [&](Member member) {
      // The flag is set only for the words member; for another member it stays false, which is
      // also the refusal.
      in_words_ = member == Member::kWords;
      return in_words_;
    });
  }
  bool end_array() {
    // Arrays do not nest inside words, so the first closing bracket ends that list and a later one
    // ends the top-level array.
    if (in_words_) {
      in_words_ = false;
      return true;
    }
    // Only too few values can be found here, because value() already refuses a sixth.
    if (elements_ < kMemberNames.size()) {
      return fault("expected an array of " + std::to_string(kMemberNames.size()) + " values, found " +
                   std::to_string(elements_));
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    // The reader's own text places the fault by line and column.
    fault_ = json_fault_text(error.what());
    return false;
  }

  std::optional<std::string>& fault_text() { return fault_; }
  Request& request() { return request_; }

 private:
  enum class Shape { kNone, kObject, kArray };

  // A value where the top-level object or array, a member or an element of
  // the words array stands; `store` keeps it for `member`, or refuses its type.
  template <class Store>
  bool value(const std::string& found, Store store) {
    // Strings in the list never get this far, so whatever arrives here is of the wrong type.
    if (in_words_) return fault("member \"words\" holds " + found + ", expected only strings");
    if (shape_ == Shape::kNone) {
      return fault("expected an object or an array of " + std::to_string(kMemberNames.size()) +
                   " values, found " + found);
    }
    Member member{};
    if (shape_ == Shape::kObject) {
      member = *next_;
    } else {
      // The count is the position of the coming value: in ["ni", 0, [], true, false] the list
      // arrives with elements_ at 2 and becomes kWords. The limit is tested first, so the cast
      // never leaves the enum.
      if (elements_ == kMemberNames.size()) {
        return fault("expected an array of " + std::to_string(kMemberNames.size()) + " values, found more");
      }
      member = static_cast<Member>(elements_++);
    }
    if (store(member)) return true;
    return fault("member " + json::dump_str(name_of(member)) + " must be " + expected(member) + ", found " +
                 found);
  }

  static std::string expected(Member member) {
    switch (member) {
      case Member::kKeys:
        return "a string";
      case Member::kLayout:
        return "an integer from 0 to 4294967295";
      case Member::kWords:
        return "an array of strings";
      case Member::kZhMixedEnglish:
      case Member::kEmojiSuggest:
        return "a boolean";
    }
    return {};
  }

  // Records a fault at the reader's position: lines and columns count from 1,
  // columns in bytes, as the reader's own messages count them.
  bool fault(const std::string& description) {
    const std::size_t offset = static_cast<std::size_t>(*read_up_to_ - text_.data());
    const std::string_view before = text_.substr(0, offset);
    const std::size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    fault_ =
        description + " at line " + std::to_string(line) + ", column " + std::to_string(offset - line_start);
    return false;
  }

  std::string_view text_;
  const char* const* read_up_to_;
  Shape shape_ = Shape::kNone;
  // Used by the object form alone, to find repeated and missing members.
  std::array<bool, 5> seen_{};
  std::optional<Member> next_;  // the member whose value comes next (object form)
  std::size_t elements_ = 0;    // values read so far (array form)
  bool in_words_ = false;
  Request request_;
  std::optional<std::string> fault_;
};

}  // namespace

Result<Request> read_request(std::string_view text) {
  const char* read_up_to = text.data();
  RequestHandler handler(text, &read_up_to);
  bool read = false;
  try {
    read = Json::sax_parse(CountingIterator(text.data(), &read_up_to),
                           CountingIterator(text.data() + text.size(), &read_up_to), &handler);
  } catch (const Json::exception& error) {
    return Error(json_fault_text(error.what()));
  }
  // The request is handed out only after a complete read, so a caller never gets a half-filled
  // one.
  if (!read) return Error(handler.fault_text().value_or("unreadable request"));
  return std::move(handler.request());
}

}  // namespace ime::inline_mix
