#pragma once
// Lets QML take a QModelIndex apart: QML sees an index only as an opaque value.

#include <QModelIndex>
#include <QObject>
#include <QVariant>

class ModelHelper : public QObject
{
    Q_OBJECT

public:
    explicit ModelHelper(QObject *parent = nullptr);

    // Row and column of the index, -1 for an invalid index.
    Q_INVOKABLE int rowOfIndex(const QModelIndex &idx) const;
    Q_INVOKABLE int columnOfIndex(const QModelIndex &idx) const;
    // The index's data at Qt::DisplayRole; an invalid QVariant without a model.
    Q_INVOKABLE QVariant dataOfIndex(const QModelIndex &idx) const;
    // True when row and column are not negative and the index has a model.
    Q_INVOKABLE bool isIndexValid(const QModelIndex &idx) const;
};
