// The simulator's camera and image processing against an in-process broker,
// with a raw client playing the GUI program: frames, their header and marks,
// the beam in the picture, the processed stream with its overlay batch, the
// switch to raw frames, and refused commands.

#include "devsimfixture.h"

#include "msgcatalogue.h"
#include "quorixpeer.h"

#include <QRegularExpression>
#include <QTest>

#include <cstring>

using devsim::DevSimOptions;
using devsimtest::DevSimBench;
using quorixtest::Frame;
using quorixtest::RawClient;

namespace {

DevSimOptions roles(const QStringList &names)
{
    DevSimOptions options;
    options.roles = names;
    return options;
}

template<typename T>
T recordOf(const Frame &f)
{
    T record{};
    std::memcpy(&record, f.payload.data(), std::min(sizeof record, f.payload.size()));
    return record;
}

uint32_t word(const Frame &f, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, f.payload.data() + at, 4);
    return v;
}

// Red, green, blue of pixel (x, y) of a frame.
const uint8_t *pixel(const Frame &f, int x, int y)
{
    return f.payload.data() + CAMERA_FRAME_HEADER_SIZE + y * CAMERA_FRAME_BYTES_PER_LINE + 3 * x;
}

uint32_t frameNumber(const Frame &f)
{
    return uint32_t(*pixel(f, 0, 0)) | uint32_t(*pixel(f, 1, 0)) << 8 | uint32_t(*pixel(f, 2, 0)) << 16
        | uint32_t(*pixel(f, 3, 0)) << 24;
}

// The next frame of (app, msg), skipping others.
std::optional<Frame> nextOf(RawClient &client, uint32_t app, uint32_t msg)
{
    for (int i = 0; i < 200; ++i) {
        auto f = client.receive(3000);
        if (!f || (f->header.appId == app && f->header.msgId == msg))
            return f;
    }
    return std::nullopt;
}

// A batch mark as "batchN", an overlay as "clear@LAYER" or "TYPE@LAYER RGBwWIDTHsSTYLE".
QString brief(const Frame &f)
{
    if (f.header.msgId == MSG_ID_IP_PROCESS_FRAME)
        return QString("batch%1").arg(f.payload.at(0));
    const auto m = recordOf<Msg_IP_Overlay_t>(f);
    if (m.type == IP_OVERLAY_CLEAR)
        return QString("clear@%1").arg(m.layerId);
    const auto hex = [](uint8_t v) { return QString("%1").arg(v, 2, 16, QChar('0')); };
    return QString("%1@%2 %3w%4s%5").arg(m.type).arg(m.layerId)
        .arg(hex(m.attributes.red) + hex(m.attributes.green) + hex(m.attributes.blue))
        .arg(m.attributes.lineWidth).arg(m.attributes.lineStyle);
}

} // namespace

class TestDevSimCamera : public QObject
{
    Q_OBJECT

private slots:
    void framesWhileStarted();
    void beamInThePicture_data();
    void beamInThePicture();
    void processedFramesWithMarks();
    void badCommands_data();
    void badCommands();
};

