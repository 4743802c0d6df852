#pragma once
// Asks time servers for the time with SNTP over UDP and reports every answer
// of at least a header's length as an NtpReply. Lives on the thread that
// created it; its replies arrive through that thread's event loop. It only
// reads time: nothing here sets the clock.

#include "ntpreply.h"

#include <QHostAddress>
#include <QObject>

class QUdpSocket;

class NtpClient : public QObject
{
    Q_OBJECT

public:
    // Bound to any address on a port the system picks.
    explicit NtpClient(QObject *parent = nullptr);
    NtpClient(const QHostAddress &bindAddress, quint16 bindPort, QObject *parent = nullptr);

    // One request stamped with the current time; false when the socket is
    // not bound or the write failed.
    bool sendRequest(const QHostAddress &address, quint16 port);

signals:
    void replyReceived(QHostAddress address, quint16 port, NtpReply reply);

private slots:
    void readPendingDatagrams();

private:
    // Creates and binds the socket (the result shows in sendRequest).
    void init(const QHostAddress &bindAddress, quint16 bindPort);

    QUdpSocket *m_socket = nullptr;
};
