/*
 * Keeps the (id, text) pairs in one vector, where lookups by row number go through the range check
 * in data(), and changes it between the begin and end calls that keep attached views in step.
 */
#include "stringmodel.h"

StringModel::StringModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

int StringModel::rowCount(const QModelIndex &) const
{
    return m_rows.size();
}

int StringModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QModelIndex StringModel::index(int row, int column, const QModelIndex &) const
{
    return createIndex(row, column);
}

QModelIndex StringModel::parent(const QModelIndex &) const
{
    return {};
}

QVariant StringModel::data(const QModelIndex &index, int role) const
{
    // index() makes an index for whatever row it is given, so the range is tested here: id(-1)
    // gets an invalid variant and returns an empty string.
    if (index.row() < 0 || index.column() < 0 || !index.model() || index.row() >= m_rows.size())
        return {};
    const auto &row = m_rows.at(index.row());
    return role == Qt::UserRole ? row.first : row.second;
}

QString StringModel::id(int row) const
{
    return data(index(row, 0), Qt::UserRole).toString();
}

QString StringModel::get(int row) const
{
    return data(index(row, 0), Qt::DisplayRole).toString();
}

int StringModel::rowOfId(const QString &id) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).first == id)
            return row;
    }
    return -1;
}

void StringModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
    emit rowCountChanged();
}

void StringModel::add(const QString &id, const QString &text)
{
    // First and last new row are both the old size: with 3 rows, 3 and 3.
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_rows.append({id, text});
    endInsertRows();
    emit rowCountChanged();
}
