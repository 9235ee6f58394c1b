#pragma once

#include <ostream>

#include "certified/zh_prediction/numeric/rational.h"

namespace ime::zh_prediction::numeric {

// Shows a failed expectation's fractions as n/d instead of raw bytes.
inline void PrintTo(const Rational& value, std::ostream* out) {
  *out << value.numerator().get_str() << '/' << value.denominator().get_str();
}

}  // namespace ime::zh_prediction::numeric
