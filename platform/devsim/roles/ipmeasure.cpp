/*
 * Plays a beam measurement: start() picks the target for a beam and side, and each timer tick
 * moves the played beam towards it, lands on it, then adds noise around it. m_settled is the phase
 * of this walk, and settle() begins it again from the present position. verb() edits the targets,
 * also during a measurement. m_key names the running beam and side and is -1 when none runs, in
 * which case target() falls back on the default.
 */
#include "ipmeasure.h"

#include "msgcatalogue.h"
#include "screengeometry.h"
#include "slope.h"

#include <cmath>

namespace devsim {

namespace {

constexpr int HIGHEST_BEAM_CODE = 15;
// Lies inside the range 0 to 15 but is refused by start(), which leaves fifteen playable codes.
constexpr int NO_BEAM_CODE = 3;
// Where the first stream starts from: well off any target.
constexpr double START_PITCH_OFFSET = 1.5;
constexpr double START_YAW_OFFSET = -1.0;

} // namespace

// All settings get their starting values from reboot(), so it must run before any command.
IpMeasure::IpMeasure(RoleHost &host, DevSimRole &role) : m_host(host), m_role(role), m_timer(&role)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &role, [this] { sendResult(); });
    reboot();
}

// Only a start uses the beam and side; the other fields are merely noted. Setting the mode has no
// effect on the stream.
void IpMeasure::command(const Msg_GUI_MeasureCmd_t &c)
{
    if (c.command == GUI_MEASURE_START) {
        m_host.note(QString("ip: measure start norm=%1 manual=%2 vehicle=%3 beam=%4 side=%5 aiming=%6 inclination=%7")
                        .arg(c.norm).arg(c.manual).arg(c.vehicleType).arg(c.beamCode).arg(c.side).arg(c.aiming)
                        .arg(double(c.inclination)));
        start(int(c.beamCode), int(c.side));
    } else if (c.command == GUI_MEASURE_STOP) {
        stop();
    } else if (c.command == GUI_MEASURE_SET_MODE) {
        m_host.note(QString("ip: measure mode %1").arg(c.manual ? "manual" : "automatic"));
    } else {
        m_host.note(QString("ip: measure command %1 ignored").arg(c.command));
    }
}

void IpMeasure::start(int beamCode, int side)
{
    // An unknown beam or side also ends a measurement already running, so no results for the old
    // beam go on under the new request.
    if (beamCode == NO_BEAM_CODE || beamCode < 0 || beamCode > HIGHEST_BEAM_CODE || side < 0 || side > 1) {
        m_host.note(QString("ip: measure beam %1 side %2 unknown, no results").arg(beamCode).arg(side));
        m_timer.stop();
        m_key = -1;
        return;
    }
    // Must be set before target() is called, which looks up by this key.
    m_key = keyOf(beamCode, side);
    // Seeding at each start makes the noise repeat exactly from run to run for the same seed.
    m_random.seed(std::mt19937::result_type(m_seed));
    const Target t = target();
    // A target of pitch -1 and yaw 0 is approached from 0.5 and -1.
    m_pitch = t.pitch + START_PITCH_OFFSET;
    m_yaw = t.yaw + START_YAW_OFFSET;
    settle();
    m_timer.start(m_periodMs);
}

void IpMeasure::stop()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    m_key = -1;
    m_host.note("ip: measure stopped");
}

// Freezes the present position as the start of the walk, so a target changed midway causes no
// jump.
void IpMeasure::settle()
{
    m_fromPitch = m_pitch;
    m_fromYaw = m_yaw;
    m_settled = 0;
}

IpMeasure::Target IpMeasure::target() const
{
    // verb() never stores under a negative key, so -1 finds no entry and gives the default.
    return m_targets.value(m_key, m_default);
}

bool IpMeasure::targetInBox() const
{
    const Target t = target();
    return inBox(t.pitch, t.yaw);
}

// The edges count as inside. Yaw is symmetric: m_box.yaw is the reach to either side of zero.
bool IpMeasure::inBox(double pitch, double yaw) const
{
    return pitch >= m_box.pitchLow && pitch <= m_box.pitchHigh && std::fabs(yaw) <= m_box.yaw;
}

QRect IpMeasure::boxInPicture() const
{
    // QRect takes the top left and the bottom right corner, hence the high pitch with the left yaw
    // limit.
    return QRect(screen::elbow(m_box.pitchHigh, -m_box.yaw), screen::elbow(m_box.pitchLow, m_box.yaw));
}

// Before the first result this is the starting position; later it is the position last sent, noise
// included.
std::optional<IpMeasure::Played> IpMeasure::played() const
{
    if (!m_timer.isActive())
        return std::nullopt;
    return Played{m_pitch, m_yaw};
}

