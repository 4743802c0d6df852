/*
 * Keeps the scanned access points in a vector and serves each field of an entry as a role. Views
 * read through data(), while get() turns a role name into its number and takes the same way, so
 * both share one set of checks.
 */
#include "vyx5accesspointmodel.h"

#include <cstdio>

Vyx5AccessPointModel::Vyx5AccessPointModel(QObject *parent) : QAbstractTableModel(parent) {}

int Vyx5AccessPointModel::rowCount(const QModelIndex &) const
{
    return m_entries.size();
}

int Vyx5AccessPointModel::columnCount(const QModelIndex &) const
{
    return 4;
}

QVariant Vyx5AccessPointModel::data(const QModelIndex &index, int role) const
{
    // The comparison relies on the four roles being consecutive, with SsidRole first and
    // SignalRole last; a new role belongs between them, with its own case below.
    if (role < SsidRole || role > SignalRole) {
        std::printf("Error, undefined index column on accessing data of Vyx5AccessPointModel\n");
        std::fflush(stdout);
        return QVariant(QString());
    }
    if (index.row() < 0 || index.row() >= m_entries.size())
        return QVariant(QStringLiteral(""));
    const AccessPointEntry &entry = m_entries.at(index.row());
    switch (role) {
    case SsidRole:
        return entry.ssid;
    case ChannelRole:
        return entry.channel;
    case EncryptionRole:
        return entry.encryption;
    default:
        return entry.signal;
    }
}

QHash<int, QByteArray> Vyx5AccessPointModel::roleNames() const
{
    return {{SsidRole, "ssid"}, {ChannelRole, "channel"}, {EncryptionRole, "encryption"}, {SignalRole, "signal"}};
}

QString Vyx5AccessPointModel::get(int row, const QString &roleName) const
{
    const QByteArray name = roleName.toUtf8();
    const QHash<int, QByteArray> roles = roleNames();
    // An unknown name yields 0, below SsidRole, so data() reports it.
    const int role = roles.key(name, 0);
    // createIndex: a row outside the list must still reach data().
    return data(createIndex(row, 0), role).toString();
}

void Vyx5AccessPointModel::clear()
{
    m_entries.clear();
}

void Vyx5AccessPointModel::append(const AccessPointEntry &entry)
{
    m_entries.append(entry);
}
