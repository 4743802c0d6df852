#pragma once
// The camera calibrations of the image processing (part of the ip role).
//
// The GUI_CALIB_START_* commands (49,4) start the black-level, HV, HV-check
// or brightness calibration: from then on a result (48,7) every period
// carries the black level, HV point, HV percent (40 pixels a percent, from
// 320/240), HV angle y and the stage's brightness. The brightness runs in
// stages 64, 32 and 1: after `stage` results of stage 64 or 32 it answers
// IP_CALIB_STATUS_NEXT_STAGE and waits for GUI_CALIB_CONTINUE to begin the
// next; after stage 1 it answers IP_CALIB_STATUS_LAST_STAGE and goes on to
// the check stage by itself (the GUI has no command for it).
// GUI_CALIB_WRITE_FIRST is noted; GUI_CALIB_WRITE_SECOND after it writes the
// calibration (a check writes nothing), sends a result flagged
// IP_RESULT_CALIB_WRITTEN with the written values, then
// IP_CALIB_STATUS_WRITTEN; the second without the first, or with
// result=fail, answers IP_CALIB_STATUS_WRITE_FAILED and writes nothing. The
// measurement's stop (49,2) ends it.
//
// Verb: calib hv-x= hv-y= angle-x= angle-y= black= lux64= lux32= lux1=
//       offset= stage= period= result=ok|fail

#include "calibfiles.h"
#include "devsimrole.h"

#include <QTimer>

namespace devsim {

class IpCalibration
{
public:
    // Sends through `host` as `role`; its timer is a child of `role`.
    IpCalibration(RoleHost &host, DevSimRole &role);

    // A (49,4) command.
    void command(uint32_t command);
    // The measurement's stop (GUI_MEASURE_STOP).
    void stop();
    Reply verb(const QStringList &words, bool apply);
    QString status() const;
    void reboot();

private:
    enum class Kind { None, BlackLevel, HV, HVCheck, Illumination };
    static constexpr int CHECK_STAGE = 3;

    void start(Kind kind);
    void sendResult();
    void write();
    void sendRecord(uint32_t flags);
    void sendStatus(uint32_t status);
    double stageLux() const;

    RoleHost &m_host;
    DevSimRole &m_role;
    QTimer m_timer;
    CalibValues m_values;
    int m_stageLength = 20;
    int m_periodMs = 100;
    bool m_fail = false;
    Kind m_kind = Kind::None;
    // Brightness: 0..2 the stages 64, 32, 1, then the check.
    int m_stage = 0;
    int m_stageCount = 0;
    bool m_awaitingContinue = false;
    bool m_writeRequested = false;
};

} // namespace devsim
