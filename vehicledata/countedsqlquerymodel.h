#pragma once
// A list model whose views show how many rows it has: `rowCount` as a
// property, announced once after every successful run, also when the number
// did not change.

#include "vyx5sqlquerymodel.h"

#include <QSqlDatabase>
#include <QSqlQuery>

class CountedSqlQueryModel : public Vyx5SqlQueryModel
{
    Q_OBJECT
    Q_PROPERTY(int rowCount READ rowCount NOTIFY rowCountChanged)

public:
    // Runs its statements on db.
    CountedSqlQueryModel(QSqlDatabase db, QObject *parent = nullptr);

signals:
    void rowCountChanged();

protected:
    // A fresh query with sql prepared; a failed prepare is logged with
    // `signature` and the run goes on (and fails, logged once more).
    QSqlQuery prepare(const QString &sql, const char *signature) const;
    // Executes the prepared, bound query and on success shows its rows and
    // emits rowCountChanged. On failure logs `signature` with the driver's
    // text and keeps rows, roles and count.
    bool run(QSqlQuery &query, const char *signature);

private:
    QSqlDatabase m_db;
};
