/*
 * Sends SNTP requests from one bound UDP socket and turns what comes back into NtpReply signals.
 * Requests and replies are not matched: a receiver has to compare the address or origin time
 * itself.
 */
#include "ntpclient.h"

#include "csyslogger.h"

#include <QUdpSocket>

NtpClient::NtpClient(QObject *parent)
    : NtpClient(QHostAddress::Any, 0, parent)
{
}

NtpClient::NtpClient(const QHostAddress &bindAddress, quint16 bindPort, QObject *parent)
    : QObject(parent)
{
    init(bindAddress, bindPort);
}

void NtpClient::init(const QHostAddress &bindAddress, quint16 bindPort)
{
    // Queued connections can only carry NtpReply once its type is registered.
    qRegisterMetaType<NtpReply>();
    m_socket = new QUdpSocket(this);
    m_socket->bind(bindAddress, bindPort);
    connect(m_socket, &QUdpSocket::readyRead, this, &NtpClient::readPendingDatagrams);
}

bool NtpClient::sendRequest(const QHostAddress &address, quint16 port)
{
    CSysLogger::log("NtpClient::sendRequest() called with IP %s", address.toString().toUtf8().constData());
    // A failed bind in init() surfaces here.
    if (m_socket->state() != QAbstractSocket::BoundState)
        return false;
    const QByteArray request = ntp::requestPacket(QDateTime::currentMSecsSinceEpoch());
    return m_socket->writeDatagram(request, address, port) == request.size();
}

void NtpClient::readPendingDatagrams()
{
    CSysLogger::log("NtpClient::readPendingDatagrams() called");
    // Reads until empty, since readyRead is not emitted again while a datagram is left unread.
    while (m_socket->hasPendingDatagrams()) {
        QByteArray buffer(ntp::kPacketSize, '\0');
        QHostAddress address;
        quint16 port = 0;
        // A longer datagram is cut; its rest is discarded with it.
        const qint64 read = m_socket->readDatagram(buffer.data(), buffer.size(), &address, &port);
        // Also catches the -1 of a failed read.
        if (read < ntp::kHeaderSize)
            continue;
        emit replyReceived(address, port, NtpReply(buffer, QDateTime::currentDateTime()));
    }
}
