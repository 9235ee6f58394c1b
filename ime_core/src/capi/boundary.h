#pragma once

#include <exception>
#include <string_view>
#include <utility>

#include "capi/last_error.h"

namespace ime::capi {

// The message of a call that names no engine.
inline constexpr std::string_view kNullEngine = "null Engine";

// Runs the body of a C function so that no exception crosses the boundary:
// one that escapes (memory ran out, a broken invariant) becomes `fallback`,
// its text the last error.
template <class R, class Body>
R guarded(R fallback, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& error) {
    set_error(error.what());
  } catch (...) {
    set_error("unexpected failure");
  }
  return fallback;
}

// As `guarded`, for functions that report failures only through their
// result: an escaping exception becomes `fallback` and records nothing.
template <class R, class Body>
R guarded_silently(R fallback, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return fallback;
  }
}

template <class Body>
void guarded(Body&& body) noexcept {
  guarded(0, [&] {
    std::forward<Body>(body)();
    return 0;
  });
}

}  // namespace ime::capi
