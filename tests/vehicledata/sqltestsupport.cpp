/*
 * Prepares SQLite files for tests and turns query results into strings. execOnFile works on a
 * connection of its own that is gone when it returns, while rows reads through the connection it
 * is given.
 */
#include "sqltestsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>
#include <QVariant>

namespace vyx::test {

QString modelDbFixture()
{
    return qEnvironmentVariable("VYX_BINARY_DIR") + QStringLiteral("/qxd_mdb.sqlite");
}

bool execOnFile(const QString &file, const QStringList &statements)
{
    // A fresh name keeps this connection from replacing one the tests have open.
    const QString name = QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open();
        for (const QString &sql : statements) {
            if (!ok)
                break;
            QSqlQuery query(db);
            ok = query.exec(sql);
            if (!ok)
                qWarning() << "setup statement failed:" << sql << query.lastError().text();
        }
        db.close();
    }
    // Qt wants no handle or query left on a connection being removed; the block above has ended
    // them.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QStringList rows(const QSqlDatabase &db, const QString &sql)
{
    QStringList result;
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        // A failed query becomes a row, so a comparison shows the error text.
        result.append(QStringLiteral("ERROR ") + query.lastError().text());
        return result;
    }
    while (query.next()) {
        QStringList columns;
        for (int i = 0; i < query.record().count(); ++i)
            columns.append(query.value(i).toString());
        result.append(columns.join(QLatin1Char('|')));
    }
    return result;
}

} // namespace vyx::test
