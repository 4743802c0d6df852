// sc: the system-control service (32). Reports the system state after the
// GUI's (49,1), switches to shut-down (5), reboot (7) and update (6) states,
// and keeps the brightness, date and time the GUI sets without touching the
// host's clock.

#include "devsim.h"
#include "roles.h"

namespace devsim {

namespace {

// Answers messages and typed verbs with system states sent through sendState(), apart from
// critical errors, which are a message of their own. m_state is the state to fall back to: after
// construction only the `state` verb and reboot() change it, while shut-down, reboot, update and
// user activity are sent without being stored. A later (49,1) or an update-active of 0 therefore
// reports m_state again. Brightness, date and time are kept as text just for status().
class ScRole : public DevSimRole
{
public:
    ScRole(RoleHost &host, SC_SystemState_t startState)
        : DevSimRole(host), m_startState(startState), m_state(startState)
    {
    }

    QString name() const override { return "sc"; }

    QVector<Pair> pairs() const override
    {
        return {{APP_ID_GUI, MSG_ID_GUI_INIT_DONE},          {APP_ID_GUI, MSG_ID_GUI_SHUTDOWN},
                {APP_ID_GUI, MSG_ID_GUI_REBOOT},             {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_RESTART},
                {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_REBOOT_DEVICE}, {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_ACTIVE},
                {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_BRIGHTNESS}, {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_DATE},
                {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_TIME}};
    }

    void handle(uint32_t appId, uint32_t msgId, const QByteArray &payload) override
    {
        const Pair pair{appId, msgId};
        if (pair == Pair{APP_ID_GUI, MSG_ID_GUI_INIT_DONE}) {
            sendState(m_state);
        } else if (pair == Pair{APP_ID_GUI, MSG_ID_GUI_SHUTDOWN}) {
            sendState(SC_SYSTEM_STATE_SHUTDOWN);
        } else if (pair == Pair{APP_ID_GUI, MSG_ID_GUI_REBOOT} || pair == Pair{APP_ID_SYSTEM_CONTROL, MSG_ID_SC_RESTART}
                   || pair == Pair{APP_ID_SYSTEM_CONTROL, MSG_ID_SC_REBOOT_DEVICE}) {
            // The state is announced before the host is asked to reboot; in the other order it
            // would follow the restart it is meant to precede.
            sendState(SC_SYSTEM_STATE_REBOOT);
            m_host.reboot();
        } else if (pair == Pair{APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_ACTIVE}) {
            // A non-zero value reports the update state; 0 falls back to m_state, as when
            // UpdateRole ends a failed installation with active(0).
            sendState(recordOf<uint32_t>(payload) ? SC_SYSTEM_STATE_UPDATE : m_state);
        } else if (pair == Pair{APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_BRIGHTNESS}) {
            // The cast keeps bytes above 127 positive where char is signed: 200 would otherwise
            // show as -56.
            m_brightness = QString::number(uint8_t(payload[0]));
        } else if (pair == Pair{APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_DATE}) {
            const auto d = recordOf<SC_SetDate_t>(payload);
            m_date = QString::asprintf("%04u-%02u-%02u", d.year, d.month, d.day);
        } else if (pair == Pair{APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_TIME}) {
            const auto t = recordOf<SC_SetTime_t>(payload);
            m_time = QString::asprintf("%02u:%02u:%02u", t.hour, t.minute, t.second);
        }
    }

    QStringList verbs() const override { return {"state", "activity", "critical"}; }

    // With `apply` false the words are only checked: the same errors come back, but nothing is
    // sent or stored.
    Reply verb(const QStringList &words, bool apply) override
    {
        if (words[0] == "activity") {
            if (words.size() != 1)
                return Reply::error("usage: activity");
            if (apply) {
                // User activity is a passing state, so m_state follows at once and stays the last
                // state reported.
                sendState(SC_SYSTEM_STATE_USER_ACTIVE);
                sendState(m_state);
            }
            return Reply::done();
        }
        // `activity` has returned above, so anything but `state` is `critical` here, with its two
        // numbers.
        const int count = words[0] == "state" ? 1 : 2;
        QVector<uint32_t> values;
        for (int i = 1; i < words.size(); ++i) {
            bool ok = false;
            const uint32_t v = words[i].toUInt(&ok);
            // Both numbers of `critical` go into 16-bit fields: 65535 passes, 65536 is refused
            // instead of being cut to 0. `state` takes the full 32 bits.
            if (!ok || (count == 2 && v > 0xffff))
                return Reply::error("not a valid number: " + words[i]);
            values << v;
        }
        if (values.size() != count)
            return Reply::error(count == 1 ? "usage: state N" : "usage: critical APP ERR");
        if (!apply)
            return Reply::done();
        if (count == 1) {
            m_state = SC_SystemState_t(values[0]);
            sendState(m_state);
        } else {
            send(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_CRITICAL_ERROR,
                 SC_CriticalError_t{uint16_t(values[0]), uint16_t(values[1])});
        }
        return Reply::done();
    }

    QString status() const override
    {
        return QString("state=%1 brightness=%2 date=%3 time=%4").arg(m_state).arg(m_brightness, m_date, m_time);
    }

    // Only the state starts over; brightness, date and time keep what was last set.
    void reboot() override { m_state = m_startState; }

private:
    void sendState(SC_SystemState_t state) { send(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SYSTEM_STATE, state); }

    const SC_SystemState_t m_startState;
    SC_SystemState_t m_state;
    QString m_brightness = "-";
    QString m_date = "-";
    QString m_time = "-";
};

} // namespace

std::unique_ptr<DevSimRole> makeScRole(RoleHost &host, const DevSimOptions &options)
{
    return std::make_unique<ScRole>(host, options.startState);
}

} // namespace devsim
