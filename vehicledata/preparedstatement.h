#pragma once
// The one statement of a filter list: its text is prepared once on
// construction (logged "ok" or "FAIL" with the owner's signature) to tell
// early whether it fits the database. Every run takes a fresh query of the
// same text, because a model reads its rows through the query it was given.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

class QSqlQuery;

class PreparedStatement {
public:
    using Bindings = std::initializer_list<std::pair<const char *, QVariant>>;

    PreparedStatement(QSqlDatabase db, const char *sql, const char *signature);

    // A new query with the text prepared and each placeholder bound by name.
    QSqlQuery bound(Bindings values) const;

private:
    QSqlDatabase m_db;
    QString m_sql;
};
