#pragma once

#include <cassert>
#include <concepts>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace ime {

// An error type of one module that states its own text.
template <class E>
concept StatesMessage = requires(const E& error) {
  { error.message() } -> std::convertible_to<std::string>;
};

// The failure of an engine operation: a text, often shown to the user or
// passed on as the thread's last error at the C boundary. A module's own
// error converts into it through its text.
struct Error {
  Error() = default;
  explicit Error(std::string text) : message(std::move(text)) {}
  template <StatesMessage E>
  Error(const E& error) : message(error.message()) {}

  std::string message;
};

inline Error fail(std::string message) { return Error(std::move(message)); }

// An error of another type that converts into E, so that a failure passes up
// unchanged into a caller whose results carry a wider error type.
template <class F, class E, class T>
concept ConvertsToError =
    !std::same_as<std::remove_cvref_t<F>, E> && std::is_convertible_v<F, E> && !std::is_convertible_v<F, T>;

// A value or an error. Engine operations return this instead of throwing for
// every expected failure (bad file, wrong version, cancelled query, ...).
template <class T, class E = Error>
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
  E&& take_error() {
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
  Result(E error) : error_(std::move(error)), ok_(false) {}
  template <ConvertsToError<E, void> F>
  Result(F&& error) : error_(std::forward<F>(error)), ok_(false) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const E& error() const {
    assert(!ok_);
    return error_;
  }
  E&& take_error() {
    assert(!ok_);
    return std::move(error_);
  }

 private:
  E error_{};
  bool ok_ = true;
};

using Status = Result<void>;

}  // namespace ime

// Returns the error of a failed Result-returning expression from the
// enclosing function, converted to that function's error type.
#define IME_TRY(expr)                                                                         \
  do {                                                                                        \
    if (auto ime_try_result_ = (expr); !ime_try_result_) return ime_try_result_.take_error(); \
  } while (false)

// Binds the value of a Result-returning expression to a new variable `name`,
// or returns its error as IME_TRY does.
#define IME_TRY_ASSIGN(name, expr)                         \
  auto name##_result_ = (expr);                            \
  if (!name##_result_) return name##_result_.take_error(); \
  auto name = std::move(name##_result_).value()
