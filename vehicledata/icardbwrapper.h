#pragma once
// Lookup of vehicle models by type number, for code that must not depend on
// the vehicle model database itself (the workshop-order integration).

#include "cardbentry.h"

#include <QList>

class ICarDBWrapper
{
public:
    virtual ~ICarDBWrapper() = default;

    // Appends one entry per model whose type number is kTypeNo; entries keeps
    // what it held. Type number 0 runs no query.
    virtual void getCarDBEntries(uint kTypeNo, QList<CarDBEntry> *entries) = 0;
};
