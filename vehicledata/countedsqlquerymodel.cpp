/*
 * Prepares and runs the statements of derived list models. They call prepare, bind their values
 * and pass the query to run.
 */
#include "countedsqlquerymodel.h"

#include "sqlmodelrun.h"

#include <QDebug>
#include <QSqlError>

CountedSqlQueryModel::CountedSqlQueryModel(QSqlDatabase db, QObject *parent)
    : Vyx5SqlQueryModel(parent)
    , m_db(db)
{ }

QSqlQuery CountedSqlQueryModel::prepare(const QString &sql, const char *signature) const
{
    QSqlQuery query(m_db);
    if (!query.prepare(sql))
        qDebug().noquote() << signature << query.lastError().text();
    return query;
}

bool CountedSqlQueryModel::run(QSqlQuery &query, const char *signature)
{
    // Without new rows the count still holds, so no signal is sent.
    if (!vyx::sql::runInto(*this, query, signature))
        return false;
    emit rowCountChanged();
    return true;
}
