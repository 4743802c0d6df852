/*
 * Looks up the vehicle models of a type number with one join over ktype and model and appends them
 * to the caller's list.
 */
#include "cardatabasewrapper.h"

#include "modeldatabase.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

void CarDatabaseWrapper::getCarDBEntries(uint kTypeNo, QList<CarDBEntry> *entries)
{
    // Number 0 and a missing list return before the database is asked.
    if (kTypeNo == 0 || !entries)
        return;

    // In `ktype` the column id_make holds the model id and id_model the make
    // id; the aliases put them right.
    QSqlQuery query(ModelDatabase::database());
    // The rows are read once from first to last, so the query need not keep earlier ones.
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral(
            "SELECT ktype.id_model AS makeId, ktype.id_make AS modelId, model.hasAFS AS afs FROM ktype "
            "INNER JOIN model ON ktype.id_make=model.id AND ktype.id_model=model.id_make WHERE ktype.ktypeno = :ID"))) {
        qDebug() << Q_FUNC_INFO << query.lastError();
        return;
    }
    query.bindValue(QStringLiteral(":ID"), kTypeNo);
    if (!query.exec()) {
        qDebug() << Q_FUNC_INFO << query.lastError();
        return;
    }
    // Rows are added behind what the list already holds; a number without a match adds none.
    while (query.next()) {
        CarDBEntry entry;
        entry.makeId = query.value(QStringLiteral("makeId")).toInt();
        entry.modelId = query.value(QStringLiteral("modelId")).toInt();
        entry.afs = query.value(QStringLiteral("afs")).toBool();
        entries->append(entry);
    }
}
