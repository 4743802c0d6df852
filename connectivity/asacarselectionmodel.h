#pragma once
// The vehicle variants that a workshop order's vehicle type number (TecDoc)
// stands for in the vehicle model database, so that the user picks one:
// roles "model_type", "engine_code", "fuel_type", "kw", "ccm", "year",
// "modelId", "makeId", "seriesId", "hasAFS".

#include "preparedstatement.h"
#include "vyx5sqlquerymodel.h"

class AsaCarSelectionModel : public Vyx5SqlQueryModel
{
    Q_OBJECT
    // Not announced: the vehicle view reads it once, after update has run.
    Q_PROPERTY(int rowCount READ rowCount CONSTANT)

public:
    // On db (the "qxd" connection); logs whether the statement fits it.
    AsaCarSelectionModel(QSqlDatabase db, QObject *parent = nullptr);
    ~AsaCarSelectionModel() override = default;

    // Loads every variant of the number, numeric types first. A failure is
    // logged as "SqlError: " and keeps the rows.
    Q_INVOKABLE void update(unsigned int tecDocId);

private:
    PreparedStatement m_statement;
};
