// battery: the battery service (34). Sends its status (34,2) every period and
// at once when a command changes it.

#include "devsim.h"
#include "roles.h"

#include <QTimer>

namespace devsim {

namespace {

// The defaults are the power-on state, as reboot() assigns a fresh copy. The fields are wider than
// those of the message so that KeyValues can fill them; sendStatus() narrows them.
struct BatteryValues
{
    qint64 level = 80, charge = 0, fault = 0, alarm = 0;
    double temp = 25.0, current = -0.3, voltage = 12.4, mc = 1500;
    qint64 periodMs = 1000;
};

class BatteryRole : public DevSimRole
{
public:
    // Ends in reboot(), which starts the timer, so the role reports from construction on without a
    // command.
    explicit BatteryRole(RoleHost &host) : DevSimRole(host), m_timer(this)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { sendStatus(); });
        reboot();
    }

    QString name() const override { return "battery"; }
    QVector<Pair> pairs() const override { return {}; }
    void handle(uint32_t, uint32_t, const QByteArray &) override {}
    QStringList verbs() const override { return {"battery"}; }

    // Parses into a copy, so an error in one value leaves the others unchanged too, and with
    // `apply` false the line is only checked. Values that the line doesn't name keep their current
    // setting. The limit of 255 is what the message's 8-bit fields can hold.
    Reply verb(const QStringList &words, bool apply) override
    {
        BatteryValues v = m_values;
        const double big = 1e9;
        const QString error = KeyValues(words.mid(1))
                                  .integer("level", 0, 255, v.level)
                                  .integer("charge", 0, 255, v.charge)
                                  .integer("fault", 0, 255, v.fault)
                                  .integer("alarm", 0, 255, v.alarm)
                                  .real("temp", -big, big, v.temp)
                                  .real("current", -big, big, v.current)
                                  .real("voltage", -big, big, v.voltage)
                                  .real("mc", -big, big, v.mc)
                                  .integer("period", 10, 3600 * 1000, v.periodMs)
                                  .error();
        if (!error.isEmpty())
            return Reply::error(error);
        if (apply) {
            m_values = v;
            // Restarts the interval even if the period is unchanged: the next periodic status
            // comes one full period after the one sent at once below.
            m_timer.start(int(v.periodMs));
            sendStatus();
        }
        return Reply::done();
    }

    QString status() const override
    {
        const BatteryValues &v = m_values;
        return QString("level=%1 charge=%2 fault=%3 alarm=%4 temp=%5 current=%6 voltage=%7 mc=%8 period=%9")
            .arg(v.level).arg(v.charge).arg(v.fault).arg(v.alarm).arg(v.temp).arg(v.current).arg(v.voltage)
            .arg(v.mc).arg(v.periodMs);
    }

    void reboot() override
    {
        // Nothing is sent at once here; the first status follows after the default period of 1000
        // ms. The period is read from the new values, so they must be assigned before the timer
        // starts.
        m_values = BatteryValues();
        m_timer.start(int(m_values.periodMs));
    }

private:
    void sendStatus()
    {
        const BatteryValues &v = m_values;
        // The casts of the whole numbers lose nothing because verb() admits only 0 to 255.
        send(APP_ID_BATTERY, MSG_ID_BS_BATTERY_STATUS,
             Msg_BS_BatteryStatus_t{uint8_t(v.level), uint8_t(v.charge), uint8_t(v.fault), uint8_t(v.alarm),
                                    float(v.temp), float(v.current), float(v.voltage), float(v.mc)});
    }

    BatteryValues m_values;
    QTimer m_timer;
};

} // namespace

std::unique_ptr<DevSimRole> makeBatteryRole(RoleHost &host, const DevSimOptions &)
{
    return std::make_unique<BatteryRole>(host);
}

} // namespace devsim
