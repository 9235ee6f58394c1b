#pragma once

namespace ime::input_channel {

// ln(e^a + e^b), exact when either side is minus infinity.
double log_add(double a, double b);

namespace log_pattern {

// ln(a / (a + b)) for positive a and b, without forming a + b when b / a
// overflows.
double log_fraction(double a, double b);

}  // namespace log_pattern
}  // namespace ime::input_channel
