#pragma once
// The series of one make with models of one fuel letter: roles "name", "id";
// names that read as a number other than 0 first, in numeric order, then the
// rest by upper-case name.

#include "preparedstatement.h"
#include "vyx5sqlquerymodel.h"

class Vyx5SeriesModel : public Vyx5SqlQueryModel {
    Q_OBJECT

public:
    Vyx5SeriesModel(QSqlDatabase db, QObject *parent = nullptr);
    ~Vyx5SeriesModel() override = default;

    // A failed run keeps the rows.
    Q_INVOKABLE void update(int makeId, int hasAFS, QVariant fuelType);

private:
    PreparedStatement m_statement;
};
