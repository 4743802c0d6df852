#pragma once
// Base of every SQL list model that QML reads: each result column of the
// current query becomes a role named after the column (Qt::UserRole + i), so
// views and scripts address values by column name. Subclasses prepare, bind
// and execute their own statements and hand only successful queries here,
// always a fresh, scrollable (not forward-only) QSqlQuery.

#include <QHash>
#include <QSqlQueryModel>
#include <QStringList>

class Vyx5SqlQueryModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit Vyx5SqlQueryModel(QObject *parent = nullptr);

    // Replaces the rows by those of the executed query, then the roles.
    void setQuery(const QSqlQuery &query);
    // Runs query on db, replaces the rows, then the roles.
    void setQuery(const QString &query, const QSqlDatabase &db = QSqlDatabase());

    // Rebuilds the role table from the current record.
    void generateRoleNames();

    QHash<int, QByteArray> roleNames() const override;

    // A generated role reads the display value of that role's column; any
    // other role is QSqlQueryModel's. Indexes outside the rows or columns, and
    // those of another model, give an invalid value.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    Q_INVOKABLE QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;

    // The value of the named column in that row (through the virtual data, so
    // a subclass's own presentation applies); invalid for an unknown name.
    Q_INVOKABLE QVariant data(int row, const QString &column) const;

    // One role's non-null values over all rows as text; unique keeps the first
    // of equal strings, sorted sorts case-sensitively.
    QStringList valuesOfRole(int role, bool sorted, bool unique) const;
    // The same for the role of that column name; empty for an unknown name.
    QStringList valuesOfColumn(const QString &columnName, bool sorted, bool unique) const;

    // Writes the role table and every row to the debug log.
    void dumpToLog() const;

private:
    int roleOf(const QString &columnName) const;

    QHash<int, QByteArray> m_roleNames;
};
