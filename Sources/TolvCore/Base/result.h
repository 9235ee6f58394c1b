#pragma once

#include <cassert>
#include <concepts>
#include <type_traits>
#include <utility>
#include <variant>

namespace tolv::core {

// An error of another type that converts into E, so that a failure passes up
// unchanged into a caller whose results carry a wider error type.
template <class F, class E, class T>
concept ConvertsToError =
    !std::same_as<std::remove_cvref_t<F>, E> && std::is_convertible_v<F, E> && !std::is_convertible_v<F, T>;

// A value or an error: what the core returns for every expected failure (a
// file that cannot be read, a keychain that refuses, a session that moved).
template <class T, class E>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}
  template <ConvertsToError<E, T> F>
  Result(F&& error) : state_(std::in_place_index<1>, E(std::forward<F>(error))) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  const E& error() const {
    assert(!ok());
    return std::get<1>(state_);
  }
  E&& takeError() {
    assert(!ok());
    return std::get<1>(std::move(state_));
  }

  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  std::variant<T, E> state_;
};

// Success without a value, or an error.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::in_place_index<1>, std::move(error)) {}
  template <ConvertsToError<E, void> F>
  Result(F&& error) : error_(std::in_place_index<1>, E(std::forward<F>(error))) {}

  bool ok() const { return error_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const E& error() const {
    assert(!ok());
    return std::get<1>(error_);
  }
  E&& takeError() {
    assert(!ok());
    return std::get<1>(std::move(error_));
  }

 private:
  std::variant<std::monostate, E> error_;
};

}  // namespace tolv::core

// Returns the error of a failed Result-returning expression from the
// enclosing function, converted to that function's error type.
#define TOLV_TRY(expr)                                                                          \
  do {                                                                                          \
    if (auto tolv_try_result_ = (expr); !tolv_try_result_) return tolv_try_result_.takeError(); \
  } while (false)

// Binds the value of a Result-returning expression to a new variable `name`,
// or returns its error as TOLV_TRY does.
#define TOLV_TRY_ASSIGN(name, expr)                       \
  auto name##_result_ = (expr);                           \
  if (!name##_result_) return name##_result_.takeError(); \
  auto name = std::move(name##_result_).value()
