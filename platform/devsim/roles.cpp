#include "roles.h"

namespace devsim {

namespace {

const RoleRow ROLES[] = {
    {"sc", true, makeScRole},
    // Off unless asked for, while the real update daemon is not there.
    {"update", false, makeUpdateRole},
    {"battery", true, makeBatteryRole},
    {"incl", true, makeInclRole},
    {"vw", true, makeVwRole},
    {"cam", true, makeCamRole},
    {"ip", true, makeIpRole},
    {"wlan", true, makeWlanRole},
    {nullptr, false, nullptr},
};

} // namespace

const RoleRow *roleTable()
{
    return ROLES;
}

} // namespace devsim
