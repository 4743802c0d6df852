/*
 * Forwards the calls of the interface unchanged to an inner wrapper and keeps no state beyond two
 * pointers. A method packs its arguments and the inner call into a lambda; `pass` hands that to
 * the gate's `outside`, and the inner result comes back as the method's own. Whatever the inner
 * wrapper does around a library call, such as retries, thus also runs outside the gate. A method
 * added to the interface needs the same detour.
 */
#pragma once
// The workshop-network wrapper as the controller's worker uses it: every
// call runs outside the worker's gate (operationgate.h), so that the program
// can close the gate for good while a call hangs, and the worker stops
// when the call returns after that.

#include "inetworkmanagerapiwrapper.h"
#include "operationgate.h"

#include <memory>

class GatedWrapper : public INetworkManagerAPIWrapper
{
public:
    // `inner` is borrowed: nothing here deletes it, so it must outlive every call, also one that
    // still hangs at exit. Both pointers must be non-null, as the calls use them unchecked.
    GatedWrapper(INetworkManagerAPIWrapper *inner, std::shared_ptr<vyx::OperationGate> gate)
        : m_inner(inner)
        , m_gate(std::move(gate))
    {
    }

    // The lambdas capture by value, but for texts and records that copies only the pointer. What
    // they point to must stay alive until the call returns.
    int Init() override { return pass([=] { return m_inner->Init(); }); }
    int AnnounceService(const char *did, const char *dloc, int count, const char *description,
                        const char *codepage) override
    {
        return pass([=] { return m_inner->AnnounceService(did, dloc, count, description, codepage); });
    }
    int OpenService(const char *dloc, int count, const char *description, const char *codepage) override
    {
        return pass([=] { return m_inner->OpenService(dloc, count, description, codepage); });
    }
    int OpenResultService(const char *dloc, AWN_C_CUSTSERV *order, const char *description,
                          const char *codepage) override
    {
        return pass([=] { return m_inner->OpenResultService(dloc, order, description, codepage); });
    }
    int SendOrderQuery(int handle, const char *did) override
    {
        return pass([=] { return m_inner->SendOrderQuery(handle, did); });
    }
    int SendDataQuery(int handle, const char *vehicleKey) override
    {
        return pass([=] { return m_inner->SendDataQuery(handle, vehicleKey); });
    }
    // The inner call fills `record` while the worker is outside the gate, so the gate does not
    // guard the record during that time.
    int ReceiveOrder(int handle, AWN_C_CUSTSERV *record) override
    {
        return pass([=] { return m_inner->ReceiveOrder(handle, record); });
    }
    int ReceiveCustomerService(int handle, AWN_C_CUSTSERV *record) override
    {
        return pass([=] { return m_inner->ReceiveCustomerService(handle, record); });
    }
    int SendMessage(int handle, const char *text, char severity, int number) override
    {
        return pass([=] { return m_inner->SendMessage(handle, text, severity, number); });
    }
    int SendCustomerService(int handle, AWN_C_CUSTSERV *record) override
    {
        return pass([=] { return m_inner->SendCustomerService(handle, record); });
    }
    int SendTestResult(int handle, AWN_C_CUSTSERV *order, const char *path) override
    {
        return pass([=] { return m_inner->SendTestResult(handle, order, path); });
    }
    int SendVehicleHistoryUpdate(int handle, AWN_C_CUSTSERV *order, const char *path) override
    {
        return pass([=] { return m_inner->SendVehicleHistoryUpdate(handle, order, path); });
    }
    int UpdateOrderState(int handle, const char *dloc, const char *operatorName, AWN_C_CUSTSERV *record,
                         char state) override
    {
        return pass([=] { return m_inner->UpdateOrderState(handle, dloc, operatorName, record, state); });
    }
    int PrintPendingMessage(int handle) override
    {
        return pass([=] { return m_inner->PrintPendingMessage(handle); });
    }
    // The spelling is the interface's; changed here alone, the method would no longer override
    // anything.
    int CloseSepcificService(int handle) override
    {
        return pass([=] { return m_inner->CloseSepcificService(handle); });
    }
    int CloseSystem() override { return pass([=] { return m_inner->CloseSystem(); }); }

private:
    // The gate is held by value for the call: this object may be left to
    // a worker left behind at exit.
    template <class Call>
    int pass(Call call)
    {
        // Taken before the call starts: this local copy keeps the gate alive until `outside` has
        // finished with it, even if the member is gone by then.
        const std::shared_ptr<vyx::OperationGate> gate = m_gate;
        return gate->outside(call);
    }

    INetworkManagerAPIWrapper *m_inner;
    std::shared_ptr<vyx::OperationGate> m_gate;
};
