#pragma once

#include <gmpxx.h>

#include "base/result.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/scaled/interval.h"

namespace ime::zh_prediction::numeric {

// The interval that holds the integer: exact up to 53 bits, otherwise its
// leading 53 bits widened by one unit above when any dropped bit is set.
Result<scaled::Interval> integer_interval(const mpz_class& x, Arithmetic& arithmetic);

}  // namespace ime::zh_prediction::numeric
