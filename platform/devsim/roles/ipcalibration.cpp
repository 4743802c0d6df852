/*
 * Plays the camera calibrations as a state machine driven from two sides: command() starts a
 * calibration and takes the steps asked for, while the timer calls sendResult(), which streams
 * results and counts the brightness stages. m_kind is None exactly while the timer is stopped, so
 * either tells whether a calibration runs. start() resets what belongs to one run; the values,
 * stage length, period and failure switch set by verb() outlast it until reboot().
 */
#include "ipcalibration.h"

#include "msgcatalogue.h"
#include "screengeometry.h"

namespace devsim {

namespace {

// Indexed by m_stage, so the order must match the list in stageLux() and "check" must sit at
// CHECK_STAGE.
const char *const STAGE_NAMES[] = {"64", "32", "1", "check"};
// By IpCalibration::Kind.
const char *const KIND_NAMES[] = {"none", "blacklevel", "hv", "hv-check", "illumination"};

} // namespace

// This class is no QObject, so the role serves as the context of the connection. The timer is a
// member and goes with this object, so the captured `this` cannot outlive it.
IpCalibration::IpCalibration(RoleHost &host, DevSimRole &role) : m_host(host), m_role(role), m_timer(&role)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &role, [this] { sendResult(); });
}

// A start command is taken at any time and replaces a running calibration. The other commands need
// one running and are otherwise only noted.
void IpCalibration::command(uint32_t command)
{
    switch (command) {
    case GUI_CALIB_START_BLACK_LEVEL:
        return start(Kind::BlackLevel);
    case GUI_CALIB_START_HV:
        return start(Kind::HV);
    case GUI_CALIB_START_HV_CHECK:
        return start(Kind::HVCheck);
    case GUI_CALIB_START_ILLUMINATION:
        return start(Kind::Illumination);
    default:
        break;
    }
    if (m_kind == Kind::None) {
        m_host.note(QString("calib: command %1 without calibration").arg(command));
        return;
    }
    if (command == GUI_CALIB_WRITE_FIRST) {
        // Only arms the write; the GUI gets no message for it.
        m_writeRequested = true;
        m_host.note("calib: write requested");
    } else if (command == GUI_CALIB_WRITE_SECOND) {
        write();
    } else if (command == GUI_CALIB_CONTINUE && m_awaitingContinue) {
        // The wait is set only in stages 0 and 1, so the index reaches 2 at most here. A continue
        // that comes early or twice finds no wait and is noted as ignored.
        m_awaitingContinue = false;
        ++m_stage;
        m_stageCount = 0;
        m_host.note(QString("calib: stage %1").arg(STAGE_NAMES[m_stage]));
    } else {
        m_host.note(QString("calib: command %1 ignored").arg(command));
    }
}

// Also drops a write request left from the run before, so each run needs its own. The first result
// follows one period later.
void IpCalibration::start(Kind kind)
{
    m_kind = kind;
    m_stage = 0;
    m_stageCount = 0;
    m_awaitingContinue = false;
    m_writeRequested = false;
    m_timer.start(m_periodMs);
    m_host.note(QString("calib: started %1").arg(KIND_NAMES[int(kind)]));
}

// Silent when nothing runs, so the note means that a calibration really ended. The stage and the
// flags may stay as they are because start() resets them.
void IpCalibration::stop()
{
    if (m_kind == Kind::None)
        return;
    m_timer.stop();
    m_kind = Kind::None;
    m_host.note("calib: stopped");
}

// One live result; in a brightness stage also the count towards its end.
void IpCalibration::sendResult()
{
    // Sent before any check, so the live results go on while the GUI is awaited and in the check
    // stage; only the counting pauses.
    sendRecord(0);
    if (m_kind != Kind::Illumination || m_stage == CHECK_STAGE || m_awaitingContinue)
        return;
    // With the defaults of 20 results and 100 ms, the stage ends with its 20th result, 2 seconds
    // after it began.
    if (++m_stageCount < m_stageLength)
        return;
    if (m_stage < 2) {
        m_awaitingContinue = true;
        sendStatus(IP_CALIB_STATUS_NEXT_STAGE);
    } else {
        m_stage = CHECK_STAGE;
        sendStatus(IP_CALIB_STATUS_LAST_STAGE);
    }
}

