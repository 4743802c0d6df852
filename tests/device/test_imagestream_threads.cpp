// Frames from another thread through the real broker controller while the
// GUI thread replaces the overlay after each picture shown and a window shows
// the item on Qt Quick's threaded render loop: the sanitizer must stay silent.

#include "frametexture.h"
#include "imagestreamitem.h"
#include "programtest.h"
#include "quorixfake.h"
#include "test_quorixfixture.h"

#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>
#include <vector>

// Enough frames for many overlays between them; each is a whole camera
// frame, which takes its time under the sanitizers on a busy machine.
constexpr int kFrames = 500;

class TestImageStreamThreads : public QObject
{
    Q_OBJECT

private slots:
    void framesAndOverlaysMeanwhile();
};

void TestImageStreamThreads::framesAndOverlaysMeanwhile()
{
    quorixfake::reset();
    ImageStreamItemBackend backend;
    QuorixReceivers receivers;
    receivers.imageBackend = &backend;
    quorixlinktest::BrokerLink link(receivers);
    QTRY_COMPARE(quorixfake::countCalls("QXBP_SubscribeToMsgIds 48 18"), 1);

    QQuickWindow window;
    window.resize(640, 480);
    ImageStreamItem item(window.contentItem());
    item.setSize(QSizeF(640, 480));
    item.setSource(&backend);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // An overlay after each picture that reached the texture, while frames
    // come: paced by the frames, not by the clock, so that a busy machine
    // does not get more overlays to paint the slower it goes.
    int overlays = 0;
    quint64 painted = FrameTexture::uploads();
    QTimer overlayTimer;
    connect(&overlayTimer, &QTimer::timeout, [&] {
        if (FrameTexture::uploads() == painted)
            return;
        painted = FrameTexture::uploads();
        auto *overlay = new QImage(640, 480, QImage::Format_ARGB32_Premultiplied);
        overlay->fill(QColor(0, 0, 255, ++overlays % 2 ? 64 : 0));
        backend.receiveOverlay(overlay);
    });
    overlayTimer.start(1);

    const quint64 uploads = FrameTexture::uploads();
    std::atomic<bool> done{false};
    std::thread sender([&done] {
        std::vector<uint8_t> slot(CAMERA_FRAME_SIZE);
        for (int n = 0; n < kFrames; ++n) {
            std::fill(slot.begin() + CAMERA_FRAME_HEADER_SIZE, slot.end(), uint8_t(n));
            quorixfake::injectBuffer(APP_ID_IMAGE_PROCESSING, MSG_ID_IP_PROCESSED_FRAME, slot.data(), CAMERA_FRAME_SIZE);
        }
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 120000);
    sender.join();
    overlayTimer.stop();
    // A clear overlay last, painted anew (an overlay alone does not repaint),
    // so the frame's own colour shows through.
    auto *clear = new QImage(640, 480, QImage::Format_ARGB32_Premultiplied);
    clear->fill(Qt::transparent);
    backend.receiveOverlay(clear);
    item.update();

    // The picture follows: the texture was refreshed, up to the last frame.
    QVERIFY(FrameTexture::uploads() > uploads);
    QTRY_COMPARE(qRed(window.grabWindow().pixel(5, 5)), (kFrames - 1) % 256);
    QVERIFY(overlays > 10);
}

int main(int argc, char **argv)
{
    programtest::keepRasteriserLoaded();
    QGuiApplication app(argc, argv);
    registerQuorixMessageTypes();
    TestImageStreamThreads test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_imagestream_threads.moc"
