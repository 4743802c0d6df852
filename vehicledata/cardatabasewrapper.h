#pragma once
// ICarDBWrapper over the vehicle model database connection "qxd".

#include "icardbwrapper.h"

class CarDatabaseWrapper : public ICarDBWrapper
{
public:
    // Appends one entry per `ktype` row of kTypeNo whose model exists with
    // that make; on an SQL error logs it and leaves entries as it was.
    void getCarDBEntries(uint kTypeNo, QList<CarDBEntry> *entries) override;
};
