#pragma once
// What the WLAN log needs of the settings store: the network group as the
// store holds it in memory.

#include <QString>

class INetworkSettings
{
public:
    virtual ~INetworkSettings() = default;

    virtual QString wlanSSID() const = 0;
    virtual QString wlanEnc() const = 0;
    // 1 (or any non-zero value) uses DHCP; 0 the static addresses below.
    virtual int useDHCP() const = 0;
    virtual QString ipAddr() const = 0;
    virtual QString netmask() const = 0;
    virtual QString stdGateway() const = 0;
    virtual QString favoredDns() const = 0;
    virtual QString optionalDns() const = 0;
    virtual QString sftpServer() const = 0;
};
