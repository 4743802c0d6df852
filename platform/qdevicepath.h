#pragma once
// QString form of vyx::devicePath for the Qt code of the GUI program.

#include "devicepath.h"

#include <QString>

namespace vyx {

inline QString qDevicePath(const QString &path)
{
    return QString::fromStdString(devicePath(path.toStdString()));
}

} // namespace vyx
