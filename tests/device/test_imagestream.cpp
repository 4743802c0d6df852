// The image-stream backend and item: frames from a ring of three test-owned
// buffer slots, as the broker link wraps them; the measurement's grab; the
// item's source rules; and the picture the item shows in a window, drawn by
// the OpenGL painter through its texture.

#include "debugcapture.h"
#include "frametexture.h"
#include "imagestreamitem.h"
#include "msgcatalogue.h"
#include "programtest.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <vector>

namespace {

// Three buffer-pool slots; frame n lands in slot n % 3 with pixel (x, y) =
// (x + n, y, x ^ y) (mod 256).
class SlotRing
{
public:
    QImage *frame(int n)
    {
        std::vector<uchar> &slot = m_slots[size_t(n % 3)];
        slot.assign(CAMERA_FRAME_SIZE, 0);
        uchar *pixels = slot.data() + CAMERA_FRAME_HEADER_SIZE;
        for (int y = 0; y < int(CAMERA_FRAME_HEIGHT); ++y) {
            for (int x = 0; x < int(CAMERA_FRAME_WIDTH); ++x) {
                uchar *p = pixels + y * CAMERA_FRAME_BYTES_PER_LINE + x * 3;
                p[0] = uchar(x + n);
                p[1] = uchar(y);
                p[2] = uchar(x ^ y);
            }
        }
        // As the broker link wraps a slot: no copy, the pixels stay the pool's.
        return new QImage(pixels, CAMERA_FRAME_WIDTH, CAMERA_FRAME_HEIGHT, CAMERA_FRAME_BYTES_PER_LINE,
                          QImage::Format_RGB888);
    }
    static QRgb pixel(int n, int x, int y) { return qRgb((x + n) & 255, y & 255, (x ^ y) & 255); }

private:
    std::array<std::vector<uchar>, 3> m_slots;
};

// An overlay with one half-transparent blue pixel at (x, y).
QImage *overlayWithDot(int x, int y)
{
    auto *overlay = new QImage(640, 480, QImage::Format_ARGB32_Premultiplied);
    overlay->fill(Qt::transparent);
    overlay->setPixel(x, y, qRgba(0, 0, 128, 128));
    return overlay;
}

// `over` drawn over the opaque `under` (premultiplied).
QRgb blend(QRgb under, QRgb over)
{
    const int a = qAlpha(over);
    const auto mix = [a](int u, int o) { return o + u * (255 - a) / 255; };
    return qRgb(mix(qRed(under), qRed(over)), mix(qGreen(under), qGreen(over)), mix(qBlue(under), qBlue(over)));
}

bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1 && qAbs(qBlue(a) - qBlue(b)) <= 1;
}

} // namespace

class TestImageStream : public QObject
{
    Q_OBJECT

private slots:
    void beforeTheFirstFrame();
    void grabIsTheCroppedFrameWithOverlay();
    void newFramesReplaceTheImageNotThePixels();
    void sameSourceTwiceSignalsOnce();
    void framesOfAnOldSourceRepaintNothing();
    void windowShowsFrameAndOverlay();
};

