// update: the update daemon as the GUI sees it (sender word 1). Deaf until the
// GUI's (49,1) after each boot; answers versions and the update result; plays
// an update request as the daemon and its installer would, across the two
// simulated reboots of a successful update. What the U-Boot environment keeps
// on the device (versions, pending stage, result) survives a reboot here.

#include "devsim.h"
#include "roles.h"

#include <QRegularExpression>
#include <QTimer>

#include <functional>

namespace devsim {

namespace {

// Plays an update as a timed list of steps, each a closure that sends one message or changes one
// field. request() or initDone() builds the list, play() runs its first step at once, and
// nextStep() takes the others as m_timer fires. A successful or rolled-back update needs two
// lists: the first ends by setting m_stage and asking for a reboot, reboot() drops leftover steps
// and makes the role deaf, and the next (49,1) starts the second, which stores the result and asks
// for another reboot. The `update` verb sets the plan both lists read.
enum class Outcome { Ok, Rollback, Error, Fail };

// `outcome` and `code` are parsed from `text` in setPlan(), so the three must change together.
// status() prints `text`, and a later setPlan() starts from it.
struct UpdatePlan
{
    Outcome outcome = Outcome::Ok;
    qint64 code = 0;            // N of error:N and fail:N
    qint64 stepMs = 1000;
    QString text = "ok";
};

// Second means that the first stage is done and the next (49,1) has to play the second one.
enum class Stage { None, Second };

class UpdateRole : public DevSimRole
{
public:
    explicit UpdateRole(RoleHost &host) : DevSimRole(host), m_timer(this)
    {
        // Qt's default coarse timer may be off by 5 %, which is 50 ms on a step of 1000 ms.
        m_timer.setTimerType(Qt::PreciseTimer);
        // Each step arms the timer for the next one, so it goes idle by itself at the end of a
        // list.
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { nextStep(); });
    }

    QString name() const override { return "update"; }
    uint32_t senderWord() const override { return QUORIX_SENDER_UPDATER; }

    QVector<Pair> pairs() const override
    {
        return {{APP_ID_GUI, MSG_ID_GUI_INIT_DONE},
                {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_START_UPDATE},
                {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_REQUEST_VERSION_NUMBERS},
                {APP_ID_GUI, MSG_ID_GUI_REQUEST_UPDATE_RESULT},
                {APP_ID_GUI, MSG_ID_GUI_CLEAR_UPDATE_RESULT},
                {APP_ID_GUI, MSG_ID_GUI_START_UPDATE},
                {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_DEVICE_ID},
                {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_HW_VERSION}};
    }

    void handle(uint32_t appId, uint32_t msgId, const QByteArray &payload) override
    {
        const Pair pair{appId, msgId};
        // Messages before the first (49,1) are dropped, not queued: a version request sent too
        // early gets no answer later, and a device id sent too early is not stored.
        if (!m_initDone) {
            if (pair == Pair{APP_ID_GUI, MSG_ID_GUI_INIT_DONE})
                initDone();
            return;
        }
        if (pair == Pair{APP_ID_SYSTEM_CONTROL, MSG_ID_SC_REQUEST_VERSION_NUMBERS}) {
            send(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_DEVICE_ID, m_id);
            send(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SW_VERSION, m_sw);
            send(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_HW_VERSION, m_hw);
        } else if (pair == Pair{APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_HW_VERSION}) {
            m_hw = recordOf<SC_HwVersion_t>(payload);
        } else if (pair == Pair{APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SET_DEVICE_ID}) {
            m_id = recordOf<SC_DeviceID_t>(payload);
        } else if (pair == Pair{APP_ID_GUI, MSG_ID_GUI_REQUEST_UPDATE_RESULT}) {
            send(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_RESULT, m_result);
        } else if (pair == Pair{APP_ID_GUI, MSG_ID_GUI_CLEAR_UPDATE_RESULT}) {
            m_result = SC_UPDATE_RESULT_NONE;
        } else if (pair == Pair{APP_ID_SYSTEM_CONTROL, MSG_ID_SC_START_UPDATE}
                   || pair == Pair{APP_ID_GUI, MSG_ID_GUI_START_UPDATE}) {
            request(recordOf<SC_Update_t>(payload).source);
        }
        // A repeated (49,1) is stray for the daemon.
    }

    QStringList verbs() const override { return {"update"}; }

    Reply verb(const QStringList &words, bool apply) override
    {
        // value() gives an empty string for a bare `update`, which then reaches setPlan() with no
        // words and is refused with the usage text.
        const QString what = words.value(1);
        if (what == "versions")
            return setVersions(words.mid(2), apply);
        if (what == "result") {
            bool ok = false;
            const uint32_t result = words.value(2).toUInt(&ok);
            if (!ok || words.size() != 3)
                return Reply::error("usage: update result N");
            if (apply)
                m_result = SC_UpdateResult_t(result);
            return Reply::done();
        }
        return setPlan(words.mid(1), apply);
    }

