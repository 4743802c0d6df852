/*
 * Keeps the connection and the statement's text, and prepares that text anew for each query it
 * hands out; running the query is left to the caller.
 */
#include "preparedstatement.h"

#include <QDebug>
#include <QSqlQuery>

PreparedStatement::PreparedStatement(QSqlDatabase db, const char *sql, const char *signature)
    : m_db(db)
    , m_sql(QString::fromLatin1(sql))
{
    // A failure is only logged; the object stays usable.
    const bool prepared = QSqlQuery(m_db).prepare(m_sql);
    qDebug().noquote().nospace() << signature << " preparing query " << (prepared ? "ok" : "FAIL");
}

QSqlQuery PreparedStatement::bound(Bindings values) const
{
    QSqlQuery query(m_db);
    query.prepare(m_sql);
    for (const auto &[name, value] : values)
        query.bindValue(QLatin1String(name), value);
    return query;
}