void IpCalibration::write()
{
    // The request is used up before the outcome is known, so after a failure GUI_CALIB_WRITE_FIRST
    // must come again.
    const bool requested = m_writeRequested;
    m_writeRequested = false;
    if (!requested || m_fail) {
        m_host.note(requested ? "calib: write failed" : "calib: write without request");
        sendStatus(IP_CALIB_STATUS_WRITE_FAILED);
        return;
    }
    // An HV check falls through to Illumination here, but the next test keeps it from writing
    // anything.
    const CalibKind written = m_kind == Kind::BlackLevel ? CalibKind::BlackLevel
                              : m_kind == Kind::HV       ? CalibKind::HV
                                                         : CalibKind::Illumination;
    if (m_kind != Kind::HVCheck && !writeCalibration(written, m_values, QDateTime::currentDateTime())) {
        m_host.note("calib: files not written");
        sendStatus(IP_CALIB_STATUS_WRITE_FAILED);
        return;
    }
    m_host.note(m_kind == Kind::HVCheck ? "calib: checked" : "calib: written");
    // The timer keeps running after a write, so unflagged live results follow until stop().
    sendRecord(IP_RESULT_CALIB_WRITTEN);
    sendStatus(IP_CALIB_STATUS_WRITTEN);
}

void IpCalibration::sendRecord(uint32_t flags)
{
    // Fields not set below go out as zero.
    Msg_IP_MeasurementResult_t r{};
    r.flags = flags;
    // Percent and pixels come from the same HV point, so the two forms in a record agree.
    r.yawPercent = float(screen::yawOfX(m_values.hvX));
    r.pitchPercent = float(screen::pitchOfY(m_values.hvY));
    r.hvPointX = float(m_values.hvX);
    r.hvPointY = float(m_values.hvY);
    r.lux = float(stageLux());
    r.blackLevel = float(m_values.black);
    r.hvAngleY = float(m_values.angleY);
    m_host.send(m_role, APP_ID_IMAGE_PROCESSING, MSG_ID_IP_MEASUREMENT_RESULT,
                QByteArray(reinterpret_cast<const char *>(&r), int(sizeof r)));
}

void IpCalibration::sendStatus(uint32_t status)
{
    const Msg_IP_CalibStatus_t s{status};
    m_host.send(m_role, APP_ID_IMAGE_PROCESSING, MSG_ID_IP_CALIB_STATUS,
                QByteArray(reinterpret_cast<const char *>(&s), int(sizeof s)));
}

// The check and the other calibrations see the brightness of stage 64.
double IpCalibration::stageLux() const
{
    if (m_kind != Kind::Illumination)
        return m_values.lux64;
    // By m_stage; the last entry is the check stage.
    const double lux[] = {m_values.lux64, m_values.lux32, m_values.lux1, m_values.lux64};
    return lux[m_stage];
}

// Changes nothing unless the whole line is valid and `apply` is set. A shorter stage also affects
// the running one: with 12 results counted, stage=5 ends it at the next result.
Reply IpCalibration::verb(const QStringList &words, bool apply)
{
    CalibValues v = m_values;
    qint64 stage = m_stageLength, period = m_periodMs;
    QString result = m_fail ? "fail" : "ok";
    const QString error = KeyValues(words.mid(1))
                              .real("hv-x", 0, 640, v.hvX)
                              .real("hv-y", 0, 480, v.hvY)
                              .real("angle-x", -90, 90, v.angleX)
                              .real("angle-y", -90, 90, v.angleY)
                              .real("black", 0, 255, v.black)
                              .real("lux64", 0, 1e6, v.lux64)
                              .real("lux32", 0, 1e6, v.lux32)
                              .real("lux1", 0, 1e6, v.lux1)
                              .real("offset", -1e6, 1e6, v.offset)
                              .integer("stage", 1, 10000, stage)
                              .integer("period", 5, 10000, period)
                              .text("result", result)
                              .error();
    // KeyValues takes any text for `result`, so the two words are checked here; a parser error is
    // reported first.
    if (!error.isEmpty() || (result != "ok" && result != "fail"))
        return Reply::error(error.isEmpty() ? "result must be ok or fail" : error);
    if (apply) {
        m_values = v;
        m_stageLength = int(stage);
        m_fail = result == "fail";
        // Starting the timer again begins a new interval, so it is left alone while the period
        // stays the same.
        if (m_periodMs != int(period)) {
            m_periodMs = int(period);
            if (m_timer.isActive())
                m_timer.start(m_periodMs);
        }
    }
    return Reply::done();
}

QString IpCalibration::status() const
{
    QString text = QString("calib=%1").arg(KIND_NAMES[int(m_kind)]);
    if (m_kind == Kind::Illumination)
        text += QString(" stage=%1").arg(STAGE_NAMES[m_stage]);
    return text + QString(" result=%1").arg(m_fail ? "fail" : "ok");
}

void IpCalibration::reboot()
{
    // Ends a running calibration without the note that stop() makes. The numbers repeat the
    // defaults in the class and must change together with them.
    m_timer.stop();
    m_kind = Kind::None;
    m_values = CalibValues();
    m_stageLength = 20;
    m_periodMs = 100;
    m_fail = false;
}

} // namespace devsim
