#pragma once
// INetworkManagerAPIWrapper over the workshop-network library.

#include "inetworkmanagerapiwrapper.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class NetworkManagerAPIWrapper : public INetworkManagerAPIWrapper
{
public:
    NetworkManagerAPIWrapper();

    int Init() override;
    int AnnounceService(const char *did, const char *dloc, int count, const char *description,
                        const char *codepage) override;
    int OpenService(const char *dloc, int count, const char *description, const char *codepage) override;
    int OpenResultService(const char *dloc, AWN_C_CUSTSERV *order, const char *description,
                          const char *codepage) override;
    int SendOrderQuery(int handle, const char *did) override;
    int SendDataQuery(int handle, const char *vehicleKey) override;
    int ReceiveOrder(int handle, AWN_C_CUSTSERV *record) override;
    int ReceiveCustomerService(int handle, AWN_C_CUSTSERV *record) override;
    int SendMessage(int handle, const char *text, char severity, int number) override;
    int SendCustomerService(int handle, AWN_C_CUSTSERV *record) override;
    int SendTestResult(int handle, AWN_C_CUSTSERV *order, const char *path) override;
    int SendVehicleHistoryUpdate(int handle, AWN_C_CUSTSERV *order, const char *path) override;
    int UpdateOrderState(int handle, const char *dloc, const char *operatorName, AWN_C_CUSTSERV *record,
                         char state) override;
    int PrintPendingMessage(int handle) override;
    int CloseSepcificService(int handle) override;
    int CloseSystem() override;

    // Tests only: the pause after each failed try.
    void setRetryDelay(uint16_t milliseconds) { m_retryDelay = milliseconds; }

    // The key texts handed to the service telegrams (20 characters each).
    static const char *const kServiceKey;
    static const char *const kResultServiceKey;

private:
    template <typename Call>
    int retried(Call call, const char *failureLine, const char *limitLine);
    // Logs `line` unless the same line was logged within the last minute: a
    // failing receive is polled ten times a second.
    void logReceiveError(const char *format, int code);

    uint8_t m_retryCount;
    uint16_t m_retryDelay;
    std::mutex m_receiveLogLock;
    std::map<std::string, std::chrono::steady_clock::time_point> m_receiveLogged;
};
