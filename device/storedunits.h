#pragma once
// The whole-number form in which the history keeps a measured value: rake and
// fog rake in tenths, lux, pitch and yaw in thousandths. The tolerance
// checker judges live values in this form too, so a live verdict and the
// report's verdict on the stored value agree.

#include <optional>

namespace vyx {

// value x scale, cut toward zero; a product within 0.001 of a whole number
// counts as that number, since values arrive as binary floats (0.7f x 10 is
// 6.9999998, stored as 7; -1.9996 x 1000 still gives -1999). Empty when the
// value is not finite or the product lies outside the int range.
std::optional<int> storedUnits(double value, int scale);

} // namespace vyx
