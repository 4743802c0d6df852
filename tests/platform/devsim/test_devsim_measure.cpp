// The simulator's headlamp measurement against an in-process broker, with a
// raw client playing the GUI program: the result stream settling onto its
// target and then noisy around it, settling again on a new target, the
// beams without a stream, and the picture, its marks and the tolerance box
// following the values played.

#include "devsimfixture.h"

#include "msgcatalogue.h"
#include "quorixpeer.h"
#include "slope.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <functional>

using devsimtest::DevSimBench;
using quorixtest::Frame;
using quorixtest::RawClient;

namespace {

// How long an awaited event may take before the simulator counts as hung:
// it comes sooner on any machine, however busy.
constexpr int kEventMs = 30000;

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

// One processed frame and the overlay batch drawn for it.
struct Picture
{
    QByteArray pixels;      // without the frame header; empty: none came
    QPoint elbow;           // the red point mark; null without one
    QString boxColour = "none";
    QRect box;

    bool lit(int x, int y) const { return uint8_t(pixels[y * int(CAMERA_FRAME_BYTES_PER_LINE) + 3 * x]) > 70; }
};

Picture nextPicture(RawClient &client)
{
    Picture p;
    while (const auto f = client.receive(3000)) {
        const auto *payload = reinterpret_cast<const char *>(f->payload.data());
        if (f->header.msgId == MSG_ID_IP_PROCESSED_FRAME) {
            p = Picture();
            p.pixels = QByteArray(payload + CAMERA_FRAME_HEADER_SIZE, int(f->payload.size() - CAMERA_FRAME_HEADER_SIZE));
        } else if (p.pixels.isEmpty()) {
            continue;
        } else if (f->header.msgId == MSG_ID_IP_PROCESS_FRAME && payload[0] == char(IP_PROCESS_FRAME_END)) {
            return p;
        } else if (f->header.msgId == MSG_ID_IP_OVERLAY) {
            Msg_IP_Overlay_t m{};
            std::memcpy(&m, payload, std::min(sizeof m, f->payload.size()));
            if (m.type == IP_OVERLAY_POINT)
                p.elbow = QPoint(m.geometry.point.point[0], m.geometry.point.point[1]);
            if (m.type == IP_OVERLAY_RECT) {
                p.boxColour = QString::asprintf("%02x%02x%02x", m.attributes.red, m.attributes.green, m.attributes.blue);
                p.box = QRect(m.geometry.rect.topLeftPoint[0], m.geometry.rect.topLeftPoint[1], m.geometry.rect.width,
                              m.geometry.rect.height);
            }
        }
    }
    return {};
}

// The first of the next pictures that `wanted` takes: pictures drawn
// before a change may still be on their way, more of them on a loaded
// machine.
Picture firstPicture(RawClient &client, const std::function<bool(const Picture &)> &wanted)
{
    for (int i = 0; i < 50; ++i) {
        Picture p = nextPicture(client);
        if (p.pixels.isEmpty() || wanted(p))
            return p;
    }
    return {};
}

// The first of the next pictures whose elbow mark lies at `elbow`.
Picture pictureAt(RawClient &client, QPoint elbow)
{
    return firstPicture(client, [elbow](const Picture &p) { return p.elbow == elbow; });
}

// The first of the next pictures whose box has `colour`.
Picture pictureWithBox(RawClient &client, const QString &colour)
{
    return firstPicture(client, [&colour](const Picture &p) { return p.boxColour == colour; });
}

} // namespace

class TestDevSimMeasure : public QObject
{
    Q_OBJECT

private slots:
    void streamSettlesThenStaysNearTheTarget();
    void beamsWithoutStream_data();
    void beamsWithoutStream();
    void pictureAndBoxFollowThePlayedValues();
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
    QVERIFY(!bench.sim().waitFor("ip: measure settled", kEventMs, from).isEmpty());
    QVERIFY(!bench.sim().waitFor("ip: measure start norm=0 manual=0 vehicle=0 beam=0 side=1 aiming=1 inclination=1.2",
                                 kEventMs, from).isEmpty());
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
    QVERIFY(!bench.sim().waitFor("ip: measure stopped", kEventMs, from).isEmpty());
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
    QVERIFY(!bench.sim().waitFor("ip: measure mode manual", kEventMs).isEmpty());
    QVERIFY(!bench.sim().waitFor(QString("ip: measure beam %1 side 0 unknown, no results").arg(beamCode), kEventMs)
                 .isEmpty());
    QVERIFY(!nextResult(gui, 300));
}

