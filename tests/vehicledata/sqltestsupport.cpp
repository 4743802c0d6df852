#include "sqltestsupport.h"

#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariant>
#include <QtTest>

namespace vyx::test {

namespace {

QMutex s_mutex;
QStringList s_messages;
QtMessageHandler s_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&s_mutex);
        s_messages.append(message);
    }
    if (qEnvironmentVariableIsSet("VYX_LOG_ECHO") && s_previous)
        s_previous(type, context, message);
}

} // namespace

DebugCapture::DebugCapture()
{
    clear();
    s_previous = qInstallMessageHandler(collect);
}

DebugCapture::~DebugCapture()
{
    qInstallMessageHandler(s_previous);
}

QStringList DebugCapture::messages() const
{
    QMutexLocker lock(&s_mutex);
    return s_messages;
}

bool DebugCapture::contains(const QString &fragment) const
{
    const QStringList all = messages();
    return std::any_of(all.begin(), all.end(), [&](const QString &m) { return m.contains(fragment); });
}

void DebugCapture::clear()
{
    QMutexLocker lock(&s_mutex);
    s_messages.clear();
}

QString modelDbFixture()
{
    return qEnvironmentVariable("VYX_BINARY_DIR") + QStringLiteral("/qxd_mdb.sqlite");
}

bool execOnFile(const QString &file, const QStringList &statements)
{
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
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QStringList rows(const QSqlDatabase &db, const QString &sql)
{
    QStringList result;
    QSqlQuery query(db);
    if (!query.exec(sql)) {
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
