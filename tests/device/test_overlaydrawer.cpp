// The overlay drawer through its message slot: how many pictures each
// sequence of primitives produces, and what they show at chosen pixels.

#include "debugcapture.h"
#include "overlaydrawer.h"

#include <QImage>
#include <QTest>

#include <cstring>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Builds overlay messages word by word, feeds them to a fresh OverlayDrawer and takes over the
// QImage that each overlayChanged signal hands out. Table rows pair a function of drawing steps
// with the expected number of pictures, probes into the last picture and an optional log line, and
// one shared body runs them. Whether a line is broken is measured separately, by counting the
// pixels along it that are not red. Every case has its own drawer, so layers left by one cannot
// show in the next.
IP_OverlayAttributes_t pen(QRgb colour, uint8_t width, uint32_t style = 0)
{
    // The casts are needed because qRed() and its siblings return int, which brace initialisation
    // refuses to narrow.
    return {uint8_t(qRed(colour)), uint8_t(qGreen(colour)), uint8_t(qBlue(colour)), width, style};
}

Msg_IP_Overlay_t message(uint16_t layer, uint16_t type, IP_OverlayAttributes_t a, uint16_t w0, uint16_t w1,
                         uint16_t w2, uint16_t w3)
{
    Msg_IP_Overlay_t m{};
    m.layerId = layer;
    m.type = type;
    m.attributes = a;
    const uint16_t words[4] = {w0, w1, w2, w3};
    // The geometry is filled as raw 16-bit words, so the meaning of w0 to w3 depends on the type;
    // whatever the copy does not reach stays zero from the initialisation above.
    std::memcpy(&m.geometry, words, sizeof words);
    return m;
}

Msg_IP_Overlay_t line(uint16_t layer, IP_OverlayAttributes_t a, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2)
{
    return message(layer, IP_OVERLAY_LINE, a, x1, y1, x2, y2);
}

Msg_IP_Overlay_t cross(uint16_t layer, IP_OverlayAttributes_t a, uint16_t x, uint16_t y, uint8_t size)
{
    return message(layer, IP_OVERLAY_POINT, a, x, y, size, 0);
}

Msg_IP_Overlay_t rect(uint16_t layer, IP_OverlayAttributes_t a, uint16_t x, uint16_t y, uint16_t w, uint16_t h)
{
    return message(layer, IP_OVERLAY_RECT, a, x, y, w, h);
}

Msg_IP_Overlay_t clear(uint16_t layer)
{
    return message(layer, IP_OVERLAY_CLEAR, {}, 0, 0, 0, 0);
}

const QRgb RED = qRgb(255, 0, 0);
const QRgb GREEN = qRgb(0, 255, 0);
const QRgb OLIVE = qRgb(10, 200, 30);

// A pixel of the last picture: exactly `colour` (opaque), transparent
// (`colour` 0), or, with `partly`, touched at all.
struct Probe
{
    int x, y;
    QRgb colour;
    bool partly = false;
};

using Steps = std::function<void(OverlayDrawer &)>;

} // namespace

// QFETCH and addColumn need the column types known to the meta-type system, and the macro has to
// stand at global scope, outside the namespace.
Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(std::vector<Probe>)

class TestOverlayDrawer : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data();
    void pictures();
    void unbrokenAndDashedLines();
};

