#pragma once
// The one way the GUI program reaches the workshop-network library: argument
// checks, retries and log lines around its calls. Handles, records and texts
// belong to the callers. Results: 0 or a positive value on success, a
// library error (negative) or -1 for a NULL argument that the call needs.

#include "awnrecords.h"

class INetworkManagerAPIWrapper
{
public:
    virtual ~INetworkManagerAPIWrapper() = default;

    // Initialises the transport (manager found by discovery).
    virtual int Init() = 0;
    // Announces service `did` at location `dloc` (retried); 0 or an error.
    virtual int AnnounceService(const char *did, const char *dloc, int count, const char *description,
                                const char *codepage) = 0;
    // Opens the device's order service (retried): its handle or an error.
    virtual int OpenService(const char *dloc, int count, const char *description, const char *codepage) = 0;
    // Opens a result service for `order` (retried): its handle or an error.
    virtual int OpenResultService(const char *dloc, AWN_C_CUSTSERV *order, const char *description,
                                  const char *codepage) = 0;
    // Asks for all orders of device type `did` (retried); 0 or an error.
    virtual int SendOrderQuery(int handle, const char *did) = 0;
    // Asks for the vehicle data of licence plate `vehicleKey` (retried).
    virtual int SendDataQuery(int handle, const char *vehicleKey) = 0;
    // Receives one waiting telegram into `record`; -18 when none waits.
    virtual int ReceiveOrder(int handle, AWN_C_CUSTSERV *record) = 0;
    // Receives the next telegram into `record`, waiting up to 60 s.
    virtual int ReceiveCustomerService(int handle, AWN_C_CUSTSERV *record) = 0;
    virtual int SendMessage(int handle, const char *text, char severity, int number) = 0;
    virtual int SendCustomerService(int handle, AWN_C_CUSTSERV *record) = 0;
    // Sends the results file under the order's key 5 and number: bytes sent.
    virtual int SendTestResult(int handle, AWN_C_CUSTSERV *order, const char *path) = 0;
    // Sends the results file under the order's licence plate: bytes sent.
    virtual int SendVehicleHistoryUpdate(int handle, AWN_C_CUSTSERV *order, const char *path) = 0;
    // Sets `state` in `record` (with `dloc` and `operatorName` when given) and
    // sends it; -1 for handle 0 or no record.
    virtual int UpdateOrderState(int handle, const char *dloc, const char *operatorName, AWN_C_CUSTSERV *record,
                                 char state) = 0;
    // Logs and frees the service's pending message; -1 when there is none.
    virtual int PrintPendingMessage(int handle) = 0;
    virtual int CloseSepcificService(int handle) = 0;
    // Closes every service; the transport stays initialised.
    virtual int CloseSystem() = 0;
};
