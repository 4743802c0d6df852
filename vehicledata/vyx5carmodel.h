#pragma once
// The vehicle models that match every filter of the selection: roles
// "model_type", "engine_code", "fuel_type", "kw", "ccm", "year" (two-digit
// years of production start and end joined by "-"), "modelId", "makeId",
// "seriesId", "hasAFS". Numbers below 0 and null values mean any value.

#include "preparedstatement.h"
#include "vyx5sqlquerymodel.h"

class Vyx5CarModel : public Vyx5SqlQueryModel {
    Q_OBJECT
    // Not announced: views read it when allDataAvailable arrives.
    Q_PROPERTY(int rowCount READ rowCount CONSTANT)

public:
    Vyx5CarModel(QSqlDatabase db, QObject *parent = nullptr);
    ~Vyx5CarModel() override = default;

    // Loads every matching row, then emits allDataAvailable (also for none).
    // A failure is logged as "SqlError: " and keeps the rows, without signal.
    Q_INVOKABLE void update(int makeId, int hasAFS, QVariant fuelType, int seriesId, QVariant engineCode, int kw,
                            int ccm, QVariant shortName);

signals:
    void allDataAvailable();

private:
    PreparedStatement m_statement;
};