    QString status() const override
    {
        return QString("init=%1 running=%2 second-stage=%3 result=%4 outcome=%5 step=%6 sw=%7.%8.%9.%10 hw=%11.%12 id=%13")
            .arg(m_initDone ? "yes" : "no", m_timer.isActive() ? "yes" : "no",
                 m_stage == Stage::Second ? "pending" : "no")
            .arg(m_result)
            .arg(m_plan.text)
            .arg(m_plan.stepMs)
            .arg(m_sw.major).arg(m_sw.minor).arg(m_sw.patch).arg(m_sw.build)
            .arg(m_hw.major).arg(m_hw.minor)
            .arg(m_id.deviceId);
    }

    // Only the running list and the init flag are lost. m_stage, m_result, the versions and the
    // plan stay, since the second stage after the reboot depends on them.
    void reboot() override
    {
        m_initDone = false;
        m_steps.clear();
        m_timer.stop();
    }

private:
    using Step = std::function<void()>;

    Reply setPlan(const QStringList &words, bool apply)
    {
        // For `error:7` group 1 is the whole text, group 2 is `error` and group 3 is `7`. For `ok`
        // and `rollback` groups 2 and 3 are empty.
        static const QRegularExpression outcomeText("^(ok|rollback|(error|fail):(\\d+))$");
        // Works on a copy that starts from the current plan, so `update step=200` keeps the
        // outcome and a refused line changes nothing.
        UpdatePlan plan = m_plan;
        const QString error = KeyValues(words).text("outcome", plan.text).integer("step", 0, 600000, plan.stepMs).error();
        if (!error.isEmpty())
            return Reply::error(error);
        const QRegularExpressionMatch m = outcomeText.match(plan.text);
        bool ok = m.hasMatch();
        if (ok && !m.captured(3).isEmpty())
            plan.code = m.captured(3).toLongLong(&ok);
        // The code is sent as 32 bits, so 4294967295 is the largest accepted. Digits too long even
        // for toLongLong() have already cleared `ok`.
        if (!ok || plan.code > 0xffffffffLL || words.isEmpty())
            return Reply::error("usage: update outcome=ok|rollback|error:N|fail:N step=MS");
        const QString kind = m.captured(2).isEmpty() ? m.captured(1) : m.captured(2);
        plan.outcome = kind == "ok" ? Outcome::Ok
                     : kind == "rollback" ? Outcome::Rollback
                     : kind == "error" ? Outcome::Error : Outcome::Fail;
        if (apply)
            m_plan = plan;
        return Reply::done();
    }

    Reply setVersions(const QStringList &words, bool apply)
    {
        QString sw = QString("%1.%2.%3.%4").arg(m_sw.major).arg(m_sw.minor).arg(m_sw.patch).arg(m_sw.build);
        QString hw = QString("%1.%2").arg(m_hw.major).arg(m_hw.minor);
        qint64 id = m_id.deviceId;
        const QString error = KeyValues(words).text("sw", sw).text("hw", hw).integer("id", INT32_MIN, INT32_MAX, id).error();
        if (!error.isEmpty() || words.isEmpty())
            return Reply::error(error.isEmpty() ? "usage: update versions sw=A.B.C.D hw=M.N id=I" : error);
        const QStringList swParts = sw.split('.');
        const QStringList hwParts = hw.split('.');
        // The part counts are checked first because the indexing below relies on them.
        bool ok = swParts.size() == 4 && hwParts.size() == 2;
        SC_SwVersion_t newSw{};
        SC_HwVersion_t newHw{};
        if (ok) {
            // Each conversion reports its own success, and one failure refuses the whole line.
            // This also catches numbers too large for their field, such as 65536 for `major`.
            bool o[6];
            newSw.major = swParts[0].toUShort(&o[0]);
            newSw.minor = swParts[1].toUShort(&o[1]);
            newSw.patch = swParts[2].toUShort(&o[2]);
            newSw.build = swParts[3].toUInt(&o[3]);
            newHw.major = hwParts[0].toShort(&o[4]);
            newHw.minor = hwParts[1].toShort(&o[5]);
            ok = std::all_of(std::begin(o), std::end(o), [](bool b) { return b; });
        }
        if (!ok)
            return Reply::error("sw must be A.B.C.D and hw M.N");
        if (apply) {
            m_sw = newSw;
            m_hw = newHw;
            m_id.deviceId = int32_t(id);
        }
        return Reply::done();
    }

