#pragma once
// Reads the tolerance windows from one image-processing parameter file
// ("params.xml") into a ToleranceParams block.

#include "toleranceparams.h"

#include <QString>

class ToleranceParamsReader
{
public:
    ToleranceParamsReader() = delete;

    // Stores every tolerance value that `path` contains into `params` and
    // leaves the others. False when the file cannot be opened or a value is no
    // finite number: that value is stored as 0.0 and the rest of the file is
    // skipped.
    // Malformed XML ends the reading with true; values read before it stay.
    static bool read(ToleranceParams &params, const QString &path);
};
