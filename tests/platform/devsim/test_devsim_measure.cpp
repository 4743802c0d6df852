// The simulator's headlamp measurement against an in-process broker, with a
// raw client playing the GUI program: the result stream settling onto its
// target and then noisy around it, settling again on a new target, the
// beams without a stream, and the tolerance box's colour by the target.

#include "devsimfixture.h"

#include "msgcatalogue.h"
#include "quorixpeer.h"
#include "slope.h"

#include <QtTest>

#include <cmath>
#include <cstring>

using devsimtest::DevSimBench;
using quorixtest::Frame;
using quorixtest::RawClient;

namespace {

devsim::DevSimOptions roles(const QStringList &names)
{
    devsim::DevSimOptions options;
    options.roles = names;
    return options;
}

std::vector<uint8_t> command(uint32_t what, uint32_t beamCode = 0, uint32_t side = 0, uint32_t manual = 0)
{
    Msg_GUI_MeasureCmd_t c{};
    c.command = what;
    c.beamCode = beamCode;
    c.side = side;
    c.manual = manual;
    c.aiming = 1;
    c.inclination = 1.2f;
    std::vector<uint8_t> payload(sizeof c);
    std::memcpy(payload.data(), &c, sizeof c);
    return payload;
}

// The next measurement result, skipping other messages.
std::optional<Msg_IP_MeasurementResult_t> nextResult(RawClient &client, int timeoutMs = 3000)
{
    while (const auto f = client.receive(timeoutMs)) {
        if (f->header.appId == APP_ID_IMAGE_PROCESSING && f->header.msgId == MSG_ID_IP_MEASUREMENT_RESULT) {
            Msg_IP_MeasurementResult_t r{};
            std::memcpy(&r, f->payload.data(), std::min(sizeof r, f->payload.size()));
            return r;
        }
    }
    return std::nullopt;
}

// The colour of the tolerance box (the rectangle) in the next overlay batch.
QString nextBoxColour(RawClient &client)
{
    while (const auto f = client.receive(3000)) {
        if (f->header.msgId != MSG_ID_IP_OVERLAY)
            continue;
        Msg_IP_Overlay_t m{};
        std::memcpy(&m, f->payload.data(), std::min(sizeof m, f->payload.size()));
        if (m.type == IP_OVERLAY_RECT)
            return QString::asprintf("%02x%02x%02x", m.attributes.red, m.attributes.green, m.attributes.blue);
    }
    return "none";
}

} // namespace

class TestDevSimMeasure : public QObject
{
    Q_OBJECT

private slots:
    void streamSettlesThenStaysNearTheTarget();
    void beamsWithoutStream_data();
    void beamsWithoutStream();
    void toleranceBoxFollowsTheTarget();
};

// `settle` records marked unstable move onto the target, the target itself
// follows (noted), then values within the noise; the units are derived from
// the percent values. A new target settles again; stop ends the stream.
void TestDevSimMeasure::streamSettlesThenStaysNearTheTarget()
{
    DevSimBench bench(roles({"ip"}));
    QVERIFY(bench.ready());
    QCOMPARE(bench.sim().command("measure beam=0 side=1 pitch=-1.5 yaw=0.5 lux=20 dir=2 settle=5 noise=0.1 "
                                 "period=10 seed=7"),
             QString("OK"));
    QCOMPARE(bench.sim().command("measure beam=0 side=0 pitch=3"), QString("OK"));
    QVERIFY(bench.sim().command("measure beam=0 pitch=3").startsWith("ERR"));
    RawClient gui(bench.socket(), "gui");
    gui.subscribe({{48, 7}});
    QVERIFY(gui.sync());
    const quint64 from = bench.sim().nextSequence();
    gui.send(49, 2, command(GUI_MEASURE_START, 0, 1));

    double distance = 10;
    for (int i = 0; i < 5; ++i) {
        const auto r = nextResult(gui);
        QVERIFY(r);
        QCOMPARE(r->flags & IP_RESULT_NOT_STABLE, IP_RESULT_NOT_STABLE);
        const double now = std::hypot(r->pitchPercent + 1.5, r->yawPercent - 0.5);
        QVERIFY2(now < distance, qPrintable(QString("record %1 at %2").arg(i).arg(now)));
        distance = now;
    }
    auto r = nextResult(gui);
    QVERIFY(r);
    QCOMPARE(r->flags, 0u);
    QCOMPARE(r->pitchPercent, -1.5f);
    QCOMPARE(r->yawPercent, 0.5f);
    QVERIFY(!bench.sim().waitFor("ip: measure settled", 3000, from).isEmpty());
    QVERIFY(!bench.sim().waitFor("ip: measure start norm=0 manual=0 vehicle=0 beam=0 side=1 aiming=1 inclination=1.2",
                                 3000, from).isEmpty());
    bool varies = false;
    for (int i = 0; i < 40; ++i) {
        r = nextResult(gui);
        QVERIFY(r);
        QCOMPARE(r->flags, 0u);
        QVERIFY(std::fabs(r->pitchPercent + 1.5f) <= 0.1f + 1e-6f && std::fabs(r->yawPercent - 0.5f) <= 0.1f + 1e-6f);
        varies = varies || r->pitchPercent != -1.5f;
        QCOMPARE(r->lux, 20.0f);
        QCOMPARE(int(r->directionFlags), 2);
        QVERIFY(std::fabs(r->pitchArcMin - float(percentToArcMinutes(r->pitchPercent))) < 1e-3f);
        QVERIFY(std::fabs(r->yawArcMin - float(percentToArcMinutes(r->yawPercent))) < 1e-3f);
        QVERIFY(std::fabs(r->pitchMm - r->pitchPercent * 100) < 1e-3f);
    }
    QVERIFY(varies);

    // Without beam and side the line moves the target being measured.
    QCOMPARE(bench.sim().command("measure pitch=-1 noise=0"), QString("OK"));
    do {
        r = nextResult(gui);
        QVERIFY(r);
    } while (!(r->flags & IP_RESULT_NOT_STABLE));
    int unstable = 1;
    while ((r = nextResult(gui)) && (r->flags & IP_RESULT_NOT_STABLE))
        ++unstable;
    QVERIFY(r);
    QCOMPARE(unstable, 5);
    QCOMPARE(r->pitchPercent, -1.0f);
    QCOMPARE(nextResult(gui)->pitchPercent, -1.0f);

    gui.send(49, 2, command(GUI_MEASURE_STOP));
    QVERIFY(!bench.sim().waitFor("ip: measure stopped", 3000, from).isEmpty());
    while (gui.receive(300)) {
    }
    QVERIFY(!nextResult(gui, 300));
}