void IpMeasure::sendResult()
{
    const Target t = target();
    Msg_IP_MeasurementResult_t r{};
    if (m_settled < m_settleRecords) {
        ++m_settled;
        // The divisor is one more than the number of steps, so the walk stops just short of the
        // target. With 15 steps the shares run from 1/16 to 15/16, and the 16th result lands on it
        // as the first one not flagged unstable.
        const double share = double(m_settled) / double(m_settleRecords + 1);
        m_pitch = m_fromPitch + (t.pitch - m_fromPitch) * share;
        m_yaw = m_fromYaw + (t.yaw - m_fromYaw) * share;
        r.flags = IP_RESULT_NOT_STABLE;
    } else if (m_settled == m_settleRecords) {
        // Moves the count past m_settleRecords, so that the exact landing and its note happen once
        // per walk.
        ++m_settled;
        m_pitch = t.pitch;
        m_yaw = t.yaw;
        m_host.note("ip: measure settled");
    } else {
        // Noise is added to the target, not to the last position, so the beam cannot drift away.
        std::uniform_real_distribution<double> noise(-m_noise, m_noise);
        m_pitch = t.pitch + noise(m_random);
        m_yaw = t.yaw + noise(m_random);
    }
    r.pitchPercent = float(m_pitch);
    r.yawPercent = float(m_yaw);
    r.pitchArcMin = float(percentToArcMinutes(m_pitch));
    r.yawArcMin = float(percentToArcMinutes(m_yaw));
    // One percent counts as 100 mm, the slope over 10 m: 1.5 percent gives 150.
    r.pitchMm = float(m_pitch * 100.0);
    r.yawMm = float(m_yaw * 100.0);
    r.lux = float(t.lux);
    r.directionFlags = uint8_t(t.direction);
    m_host.send(m_role, APP_ID_IMAGE_PROCESSING, MSG_ID_IP_MEASUREMENT_RESULT,
                QByteArray(reinterpret_cast<const char *>(&r), int(sizeof r)));
}

Reply IpMeasure::verb(const QStringList &words, bool apply)
{
    // Target values stay NaN (-1) unless given, so that they change only
    // what the line names on whichever target it picks.
    const double unset = std::nan("");
    double pitch = unset, yaw = unset, lux = unset, noise = m_noise;
    qint64 beam = -1, side = -1, direction = -1, settleCount = m_settleRecords, period = m_periodMs, seed = qint64(m_seed);
    // The present box is written out as text, so a line without `box` parses it back through the
    // same code.
    QString box = QString("%1:%2:%3").arg(m_box.pitchLow).arg(m_box.pitchHigh).arg(m_box.yaw);
    QString error = KeyValues(words.mid(1))
                        .integer("beam", 0, HIGHEST_BEAM_CODE, beam)
                        .integer("side", 0, 1, side)
                        .real("pitch", -10, 10, pitch)
                        .real("yaw", -10, 10, yaw)
                        .real("lux", 0, 1000, lux)
                        .integer("dir", 0, 255, direction)
                        .integer("settle", 0, 1000, settleCount)
                        .real("noise", 0, 1, noise)
                        .integer("period", 5, 10000, period)
                        .integer("seed", 0, 0xffffffffLL, seed)
                        .text("box", box)
                        .error();
    const QStringList boxParts = box.split(':');
    Box newBox;
    bool boxOk = boxParts.size() == 3;
    // Fills low pitch, high pitch and yaw in turn and stops at the first part that is no number.
    // "-1.5:-0.5:1" gives a box from -1.5 to -0.5 that reaches 1 to either side.
    for (int i = 0; boxOk && i < 3; ++i)
        (i == 0 ? newBox.pitchLow : i == 1 ? newBox.pitchHigh : newBox.yaw) = boxParts[i].toDouble(&boxOk);
    if (error.isEmpty() && !boxOk)
        error = "box must be PITCHLOW:PITCHHIGH:YAW";
    // Both are -1 unless given, so differing signs mean that only one was named.
    if (error.isEmpty() && (beam < 0) != (side < 0))
        error = "beam and side go together";
    if (error.isEmpty() && words.size() < 2)
        error = "usage: measure [beam=CODE side=0|1] pitch= yaw= lux= dir= settle= noise= period= seed= "
                "box=PLO:PHI:YAW";
    if (!error.isEmpty())
        return Reply::error(error);
    if (!apply)
        return Reply::done();

    // A named beam and side come first, then the running measurement, then the default for all.
    const int key = beam >= 0 ? keyOf(int(beam), int(side)) : m_key;
    Target t = key >= 0 ? m_targets.value(key, m_default) : m_default;
    if (!std::isnan(pitch))
        t.pitch = pitch;
    if (!std::isnan(yaw))
        t.yaw = yaw;
    if (!std::isnan(lux))
        t.lux = lux;
    if (direction >= 0)
        t.direction = int(direction);
    // Taken before the targets change, to tell below whether the running beam has to move.
    const Target before = target();
    if (key >= 0) {
        m_targets.insert(key, t);
    } else {
        // With no beam named and none running, the line is meant for all beams: the stored targets
        // are cleared, as they would hide the new default.
        m_default = t;
        m_targets.clear();
    }
    m_settleRecords = int(settleCount);
    m_noise = noise;
    m_seed = quint64(seed);
    m_box = newBox;
    if (m_periodMs != int(period)) {
        m_periodMs = int(period);
        if (m_timer.isActive())
            m_timer.start(m_periodMs);
    }
    const Target after = target();
    // Only a moved target starts a new walk. A change of lux or direction shows in the next
    // result, and a change to another beam's target leaves the running one undisturbed.
    if (m_timer.isActive() && (after.pitch != before.pitch || after.yaw != before.yaw))
        settle();
    return Reply::done();
}

// `box` judges the target, not the played beam, so it can say "in" while the beam is still on its
// way.
QString IpMeasure::status() const
{
    const Target t = target();
    return QString("measure=%1 pitch=%2 yaw=%3 lux=%4 dir=%5 box=%6")
        .arg(m_timer.isActive() ? "on" : "off").arg(t.pitch).arg(t.yaw).arg(t.lux).arg(t.direction)
        .arg(targetInBox() ? "in" : "out");
}

// Stops without a note. The random generator needs no reset, since start() seeds it.
void IpMeasure::reboot()
{
    m_timer.stop();
    m_default = Target();
    m_targets.clear();
    m_box = Box();
    m_settleRecords = 15;
    m_noise = 0.02;
    m_periodMs = 100;
    m_seed = 1;
    m_key = -1;
}

} // namespace devsim