// While a stream plays, the picture shows the beam at the values played,
// the elbow mark lies there, and the tolerance box (the window) is green only
// while they lie inside it. Without a stream the picture is the camera's and
// the box judges the target.
void TestDevSimMeasure::pictureAndBoxFollowThePlayedValues()
{
    DevSimBench bench(roles({"cam", "ip"}));
    QVERIFY(bench.ready());
    QCOMPARE(bench.sim().command("measure settle=0 noise=0 period=20"), QString("OK"));
    QCOMPARE(bench.sim().command("camera fps=25"), QString("OK"));
    RawClient gui(bench.socket(), "gui");
    gui.subscribe({{48, 4}, {48, 5}, {48, 18}});
    QVERIFY(gui.sync());
    gui.send(33, 3, {});
    // The camera's beam (-1 %, 0 %), found a pixel or two right of the drawn
    // elbow; the default target -2.25 %, 0.75 % lies outside the default
    // window -1.7..-0.9 %, |yaw| <= 1 %.
    Picture p = nextPicture(gui);
    const QPoint camera = p.elbow;
    QVERIFY2(camera.y() == 280 && camera.x() >= 320 && camera.x() <= 322, qPrintable(QString::number(camera.x())));
    QCOMPARE(p.boxColour, QString("ff0000"));
    QCOMPARE(p.box, QRect(280, 276, 80, 32));

    // The default target -2.25 %, 0.75 %.
    gui.send(49, 2, command(GUI_MEASURE_START));
    p = pictureAt(gui, QPoint(350, 330));
    QCOMPARE(p.boxColour, QString("ff0000"));
    QVERIFY(p.lit(310, 333) && !p.lit(310, 327));
    QCOMPARE(bench.sim().command("measure pitch=-1.25 yaw=0.25"), QString("OK"));
    p = pictureAt(gui, QPoint(330, 290));
    QCOMPARE(p.boxColour, QString("00ff00"));
    QVERIFY(p.lit(290, 293) && !p.lit(290, 287) && p.lit(310, 327));
    QCOMPARE(bench.sim().command("measure box=-1.2:-0.9:1"), QString("OK"));
    p = pictureWithBox(gui, "ff0000");
    QCOMPARE(p.box, QRect(280, 276, 80, 12));

    gui.send(49, 2, command(GUI_MEASURE_STOP));
    p = pictureAt(gui, camera);
    QCOMPARE(p.boxColour, QString("ff0000"));
    QCOMPARE(bench.sim().command("measure box=-2.5:-0.9:1"), QString("OK"));
    QCOMPARE(pictureWithBox(gui, "00ff00").boxColour, QString("00ff00"));

    // The adjusting scenario ends inside the default box, with the picture.
    QCOMPARE(bench.sim().command("measure box=-1.7:-0.9:1"), QString("OK"));
    const quint64 from = bench.sim().nextSequence();
    QVERIFY(bench.sim().command("scenario adjust speed=20").startsWith("OK"));
    QVERIFY(!bench.sim().waitFor("note scenario adjust done", kEventMs, from).isEmpty());
    const QString status = bench.sim().command("status");
    QVERIFY2(status.contains("pitch=-1.25 yaw=0.25 lux=12.5 dir=0 box=in"), qPrintable(status));
    QVERIFY2(status.contains("pitch=-1.25 yaw=0.25 frames="), qPrintable(status));
}

QTEST_GUILESS_MAIN(TestDevSimMeasure)
#include "test_devsim_measure.moc"