void TestDevSimMeasure::beamsWithoutStream_data()
{
    QTest::addColumn<uint32_t>("beamCode");
    QTest::newRow("code 3") << 3u;
    QTest::newRow("above 15") << 16u;
}

void TestDevSimMeasure::beamsWithoutStream()
{
    QFETCH(uint32_t, beamCode);
    DevSimBench bench(roles({"ip"}));
    QVERIFY(bench.ready());
    QCOMPARE(bench.sim().command("measure period=10"), QString("OK"));
    RawClient gui(bench.socket(), "gui");
    gui.subscribe({{48, 7}});
    QVERIFY(gui.sync());
    gui.send(49, 2, command(GUI_MEASURE_SET_MODE, 0, 0, 1));
    gui.send(49, 2, command(GUI_MEASURE_START, beamCode));
    QVERIFY(!bench.sim().waitFor("ip: measure mode manual", 3000).isEmpty());
    QVERIFY(!bench.sim().waitFor(QString("ip: measure beam %1 side 0 unknown, no results").arg(beamCode), 3000)
                 .isEmpty());
    QVERIFY(!nextResult(gui, 300));
}

// Red while the target lies outside the window's box, green inside.
void TestDevSimMeasure::toleranceBoxFollowsTheTarget()
{
    DevSimBench bench(roles({"cam", "ip"}));
    QVERIFY(bench.ready());
    RawClient gui(bench.socket(), "gui");
    gui.subscribe({{48, 4}, {48, 5}});
    QVERIFY(gui.sync());
    gui.send(33, 3, {});
    QCOMPARE(nextBoxColour(gui), QString("ff0000"));
    QCOMPARE(bench.sim().command("measure pitch=-1.25 yaw=0.25"), QString("OK"));
    // A batch may have been under way.
    nextBoxColour(gui);
    QCOMPARE(nextBoxColour(gui), QString("00ff00"));
    QCOMPARE(bench.sim().command("measure box=-1.2:-0.9:1"), QString("OK"));
    nextBoxColour(gui);
    QCOMPARE(nextBoxColour(gui), QString("ff0000"));
    // The adjusting scenario ends inside the default box, with the picture.
    QCOMPARE(bench.sim().command("measure box=-1.7:-0.9:1"), QString("OK"));
    const quint64 from = bench.sim().nextSequence();
    QVERIFY(bench.sim().command("scenario adjust speed=20").startsWith("OK"));
    QVERIFY(!bench.sim().waitFor("note scenario adjust done", 5000, from).isEmpty());
    const QString status = bench.sim().command("status");
    QVERIFY2(status.contains("pitch=-1.25 yaw=0.25 lux=12.5 dir=0 box=in"), qPrintable(status));
    QVERIFY2(status.contains("pitch=-1.25 yaw=0.25 frames="), qPrintable(status));
}

QTEST_GUILESS_MAIN(TestDevSimMeasure)
#include "test_devsim_measure.moc"
