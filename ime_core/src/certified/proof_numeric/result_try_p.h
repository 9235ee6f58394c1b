#pragma once

// Binds the value of a Result-returning expression or returns its error from
// the enclosing function. The certified code chains many fallible steps and
// must pass the first error up unchanged.
#define IME_TRY_ASSIGN(name, expr)            \
  auto name##_result_ = (expr);               \
  if (!name##_result_) return name##_result_.take_error(); \
  auto name = std::move(name##_result_).value()
