#pragma once
// The role table: one row per simulated service. A new role is one class
// and one row here.

#include "devsimrole.h"

#include <memory>

namespace devsim {

struct DevSimOptions;

struct RoleRow
{
    const char *name;
    bool onByDefault;
    std::unique_ptr<DevSimRole> (*make)(RoleHost &host, const DevSimOptions &options);
};

// Ended by a row whose name is null.
const RoleRow *roleTable();

std::unique_ptr<DevSimRole> makeScRole(RoleHost &host, const DevSimOptions &options);
std::unique_ptr<DevSimRole> makeUpdateRole(RoleHost &host, const DevSimOptions &options);
std::unique_ptr<DevSimRole> makeBatteryRole(RoleHost &host, const DevSimOptions &options);
std::unique_ptr<DevSimRole> makeInclRole(RoleHost &host, const DevSimOptions &options);
std::unique_ptr<DevSimRole> makeVwRole(RoleHost &host, const DevSimOptions &options);
std::unique_ptr<DevSimRole> makeCamRole(RoleHost &host, const DevSimOptions &options);
std::unique_ptr<DevSimRole> makeIpRole(RoleHost &host, const DevSimOptions &options);
std::unique_ptr<DevSimRole> makeWlanRole(RoleHost &host, const DevSimOptions &options);

} // namespace devsim
