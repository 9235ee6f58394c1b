#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ime::json {

struct Member;

// An object's members in document order; keys never repeat.
using Members = std::vector<Member>;

// A parsed value of the engine's own JSON dialect: no arrays, numbers are
// doubles. Values are move-only, and destroying one never recurses, so a
// value nested a million levels deep is as cheap to drop as a flat one.
class Value {
 public:
  enum class Kind { kNumber, kBool, kString, kObject, kNull };

  Value();  // null
  static Value number(double x);
  static Value boolean(bool b);
  static Value string(std::string text);
  static Value object(Members members);

  Value(Value&&) noexcept;
  Value& operator=(Value&& other) noexcept;
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  ~Value();

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_number() const { return kind() == Kind::kNumber; }
  bool is_bool() const { return kind() == Kind::kBool; }
  bool is_string() const { return kind() == Kind::kString; }
  bool is_object() const { return kind() == Kind::kObject; }
  bool is_null() const { return kind() == Kind::kNull; }

  // Accessors of the content; each requires the matching kind.
  double as_number() const { return std::get<double>(data_); }
  bool as_bool() const { return std::get<bool>(data_); }
  const std::string& as_string() const { return std::get<std::string>(data_); }
  const Members& as_object() const { return std::get<Members>(data_); }

 private:
  // Alternatives in the order of Kind.
  std::variant<double, bool, std::string, Members, std::monostate> data_;
};

struct Member {
  std::string key;
  Value value;
};

// Defined here, where Member is complete: building the variant instantiates
// the destructor of Members, which needs its element type.
inline Value::Value() : data_(std::monostate{}) {}
inline Value::Value(Value&&) noexcept = default;

// Lookup in an object's member list.
struct ObjExt {
  // The value of the first member whose key equals `key` byte for byte.
  static const Value* field(const Members& members, std::string_view key);
};

// A count as model files hold it: a finite number, not negative (-0 is fine).
bool is_count(const Value& value);

}  // namespace ime::json
