#pragma once
// Named fault modes of the hub:
//   mute ROLE        the role sends nothing (its sends are still logged)
//   ignore APP/MSG   received and logged, not handed to the roles
//   short APP/MSG    sent one byte short of its record
//   empty APP/MSG    sent with size 0
//   delay ROLE MS    the role's sends leave MS later, in order
// Commands: "NAME ARGS", "clear [NAME]", "list".

#include "devsimrole.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace devsim {

class FaultTable
{
public:
    // Runs (apply) or checks the words after "fault"; `roles` are the names
    // a ROLE argument may take.
    Reply command(const QStringList &words, bool apply, const QStringList &roles);

    bool muted(const QString &role) const;
    int delayMs(const QString &role) const;
    bool ignored(uint32_t appId, uint32_t msgId) const;
    // The payload as it leaves under the short / empty faults.
    QByteArray shape(uint32_t appId, uint32_t msgId, const QByteArray &payload) const;

private:
    struct Fault
    {
        QString mode;
        QString target;     // role name or "APP/MSG"
        int ms;
        QString text() const;
    };

    const Fault *find(const QString &mode, const QString &target) const;

    QVector<Fault> m_faults;
};

} // namespace devsim