    void initDone()
    {
        m_initDone = true;
        if (m_stage != Stage::Second)
            return;
        // The installer's second stage from the SD card, then the reboot into NAND.
        m_stage = Stage::None;
        // The plan is read again here, so an outcome set between the two boots still counts.
        // Anything but Rollback ends as a success.
        const bool rollback = m_plan.outcome == Outcome::Rollback;
        QVector<Step> steps{active(1), state(SC_UPDATE_STATE_STEP_SDCARD)};
        if (rollback)
            steps << state(SC_UPDATE_STATE_ROLLBACK);
        // The result must be stored before the reboot request, because reboot() discards the steps
        // still waiting.
        steps << state(SC_UPDATE_STATE_REBOOT)
              << [this, rollback] { m_result = rollback ? SC_UPDATE_RESULT_ROLLBACK : SC_UPDATE_RESULT_SUCCESS; }
              << rebootRequest();
        play(steps);
    }

    void request(uint32_t source)
    {
        // The timer runs as long as a further step is waiting, so it doubles as the busy flag.
        if (m_timer.isActive()) {
            m_host.note("update refused: an update is running");
            return;
        }
        if (source != SC_UPDATE_SOURCE_USB && source != SC_UPDATE_SOURCE_WLAN) {
            m_host.note(QString("update refused: unknown source %1").arg(source));
            return;
        }
        const bool wlan = source == SC_UPDATE_SOURCE_WLAN;
        QVector<Step> steps{state(wlan ? SC_UPDATE_STATE_UNPACKING_WLAN : SC_UPDATE_STATE_UNPACKING_USB)};
        // Lossless, as setPlan() lets no code above 32 bits through.
        const uint32_t n = uint32_t(m_plan.code);
        switch (m_plan.outcome) {
        case Outcome::Error:
            // Every failed WLAN check reaches the GUI as a connection error.
            steps << failure(wlan && n != SC_UPDATE_ERROR_UP_TO_DATE ? SC_UPDATE_ERROR_CONNECTION : n);
            break;
        case Outcome::Fail: {
            // The daemon passes these on; every other failure reaches the GUI as 1.
            const bool passedOn = n == SC_UPDATE_ERROR_UP_TO_DATE || n == SC_UPDATE_ERROR_CONNECTION
                                  || n == SC_UPDATE_ERROR_UBOOT_UNRESTORED;
            // No reboot follows here. With 1000 ms steps the unpacking state goes out at 0 s,
            // active(1) at 1 s, the failure at 4 s and active(0) at 5 s, which makes ScRole report
            // its stored state again.
            steps << active(1) << state(SC_UPDATE_STATE_ACTIVE) << state(SC_UPDATE_STATE_REBOOT)
                  << failure(passedOn ? n : 1) << active(0);
            break;
        }
        case Outcome::Ok:
        case Outcome::Rollback:
            // Success and rollback look the same up to the first reboot; initDone() tells them
            // apart. m_stage is set one step before the request, or the reboot would find no
            // second stage pending.
            steps << active(1) << state(SC_UPDATE_STATE_ACTIVE) << state(SC_UPDATE_STATE_REBOOT)
                  << [this] { m_stage = Stage::Second; } << rebootRequest();
            break;
        }
        play(steps);
    }

    Step state(SC_UpdateState_t value)
    {
        return [this, value] { send(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_STATE, value); };
    }
    Step active(uint32_t value)
    {
        return [this, value] { send(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_ACTIVE, value); };
    }
    Step failure(uint32_t code)
    {
        return [this, code] { send(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_ERROR, SC_UpdateError_t(code)); };
    }
    // ScRole takes this message, reports the reboot state and has the host reboot.
    Step rebootRequest()
    {
        return [this] { sendEmpty(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_REBOOT_DEVICE); };
    }

    // Runs the first step now and each further one `step` ms after the last.
    void play(const QVector<Step> &steps)
    {
        m_steps = steps;
        nextStep();
    }

    void nextStep()
    {
        if (m_steps.isEmpty())
            return;
        // The step is taken off the list by value, since running it may lead to reboot(), which
        // clears m_steps.
        const Step step = m_steps.takeFirst();
        // Armed before the step runs, so that a reboot() during the step can still stop the timer.
        // The last step arms nothing.
        if (!m_steps.isEmpty())
            m_timer.start(int(m_plan.stepMs));
        step();
    }

    UpdatePlan m_plan;
    bool m_initDone = false;
    // Survives reboot(); this is what links the two halves of an update.
    Stage m_stage = Stage::None;
    SC_UpdateResult_t m_result = SC_UPDATE_RESULT_NONE;
    SC_SwVersion_t m_sw{1, 2, 3, {0, 0}, 4};
    SC_HwVersion_t m_hw{2, 5};
    SC_DeviceID_t m_id{1234};
    QVector<Step> m_steps;
    QTimer m_timer;
};

} // namespace

std::unique_ptr<DevSimRole> makeUpdateRole(RoleHost &host, const DevSimOptions &)
{
    return std::make_unique<UpdateRole>(host);
}

} // namespace devsim
