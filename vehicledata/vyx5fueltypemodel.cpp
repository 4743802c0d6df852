/*
 * Lists the distinct fuel letters of a make's models and translates them on reading, so the stored
 * rows stay letters.
 */
#include "vyx5fueltypemodel.h"

#include "sqlmodelrun.h"

#include <QSqlQuery>

namespace {
const char kSql[] = "SELECT DISTINCT fuel_type FROM model WHERE id_make = "
                    ":makeId AND hasAFS= Case When :hasAFS < 0 "
                    "Then hasAFS Else :hasAFS End ORDER BY fuel_type ASC ";
}

Vyx5FuelTypeModel::Vyx5FuelTypeModel(QSqlDatabase db, QObject *parent)
    : Vyx5SqlQueryModel(parent)
    , m_statement(db, kSql, Q_FUNC_INFO)
{
}

void Vyx5FuelTypeModel::update(int makeId, int hasAFS)
{
    QSqlQuery query = m_statement.bound({{":makeId", makeId}, {":hasAFS", hasAFS}});
    vyx::sql::runInto(*this, query, Q_FUNC_INFO);
}

// Runs for each role, so callers asking for "fuel_type" get the word too: "D" reads as "Diesel",
// an unlisted "X" stays "X". A new letter also needs an entry in Vyx5FilterController::fuelLetter,
// or its row cannot be picked.
QVariant Vyx5FuelTypeModel::data(const QModelIndex &index, int role) const
{
    const QVariant value = Vyx5SqlQueryModel::data(index, role);
    const QString text = value.toString();
    if (text == QLatin1String("B"))
        return tr("Benzin");
    if (text == QLatin1String("D"))
        return tr("Diesel");
    if (text == QLatin1String("H"))
        return tr("Hybrid");
    if (text == QLatin1String("E"))
        return tr("Elektro");
    if (text == QLatin1String("G"))
        return tr("Gas");
    return value;
}
