#pragma once
// A small vehicle model database for the filter lists and the filter
// controller, with a case in every row (see filterfixture.cpp).

#include <QString>

namespace vyx::test {

// Writes the fixture to `file` and opens it as "qxd"; false on failure.
bool openFilterFixture(const QString &file);

} // namespace vyx::test