// Started by (33,3): frames in order with header, number and raw mark, at
// the set rate; stopped by (33,4), a failure or a reboot, each saying so
// with (33,5) but the reboot.
void TestDevSimCamera::framesWhileStarted()
{
    DevSimBench bench(roles({"cam", "sc"}));
    QVERIFY(bench.ready());
    RawClient gui(bench.socket(), "gui");
    gui.subscribe({{33, 2}, {33, 5}});
    QVERIFY(gui.sync());
    QCOMPARE(bench.sim().command("camera fps=25"), QString("OK"));
    gui.send(33, 3, {});
    QElapsedTimer clock;
    clock.start();
    for (uint32_t n = 0; n < 10; ++n) {
        const auto f = nextOf(gui, 33, 2);
        QVERIFY(f);
        QCOMPARE(f->payload.size(), size_t(CAMERA_FRAME_SIZE));
        QCOMPARE(word(*f, 0), 0x46585956u);
        QCOMPARE(word(*f, 4), n);
        QCOMPARE(word(*f, 12), 640u | 480u << 16);
        QCOMPARE(frameNumber(*f), n);
        QCOMPARE(int(*pixel(*f, 4, 0)), 1);
    }
    // Ten frames at 25 per second take at least 360 ms; a loaded machine
    // may take longer, so only the lower bound is checked.
    QVERIFY2(clock.elapsed() > 300, qPrintable(QString::number(clock.elapsed())));

    gui.send(33, 4, {});
    auto stopped = nextOf(gui, 33, 5);
    QVERIFY(stopped && stopped->payload.empty());
    QVERIFY(gui.sync());
    while (gui.receive(200)) {
    }
    QVERIFY(!gui.receive(300));

    gui.send(33, 3, {});
    QVERIFY(nextOf(gui, 33, 2));
    QCOMPARE(bench.sim().command("camera fail"), QString("OK"));
    QVERIFY(nextOf(gui, 33, 5));
    gui.send(33, 3, {});
    QCOMPARE(word(*nextOf(gui, 33, 2), 4), 0u);

    const quint64 mark = bench.sim().nextSequence();
    gui.send(49, 7, {});
    QVERIFY(!bench.sim().waitFor("note reboot", 3000, mark).isEmpty());
    while (gui.receive(300)) {
    }
    QVERIFY(!gui.receive(300));
    QVERIFY(bench.sim().events(mark).filter(" out 33/5 ").isEmpty());
}

void TestDevSimCamera::beamInThePicture_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QPoint>("elbow");
    QTest::newRow("power-on: pitch -1, yaw 0") << QString() << QPoint(320, 280);
    QTest::newRow("lower and to the right") << "camera beam pitch=-2 yaw=1.5" << QPoint(380, 320);
    QTest::newRow("up") << "camera beam pitch=2" << QPoint(320, 160);
}

// Bright just below the elbow, dark just above the boundary on both sides.
void TestDevSimCamera::beamInThePicture()
{
    QFETCH(QString, command);
    QFETCH(QPoint, elbow);
    DevSimBench bench(roles({"cam"}));
    QVERIFY(bench.ready());
    if (!command.isEmpty())
        QCOMPARE(bench.sim().command(command), QString("OK"));
    RawClient gui(bench.socket(), "gui");
    gui.subscribe({{33, 2}});
    QVERIFY(gui.sync());
    gui.send(33, 3, {});
    const auto f = nextOf(gui, 33, 2);
    QVERIFY(f);
    const int ex = elbow.x(), ey = elbow.y();
    QVERIFY(pixel(*f, ex + 30, ey + 30)[0] > 230);
    QVERIFY(pixel(*f, ex + 30, ey + 30)[2] > 210);
    QVERIFY(pixel(*f, ex - 20, ey + 3)[0] > 120);
    QVERIFY(pixel(*f, ex - 20, ey - 3)[0] < 50);
    QVERIFY(pixel(*f, ex + 60, ey - 20)[0] < 50);
    QVERIFY(pixel(*f, ex + 60, ey - 12)[0] > 90);
    QVERIFY(pixel(*f, 600, 20)[0] < 50);
}

