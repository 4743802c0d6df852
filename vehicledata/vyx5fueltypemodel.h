#pragma once
// The fuel types of one make's models: role "fuel_type". The database holds
// letters; the list shows the words ("B" Benzin, "D" Diesel, "H" Hybrid,
// "E" Elektro, "G" Gas), any other value as it is.

#include "preparedstatement.h"
#include "vyx5sqlquerymodel.h"

class Vyx5FuelTypeModel : public Vyx5SqlQueryModel {
    Q_OBJECT

public:
    Vyx5FuelTypeModel(QSqlDatabase db, QObject *parent = nullptr);
    ~Vyx5FuelTypeModel() override = default;

    // A failed run keeps the rows.
    Q_INVOKABLE void update(int makeId, int hasAFS);

    // Every role: a fuel letter as its translated word.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    using Vyx5SqlQueryModel::data;

private:
    PreparedStatement m_statement;
};