void TestOverlayDrawer::pictures_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<std::vector<Probe>>("probes");
    QTest::addColumn<QString>("logged");

    // A pen of width 2 centred on y = 100 covers rows 99 and 100. Row 103 and column 96 lie clear
    // of the line and its ends.
    QTest::newRow("a line outside a batch: one picture, its colour at the centre")
        << Steps([](OverlayDrawer &d) { d.drawPrimitive(line(1, pen(OLIVE, 2), 100, 100, 300, 100)); }) << 1
        << std::vector<Probe>{{200, 99, OLIVE}, {200, 100, OLIVE}, {200, 103, 0}, {96, 100, 0}} << QString();
    QTest::newRow("five primitives in a batch: one picture at its end")
        << Steps([](OverlayDrawer &d) {
               d.beginBatch();
               // y runs 100, 110, 120, 130, 140; the probes look at the first and the last line.
               for (uint16_t y = 100; y < 150; y += 10)
                   d.drawPrimitive(line(1, pen(RED, 2), 100, y, 300, y));
               d.endBatch();
           })
        << 1 << std::vector<Probe>{{200, 100, RED}, {200, 140, RED}} << QString();
    QTest::newRow("clearing an unknown layer repaints an empty picture")
        << Steps([](OverlayDrawer &d) { d.drawPrimitive(clear(9)); }) << 1 << std::vector<Probe>{{0, 0, 0}}
        << QString();
    QTest::newRow("clearing a layer removes its primitives, not another layer's")
        << Steps([](OverlayDrawer &d) {
               // Outside a batch each call yields a picture, so two lines and the clearing make
               // three; the probes see only the third.
               d.drawPrimitive(line(1, pen(RED, 2), 100, 100, 300, 100));
               d.drawPrimitive(line(2, pen(GREEN, 2), 100, 200, 300, 200));
               d.drawPrimitive(clear(1));
           })
        << 3 << std::vector<Probe>{{200, 100, 0}, {200, 200, GREEN}} << QString();
    // Layer 2 arrives first; layer 1 is painted first all the same.
    QTest::newRow("layer 2 lies over layer 1")
        << Steps([](OverlayDrawer &d) {
               d.beginBatch();
               d.drawPrimitive(line(2, pen(GREEN, 4), 100, 100, 300, 100));
               d.drawPrimitive(line(1, pen(RED, 4), 100, 100, 300, 100));
               d.endBatch();
           })
        << 1 << std::vector<Probe>{{200, 100, GREEN}} << QString();
    // With no picture there is nothing to probe, so the probe list has to stay empty.
    QTest::newRow("type 4 is logged and draws nothing")
        << Steps([](OverlayDrawer &d) { d.drawPrimitive(message(1, 4, pen(RED, 2), 100, 100, 300, 100)); }) << 0
        << std::vector<Probe>{} << QString("Unknown IP_OVERLAY_TYPE received!");
    // Probes 7 or 8 pixels from the centre hit the arms, those 14 away miss them, and (330, 230)
    // lies between two arms.
    QTest::newRow("a cross: both arms, nothing beyond them")
        << Steps([](OverlayDrawer &d) { d.drawPrimitive(cross(1, pen(RED, 2), 320, 240, 10)); }) << 1
        << std::vector<Probe>{{320, 232, RED}, {319, 247, RED}, {312, 240, RED}, {327, 239, RED},
                              {330, 230, 0}, {320, 254, 0}, {334, 240, 0}}
        << QString();
    // The far edges lie at x = 100 + 80 = 180 and y = 100 + 40 = 140, and the width of 2 also
    // covers row 139.
    QTest::newRow("a rectangle: its outline, not its inside")
        << Steps([](OverlayDrawer &d) { d.drawPrimitive(rect(1, pen(GREEN, 2), 100, 100, 80, 40)); }) << 1
        << std::vector<Probe>{{100, 120, GREEN}, {180, 120, GREEN}, {140, 100, GREEN}, {140, 139, GREEN},
                              {140, 120, 0}, {190, 120, 0}}
        << QString();
    // Width 0 is Qt's one-pixel pen: the dashes (12 on, 24 off) are there.
    QTest::newRow("custom dashes with line width 0 draw")
        << Steps([](OverlayDrawer &d) { d.drawPrimitive(line(1, pen(RED, 0, 4), 100, 100, 300, 100)); }) << 1
        << std::vector<Probe>{{105, 100, RED, true}, {125, 100, 0}, {125, 99, 0}} << QString();
}

void TestOverlayDrawer::pictures()
{
    QFETCH(Steps, steps);
    QFETCH(int, pictures);
    QFETCH(std::vector<Probe>, probes);
    QFETCH(QString, logged);

    vyx::test::DebugCapture log;
    OverlayDrawer drawer;
    std::vector<std::unique_ptr<QImage>> received;
    // The lambda owns each image it receives. Delivery is direct within this thread, so the list
    // is complete once steps() returns.
    connect(&drawer, &OverlayDrawer::overlayChanged, this, [&](QImage *image) { received.emplace_back(image); });
    steps(drawer);

    // A mismatch returns here, before back() could be called on an empty list.
    QCOMPARE(int(received.size()), pictures);
    if (!logged.isEmpty())
        QVERIFY(log.hasLine(logged));
    for (const Probe &p : probes) {
        const QImage &last = *received.back();
        QCOMPARE(last.size(), QSize(640, 480));
        const QRgb got = last.pixel(p.x, p.y);
        const QString where = QString("(%1, %2): %3").arg(p.x).arg(p.y).arg(got, 8, 16, QChar('0'));
        // Premultiplied pure red has red equal to alpha at any coverage, such as 128 and 128 at
        // about half, so this accepts a pixel the line only partly covers.
        if (p.partly)
            QVERIFY2(qAlpha(got) > 0 && qRed(got) == qAlpha(got), qPrintable(where));
        else if (p.colour == 0)
            QVERIFY2(qAlpha(got) == 0, qPrintable(where));
        else
            QVERIFY2(got == p.colour, qPrintable(where));
    }
}

// Style 7 is not a dash style: the line is unbroken; style 1 has gaps.
void TestOverlayDrawer::unbrokenAndDashedLines()
{
    const auto gaps = [](uint32_t style) {
        OverlayDrawer drawer;
        std::unique_ptr<QImage> picture;
        connect(&drawer, &OverlayDrawer::overlayChanged, [&](QImage *image) { picture.reset(image); });
        drawer.drawPrimitive(line(1, pen(RED, 2, style), 100, 100, 500, 100));
        int n = 0;
        // Both ends are left out, which leaves the 399 columns 101 to 499.
        for (int x = 101; x < 500; ++x)
            n += picture->pixel(x, 100) != RED;
        return n;
    };
    QCOMPARE(gaps(7), 0);
    QVERIFY(gaps(1) > 100);
}

QTEST_GUILESS_MAIN(TestOverlayDrawer)
#include "test_overlaydrawer.moc"
