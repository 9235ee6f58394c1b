#include "text/json/json_value.h"

#include <cmath>

namespace ime::json {

Value Value::number(double x) {
  Value v;
  v.data_ = x;
  return v;
}

Value Value::boolean(bool b) {
  Value v;
  v.data_ = b;
  return v;
}

Value Value::string(std::string text) {
  Value v;
  v.data_ = std::move(text);
  return v;
}

Value Value::object(Members members) {
  Value v;
  v.data_ = std::move(members);
  return v;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    // Route the old content through the destructor's flat teardown.
    Value old(std::move(*this));
    data_ = std::move(other.data_);
  }
  return *this;
}

Value::~Value() {
  auto* members = std::get_if<Members>(&data_);
  if (members == nullptr || members->empty()) return;
  // Nested objects are emptied onto one work list before anything is
  // destroyed, so each destructor below sees at most one empty level.
  Members work = std::move(*members);
  members->clear();
  while (!work.empty()) {
    Member last = std::move(work.back());
    work.pop_back();
    if (auto* inner = std::get_if<Members>(&last.value.data_)) {
      for (auto& member : *inner) work.push_back(std::move(member));
      inner->clear();
    }
  }
}

const Value* ObjExt::field(const Members& members, std::string_view key) {
  for (const auto& member : members) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

bool is_count(const Value& value) {
  return value.is_number() && std::isfinite(value.as_number()) && !(value.as_number() < 0);
}

}  // namespace ime::json
