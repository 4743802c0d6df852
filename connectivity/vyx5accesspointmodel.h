#pragma once
// The access points of the last WLAN scan as a table for the views: roles
// "ssid", "channel", "encryption" and "signal". The WLAN controller empties
// and refills it completely before it announces the new list, and the choice
// dialog binds to it only after that, so changes send no model signals.

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

struct AccessPointEntry
{
    QString ssid; // unescaped and decoded
    QString channel;
    QString encryption;
    QString signal;
};

class Vyx5AccessPointModel : public QAbstractTableModel
{
    Q_OBJECT
    // For the table view, which reads it once: the list does not change
    // while a view shows it.
    Q_PROPERTY(int rowCount READ rowCount CONSTANT)

public:
    enum Roles { SsidRole = Qt::UserRole, ChannelRole, EncryptionRole, SignalRole };

    explicit Vyx5AccessPointModel(QObject *parent = nullptr);

    // The number of entries; the parent is not looked at.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // Always 4.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // The row's text of one of the four roles (the column is not looked at);
    // any other role prints an error line and gives a null text. A row outside
    // the list gives an empty text.
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The text of the role named `roleName` (exact) in `row`; an unknown name
    // goes to data() as role 0.
    Q_INVOKABLE QString get(int row, const QString &roleName) const;

    // Change the list without model notifications (see above).
    void clear();
    void append(const AccessPointEntry &entry);

private:
    QVector<AccessPointEntry> m_entries;
};
