/*
 * Turns the columns of an SQL result into named roles. Both setQuery() overloads load the rows and
 * then rebuild m_roleNames, which roleNames() hands to views and roleOf() searches backwards for
 * the lookups by column name. Those lookups and the list functions end in the virtual data(), so
 * an override in a subclass affects them too.
 */
#include "vyx5sqlquerymodel.h"

#include <QDebug>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

Vyx5SqlQueryModel::Vyx5SqlQueryModel(QObject *parent)
    : QSqlQueryModel(parent)
{
}

void Vyx5SqlQueryModel::setQuery(const QSqlQuery &query)
{
    QSqlQueryModel::setQuery(query);
    // Must follow the base call, since the names come from the record of the new query.
    generateRoleNames();
}

void Vyx5SqlQueryModel::setQuery(const QString &query, const QSqlDatabase &db)
{
    QSqlQueryModel::setQuery(query, db);
    generateRoleNames();
}

void Vyx5SqlQueryModel::generateRoleNames()
{
    // Without this, a query with fewer columns would keep roles of the previous one.
    m_roleNames.clear();
    const QSqlRecord rec = record();
    for (int i = 0; i < rec.count(); ++i)
        m_roleNames.insert(Qt::UserRole + i, rec.fieldName(i).toLatin1());
}

QHash<int, QByteArray> Vyx5SqlQueryModel::roleNames() const
{
    return m_roleNames;
}

QVariant Vyx5SqlQueryModel::data(const QModelIndex &index, int role) const
{
    // The query's own rows: a subclass that adds rows maps them before it
    // calls here.
    if (index.model() != this || index.row() < 0 || index.column() < 0
        || index.row() >= QSqlQueryModel::rowCount() || index.column() >= QSqlQueryModel::columnCount())
        return {};
    if (role < Qt::UserRole)
        return QSqlQueryModel::data(index, role);
    // The role picks the column and the index only the row: Qt::UserRole + 2 reads column 2 even
    // if the index points at column 0.
    const int column = role - Qt::UserRole;
    if (column >= QSqlQueryModel::columnCount())
        return {};
    // The base class is named explicitly to read the stored value directly; the virtual calls
    // would apply a subclass's mapping a second time.
    return QSqlQueryModel::data(QAbstractTableModel::index(index.row(), column), Qt::DisplayRole);
}

QModelIndex Vyx5SqlQueryModel::index(int row, int column, const QModelIndex &parent) const
{
    return QAbstractTableModel::index(row, column, parent);
}

QVariant Vyx5SqlQueryModel::data(int row, const QString &column) const
{
    const int role = roleOf(column);
    if (role < 0)
        return {};
    return data(index(row, 0), role);
}

QStringList Vyx5SqlQueryModel::valuesOfRole(int role, bool sorted, bool unique) const
{
    QStringList values;
    QSet<QString> seen;
    for (int row = 0; row < rowCount(); ++row) {
        const QVariant value = data(index(row, 0), role);
        // SQL nulls are dropped here, while empty strings that are not null stay in the list.
        if (value.isNull())
            continue;
        const QString text = value.toString();
        if (unique) {
            if (seen.contains(text))
                continue;
            seen.insert(text);
        }
        values.append(text);
    }
    // Sorting comes last; unsorted lists keep the row order of the query.
    if (sorted)
        values.sort(Qt::CaseSensitive);
    return values;
}

QStringList Vyx5SqlQueryModel::valuesOfColumn(const QString &columnName, bool sorted, bool unique) const
{
    const int role = roleOf(columnName);
    return role < 0 ? QStringList() : valuesOfRole(role, sorted, unique);
}

void Vyx5SqlQueryModel::dumpToLog() const
{
    qDebug() << m_roleNames;
    for (int row = 0; row < rowCount(); ++row) {
        QString line;
        for (int column = 0; column < columnCount(); ++column)
            line += data(index(row, column), Qt::DisplayRole).toString() + QLatin1Char(' ');
        qDebug().noquote() << line;
    }
}

// Gives -1 for an unknown name, which no generated role can equal as they start at Qt::UserRole.
// The match is case-sensitive.
int Vyx5SqlQueryModel::roleOf(const QString &columnName) const
{
    // Through the virtual roleNames, as views see the roles.
    return roleNames().key(columnName.toLatin1(), -1);
}
