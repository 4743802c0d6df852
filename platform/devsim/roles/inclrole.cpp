// incl: the inclinometer service (36). Streams its readings (36,5) between
// (36,2) and (36,3), answers (36,7) with its status (36,6), and on (36,4)
// takes the current angles as its offset: written to production.offsets and
// logged in calibrations.log, as the device's service does.

#include "devsim.h"
#include "roles.h"

#include "qdevicepath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

namespace devsim {

namespace {

const char OFFSETS_FILE[] = "/mnt/sdcard/.vyx5/inclinometerservice/production.offsets";
const char CALIBRATION_LOG[] = "/mnt/sdcard/.vyx5/log/calibrations.log";

// Pitch and roll are raw angles, before the offset is taken off. The status is "not calibrated"
// until an offsets file is found or a calibration runs.
struct InclValues
{
    double pitch = 0, roll = 0;
    qint64 status = IS_STATUS_NOT_CALIBRATED;
    qint64 periodMs = 200;
};

class InclRole : public DevSimRole
{
public:
    // The offset and status come from the file through reboot(); the stream stays off until
    // MSG_ID_IS_ENABLE arrives.
    explicit InclRole(RoleHost &host) : DevSimRole(host), m_timer(this)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { sendData(); });
        reboot();
    }

    QString name() const override { return "incl"; }

    QVector<Pair> pairs() const override
    {
        return {{APP_ID_INCLINOMETER, MSG_ID_IS_ENABLE},
                {APP_ID_INCLINOMETER, MSG_ID_IS_DISABLE},
                {APP_ID_INCLINOMETER, MSG_ID_IS_CALIBRATE},
                {APP_ID_INCLINOMETER, MSG_ID_IS_REQUEST_STATUS}};
    }

    void handle(uint32_t, uint32_t msgId, const QByteArray &) override
    {
        switch (msgId) {
        case MSG_ID_IS_ENABLE:
            // The first reading follows one period later. Enabling a running stream only begins
            // its interval anew.
            m_timer.start(int(m_values.periodMs));
            break;
        case MSG_ID_IS_DISABLE:
            m_timer.stop();
            break;
        case MSG_ID_IS_CALIBRATE:
            calibrate();
            break;
        case MSG_ID_IS_REQUEST_STATUS:
            // Answered whether or not the stream runs. The cast is lossless, as verb() limits the
            // status to 32 bits.
            send(APP_ID_INCLINOMETER, MSG_ID_IS_STATUS, uint32_t(m_values.status));
            break;
        }
    }

    QStringList verbs() const override { return {"incl"}; }

    // Sets the raw angles, not the ones sent: the offset still comes off in sendData(). All values
    // are parsed into a copy, which is taken over only when the whole line is valid and `apply` is
    // set.
    Reply verb(const QStringList &words, bool apply) override
    {
        InclValues v = m_values;
        const QString error = KeyValues(words.mid(1))
                                  .real("pitch", -180, 180, v.pitch)
                                  .real("roll", -180, 180, v.roll)
                                  .integer("status", 0, 0xffffffffLL, v.status)
                                  .integer("period", 10, 3600 * 1000, v.periodMs)
                                  .error();
        if (!error.isEmpty())
            return Reply::error(error);
        if (apply) {
            m_values = v;
            // A stopped stream must not be started by a command; it picks up the new period at the
            // next enable.
            if (m_timer.isActive())
                m_timer.start(int(v.periodMs));
        }
        return Reply::done();
    }

    QString status() const override
    {
        return QString("pitch=%1 roll=%2 offset=%3,%4 status=%5 period=%6 streaming=%7")
            .arg(m_values.pitch).arg(m_values.roll).arg(m_offsetPitch).arg(m_offsetRoll).arg(m_values.status)
            .arg(m_values.periodMs).arg(m_timer.isActive() ? "yes" : "no");
    }

    // Power-on: level, no stream, the offset and status from production.offsets.
    void reboot() override
    {
        // The resets come before the file is read, so without a file the offset is 0 and the
        // status stays "not calibrated". A file that opens marks the device as calibrated; it
        // holds pitch and roll separated by a space, as calibrate() writes them.
        m_timer.stop();
        m_values = InclValues();
        m_offsetPitch = m_offsetRoll = 0;
        QFile file(vyx::qDevicePath(OFFSETS_FILE));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            m_values.status = IS_STATUS_OK;
            QTextStream(&file) >> m_offsetPitch >> m_offsetRoll;
        }
    }

private:
    void sendData()
    {
        // After a calibration at a pitch of 2.5 the reading is 0; moving the pitch to 3.0 then
        // sends 0.5.
        send(APP_ID_INCLINOMETER, MSG_ID_IS_INCLINOMETER_DATA,
             Msg_IS_InclinometerData_t{float(m_values.pitch - m_offsetPitch), float(m_values.roll - m_offsetRoll),
                                       uint32_t(m_values.status)});
    }

    // Works with the stream on or off and sends no answer of its own; the new status goes out with
    // the next reading or on request. The offset in memory keeps its full precision while the file
    // gets three decimals, so 1.23456 is read back as 1.235 after a reboot.
    void calibrate()
    {
        m_offsetPitch = m_values.pitch;
        m_offsetRoll = m_values.roll;
        m_values.status = IS_STATUS_OK;
        const QString pitch = QString::number(m_offsetPitch, 'f', 3);
        const QString roll = QString::number(m_offsetRoll, 'f', 3);
        // The offsets file holds just the latest calibration, while the log gains a line for each
        // one.
        writeLine(OFFSETS_FILE, QIODevice::Truncate, pitch + ' ' + roll);
        writeLine(CALIBRATION_LOG, QIODevice::Append,
                  QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss") + ",IS," + pitch + ',' + roll);
    }

    // Creates the directory if needed and opens the mapped path, but the note names the device
    // path, so its text doesn't depend on where the files are kept.
    void writeLine(const char *devicePath, QIODevice::OpenModeFlag mode, const QString &line)
    {
        const QString path = vyx::qDevicePath(devicePath);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // Each step runs only if the one before it succeeded. The flush is part of the test
        // because write() may merely fill a buffer, and a full disk would show up only afterwards.
        const bool written = file.open(QIODevice::WriteOnly | QIODevice::Text | mode)
                             && file.write((line + '\n').toUtf8()) > 0 && file.flush();
        file.close();
        // Noted once the file is complete: a test waits for the note, then reads it.
        m_host.note((written ? "wrote " : "cannot write ") + QString(devicePath));
    }

    InclValues m_values;
    // Kept apart from m_values so that a verb, which replaces those as a whole, leaves the
    // calibration alone.
    double m_offsetPitch = 0, m_offsetRoll = 0;
    QTimer m_timer;
};

} // namespace

std::unique_ptr<DevSimRole> makeInclRole(RoleHost &host, const DevSimOptions &)
{
    return std::make_unique<InclRole>(host);
}

} // namespace devsim
