/*
 * Hands QML the row, column, display data and validity of a model index, each read from the index
 * itself without keeping state.
 */
#include "modelhelper.h"

ModelHelper::ModelHelper(QObject *parent)
    : QObject(parent)
{
}

int ModelHelper::rowOfIndex(const QModelIndex &idx) const
{
    return idx.row();
}

int ModelHelper::columnOfIndex(const QModelIndex &idx) const
{
    return idx.column();
}

QVariant ModelHelper::dataOfIndex(const QModelIndex &idx) const
{
    if (!idx.model())
        return {};
    return idx.data(Qt::DisplayRole);
}

bool ModelHelper::isIndexValid(const QModelIndex &idx) const
{
    return idx.row() >= 0 && idx.column() >= 0 && idx.model();
}