// Processed frames (the state after power-on) carry mark 2 and come with a
// batch of the boundary, elbow and box; after the switch to raw frames one
// clearing batch, then no more processed frames.
void TestDevSimCamera::processedFramesWithMarks()
{
    DevSimBench bench(roles({"cam", "ip"}));
    QVERIFY(bench.ready());
    RawClient gui(bench.socket(), "gui");
    gui.subscribe({{48, 18}, {48, 4}, {48, 5}});
    QVERIFY(gui.sync());
    gui.send(33, 3, {});
    auto frame = nextOf(gui, 48, 18);
    QVERIFY(frame);
    QCOMPARE(int(*pixel(*frame, 4, 0)), 2);
    QCOMPARE(word(*frame, 0), 0x46585956u);

    QStringList batch;
    std::vector<Msg_IP_Overlay_t> shapes;
    while (batch.isEmpty() || batch.back() != "batch1") {
        const auto f = gui.receive(3000);
        QVERIFY(f);
        if (f->header.msgId == MSG_ID_IP_PROCESSED_FRAME)
            continue;
        batch << brief(*f);
        if (f->header.msgId == MSG_ID_IP_OVERLAY)
            shapes.push_back(recordOf<Msg_IP_Overlay_t>(*f));
    }
    QCOMPARE(batch, (QStringList{"batch0", "clear@1", "clear@2", "2@1 ffff00w2s0", "2@1 ffff00w2s0",
                                 "1@1 ff0000w2s0", "3@2 ff0000w1s1", "batch1"}));
    // The boundary found where the picture has it: elbow (320, 280).
    const auto &left = shapes[2].geometry.line.point, &right = shapes[3].geometry.line.point;
    QCOMPARE(left[0][0], uint16_t(0));
    QCOMPARE(left[0][1], left[1][1]);
    QVERIFY2(qAbs(left[1][0] - 320) <= 2 && qAbs(left[1][1] - 280) <= 1,
             qPrintable(QString("elbow (%1, %2)").arg(left[1][0]).arg(left[1][1])));
    QCOMPARE(right[0][0], left[1][0]);
    QVERIFY(right[1][0] == 639 && qAbs(right[1][1] - (280 - (639 - 320) * 0.268)) <= 3);
    QCOMPARE(shapes[4].geometry.point.pointSize, uint8_t(8));
    // The box is the measurement's window, pitch -1.7 to -0.9 %, yaw within 1 %.
    const auto &box = shapes[5].geometry.rect;
    QCOMPARE(QRect(box.topLeftPoint[0], box.topLeftPoint[1], box.width, box.height), QRect(280, 276, 80, 32));

    gui.subscribe({{48, 18}}, false);
    QVERIFY(gui.sync());
    const Msg_GUI_ImageProvider_t raw{GUI_IMAGE_PROVIDER_RAW};
    std::vector<uint8_t> payload(sizeof raw);
    std::memcpy(payload.data(), &raw, sizeof raw);
    const quint64 mark = bench.sim().nextSequence();
    gui.send(49, 5, payload);
    const QString switched = bench.sim().waitFor("in 49/5 4 01000000", 3000, mark);
    QVERIFY(!switched.isEmpty());
    QTest::qWait(500);
    // A processed frame's batch may still go out before the switch arrives.
    const quint64 switchedAt = switched.section(' ', 0, 0).toULongLong();
    const QStringList after = bench.sim().events(switchedAt).filter(QRegularExpression(" out 48/"));
    QCOMPARE(after.size(), 4);
    QVERIFY(after.front().contains("out 48/5 1 00"));
    QVERIFY(after.back().contains("out 48/5 1 01"));
}

void TestDevSimCamera::badCommands_data()
{
    QTest::addColumn<QString>("command");
    for (const char *line : {"camera", "camera fps=0", "camera fps=31", "camera fps=ten", "camera beam",
                             "camera beam pitch=5.5", "camera beam yaw=-6", "camera beam roll=1", "camera fail now",
                             "camera fps=10 beam", "ip", "ip overlay=maybe", "ip overlay", "ip fast=on"})
        QTest::newRow(line) << QString(line);
}

void TestDevSimCamera::badCommands()
{
    QFETCH(QString, command);
    static DevSimBench bench(roles({"cam", "ip"}));
    QVERIFY(bench.ready());
    const QString before = bench.sim().command("status");
    QVERIFY(bench.sim().command(command).startsWith("ERR "));
    QCOMPARE(bench.sim().command("status"), before);
}

QTEST_GUILESS_MAIN(TestDevSimCamera)
#include "test_devsim_camera.moc"
