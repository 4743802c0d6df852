#pragma once
// The headlamp measurement of the image processing (part of the ip role).
//
// GUI_MEASURE_START (49,2) notes the decoded command and, for a beam code
// 0 to 2 or 4 to 15, sends a result (48,7) every period: `settle` records
// flagged IP_RESULT_NOT_STABLE moving onto the target of that beam code and
// side, then the target itself (noted "settled"), then the target with up to
// `noise` added to pitch and yaw. A new target settles again.
// GUI_MEASURE_STOP ends the stream; GUI_MEASURE_SET_MODE is noted.
//
// Verb: measure [beam=CODE side=0|1] pitch= yaw= lux= dir= settle= noise=
//       period= seed= box=PLO:PHI:YAW
// pitch, yaw, lux and dir set the target of that beam code and side; without
// beam and side, of the beam being measured (of every beam when none is).
// The others apply to every beam. The box is the tolerance window (pitch
// PLO..PHI, |yaw| <= YAW); image processing draws it, green while the values
// played (the target, without a stream) lie in it, and shows the picture
// with the beam at the values played.

#include "devsimrole.h"
#include "msgcatalogue.h"

#include <QHash>
#include <QRect>
#include <QTimer>

#include <optional>
#include <random>

namespace devsim {

class IpMeasure
{
public:
    // Sends through `host` as `role`; its timer is a child of `role`.
    IpMeasure(RoleHost &host, DevSimRole &role);

    // A (49,2) command.
    void command(const Msg_GUI_MeasureCmd_t &command);
    Reply verb(const QStringList &words, bool apply);
    QString status() const;
    void reboot();
    // Whether the current target lies in the tolerance box.
    bool targetInBox() const;
    bool inBox(double pitch, double yaw) const;
    // The tolerance box in the camera picture.
    QRect boxInPicture() const;
    struct Played
    {
        double pitch;
        double yaw;
    };
    // The values the stream plays now; none without a stream.
    std::optional<Played> played() const;

private:
    struct Target
    {
        double pitch = -2.25;
        double yaw = 0.75;
        double lux = 12.5;
        int direction = 0;
    };
    struct Box
    {
        double pitchLow = -1.7;
        double pitchHigh = -0.9;
        double yaw = 1.0;
    };
    // Which target: beam code x 2 + side; -1 none (the default).
    static int keyOf(int beamCode, int side) { return beamCode * 2 + side; }

    void start(int beamCode, int side);
    void stop();
    void sendResult();
    Target target() const;
    // Begins settling from the values last sent onto the current target.
    void settle();

    RoleHost &m_host;
    DevSimRole &m_role;
    QTimer m_timer;
    Target m_default;
    QHash<int, Target> m_targets;
    Box m_box;
    int m_settleRecords = 15;
    double m_noise = 0.02;
    int m_periodMs = 100;
    quint64 m_seed = 1;
    std::mt19937 m_random;
    // The stream: its target key, how far it has settled, the last values.
    int m_key = -1;
    int m_settled = 0;
    double m_fromPitch = 0;
    double m_fromYaw = 0;
    double m_pitch = 0;
    double m_yaw = 0;
};

} // namespace devsim
