#pragma once
// What the workshop-order results code reads of the measurement in progress:
// the committed after-adjustment values of every beam, without owning them.

#include "toleranceresult.h"

#include <QList>

class IMeasurementController
{
public:
    virtual ~IMeasurementController() = default;
    // Appends one record per beam and side with an after-adjustment value, in
    // ascending beamType x 10 + beamLocation; limits and verdicts stay unset.
    // A null list is left alone.
    virtual void collectResults(QList<BeamResult> *results) = 0;
};