// Nothing drawn, a warning per paint; the grab is transparent, not stale.
void TestImageStream::beforeTheFirstFrame()
{
    vyx::test::DebugCapture log;
    ImageStreamItemBackend backend;
    QImage target(640, 480, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    backend.paintInto(&painter, QRect(), true);
    backend.paintInto(&painter, QRect(), true);
    painter.end();
    QCOMPARE(log.warnings().count("No Image available!"), 2);
    QCOMPARE(target.pixel(10, 10), qRgb(255, 255, 255));

    const QImage grab = backend.grabImage(QRect(QPoint(70, 80), QPoint(570, 420)), true);
    QCOMPARE(grab.size(), QSize(501, 341));
    QCOMPARE(grab.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < grab.height(); ++y) {
        for (int x = 0; x < grab.width(); ++x)
            QCOMPARE(grab.pixel(x, y), 0u);
    }
}

void TestImageStream::grabIsTheCroppedFrameWithOverlay()
{
    SlotRing ring;
    ImageStreamItemBackend backend;
    backend.receiveImage(ring.frame(5));
    backend.receiveOverlay(overlayWithDot(70, 80));

    const QImage grab = backend.grabImage(QRect(QPoint(70, 80), QPoint(570, 420)), true);
    QCOMPARE(grab.size(), QSize(501, 341));
    QVERIFY(near(grab.pixel(0, 0), blend(SlotRing::pixel(5, 70, 80), qRgba(0, 0, 128, 128))));
    QCOMPARE(grab.pixel(500, 340), SlotRing::pixel(5, 570, 420));
    const QImage bare = backend.grabImage(QRect(QPoint(70, 80), QPoint(570, 420)), false);
    QCOMPARE(bare.pixel(0, 0), SlotRing::pixel(5, 70, 80));
}

// Each frame deletes the previous QImage (LeakSanitizer) and never the
// pool's pixels (AddressSanitizer): the slots stay usable throughout.
void TestImageStream::newFramesReplaceTheImageNotThePixels()
{
    SlotRing ring;
    ImageStreamItemBackend backend;
    for (int n = 0; n < 7; ++n)
        backend.receiveImage(ring.frame(n));
    QCOMPARE(backend.grabImage(QRect(0, 0, 640, 480), false).pixel(3, 4), SlotRing::pixel(6, 3, 4));
}

void TestImageStream::sameSourceTwiceSignalsOnce()
{
    ImageStreamItemBackend backend;
    ImageStreamItem item;
    QSignalSpy changed(&item, &ImageStreamItem::sourceChanged);
    item.setSource(&backend);
    item.setSource(&backend);
    QCOMPARE(changed.count(), 1);
    item.setSource(nullptr);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(item.source(), nullptr);
}

void TestImageStream::framesOfAnOldSourceRepaintNothing()
{
    SlotRing ring;
    ImageStreamItemBackend oldBackend, newBackend;
    QQuickWindow window;
    window.resize(640, 480);
    ImageStreamItem item(window.contentItem());
    item.setSize(QSizeF(640, 480));
    item.setSource(&oldBackend);
    item.setSource(&newBackend);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    QTest::qWait(200);
    frames.clear();

    oldBackend.receiveImage(ring.frame(0));
    QTest::qWait(300);
    QCOMPARE(frames.count(), 0);
    newBackend.receiveImage(ring.frame(1));
    QTRY_VERIFY(frames.count() > 0);
}

// Under the OpenGL painter each frame goes up as a texture once and shows
// pixel for pixel, the overlay over it; a repaint without a new frame uploads
// nothing and still shows the newest frame.
void TestImageStream::windowShowsFrameAndOverlay()
{
    SlotRing ring;
    ImageStreamItemBackend backend;
    QQuickWindow window;
    window.resize(640, 480);
    ImageStreamItem item(window.contentItem());
    item.setSize(QSizeF(640, 480));
    item.setSource(&backend);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const auto verifyShown = [&window](int n) {
        const QImage shown = window.grabWindow();
        for (const QPoint p : {QPoint(0, 0), QPoint(639, 0), QPoint(0, 479), QPoint(639, 479), QPoint(321, 123)})
            QVERIFY2(shown.pixel(p) == SlotRing::pixel(n, p.x(), p.y()),
                     qPrintable(QString("frame %1 at (%2, %3): %4 for %5").arg(n).arg(p.x()).arg(p.y())
                                    .arg(shown.pixel(p), 0, 16).arg(SlotRing::pixel(n, p.x(), p.y()), 0, 16)));
        QVERIFY(near(shown.pixel(200, 100), blend(SlotRing::pixel(n, 200, 100), qRgba(0, 0, 128, 128))));
    };
    const quint64 uploads = FrameTexture::uploads();
    backend.receiveOverlay(overlayWithDot(200, 100));
    for (int n : {9, 10}) {
        backend.receiveImage(ring.frame(n));
        QTRY_COMPARE(FrameTexture::uploads(), uploads + quint64(n - 8));
        verifyShown(n);
        if (QTest::currentTestFailed())
            return;
    }
    item.update();
    verifyShown(10);
    QCOMPARE(FrameTexture::uploads(), uploads + 2);
}

int main(int argc, char **argv)
{
    programtest::keepRasteriserLoaded();
    QGuiApplication app(argc, argv);
    TestImageStream test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_imagestream.moc"
