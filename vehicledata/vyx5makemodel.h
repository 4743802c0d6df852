#pragma once
// The makes of one vehicle type that have models with the AFS choice:
// roles "name", "id"; each make once, by name, ids above 0 only.

#include "preparedstatement.h"
#include "vyx5sqlquerymodel.h"

class Vyx5MakeModel : public Vyx5SqlQueryModel {
    Q_OBJECT

public:
    Vyx5MakeModel(QSqlDatabase db, QObject *parent = nullptr);
    ~Vyx5MakeModel() override = default;

    // hasAFS 1 or 0 restricts to models with or without AFS, below 0 any.
    // A failed run keeps the rows.
    Q_INVOKABLE void update(QChar vehicleType = QLatin1Char('A'), int hasAFS = -1);

private:
    PreparedStatement m_statement;
};
