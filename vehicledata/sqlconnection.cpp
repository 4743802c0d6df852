#include "sqlconnection.h"

#include <QDebug>
#include <QSqlError>

namespace vyx::sql {

QSqlDatabase registeredConnection(const QString &name)
{
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name, false);
    return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
}

void logError(const char *what, const QSqlError &error)
{
    qDebug().noquote() << what << error.driverText() << error.databaseText();
}

} // namespace vyx::sql

// Q_INIT_RESOURCE declares the resource's init function in the enclosing
// namespace, so it is called from the global one.
static void initSqlResourceBundle()
{
    Q_INIT_RESOURCE(sql);
}

void vyx::sql::initSqlResources()
{
    initSqlResourceBundle();
}
