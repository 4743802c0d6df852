#pragma once
// A one-column list of (id, text) rows for QML, such as the language list
// (id "de_DE", text "Deutsch"). QML reads the text as "display"; the id is at
// Qt::UserRole.

#include <QAbstractItemModel>
#include <QPair>
#include <QString>
#include <QVector>

class StringModel : public QAbstractItemModel
{
    Q_OBJECT
    Q_PROPERTY(int rowCount READ rowCount NOTIFY rowCountChanged)

public:
    explicit StringModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    // Qt::UserRole gives the id, every other role the text; invalid outside the list.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The id or the text of a row; empty outside the list.
    Q_INVOKABLE QString id(int row) const;
    Q_INVOKABLE QString get(int row) const;
    // The first row whose id equals `id` (case-sensitive), else -1.
    Q_INVOKABLE int rowOfId(const QString &id) const;

    // Empties the list (a model reset).
    void clear();
    // Appends one row.
    void add(const QString &id, const QString &text);

signals:
    void rowCountChanged();

private:
    QVector<QPair<QString, QString>> m_rows;
};
