// The live camera picture for 10 s: broker, simulator (camera at 25
// frames/s, image processing with an overlay batch per frame), the GUI's
// broker link on its own thread as the program wires it, the overlay drawer
// and the camera picture item in a window. Figures: frames painted per second
// (target 25, none lost), CPU time of the GUI thread per frame (target at
// most 1.5 ms here, so that on the device, about ten times slower, the GUI
// thread stays more than half free for touch input), and the GUI thread's
// CPU time for one overlay batch, from its begin to its end.
//
// Needs a display with OpenGL: scripts/bench runs it under xvfb-run, with
// Mesa's software renderer.

#include "devsimthread.h"
#include "frametexture.h"
#include "imagestreamitem.h"
#include "livebench.h"
#include "msgcatalogue.h"
#include "overlaydrawer.h"
#include "quorixcontroller.h"
#include "quorixwiring.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

constexpr int kSeconds = 10;

using livebench::BrokerThread;
using livebench::runFor;
using livebench::runUntil;
using livebench::threadSeconds;

void BM_LiveCameraPicture(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString socket = dir.path() + "/quorix.sock";
    BrokerThread broker(socket.toStdString());
    // The simulator's camera and image processing.
    devsim::DevSimOptions options;
    options.roles = QStringList{"cam", "ip"};
    options.brokerSocket = socket;
    devsim::DevSimThread simulator(options);
    if (!simulator.started() || !simulator.sim().command("camera fps=25").startsWith("OK")) {
        state.SkipWithError("simulator not started");
        return;
    }

    ImageStreamItemBackend backend;
    OverlayDrawer drawer;
    QObject::connect(&drawer, &OverlayDrawer::overlayChanged, &backend, &ImageStreamItemBackend::receiveOverlay);

    QThread linkThread;
    auto *controller = new QuorixController;
    attachQuorixController(controller, linkThread);
    // A batch's records reach the GUI thread queued, in order: stamps queued
    // before the drawer's begin and after its end enclose its handling.
    double batchStart = 0;
    double batchSeconds = 0;
    int batches = 0;
    QObject::connect(controller, &QuorixController::beginOverlayBatch, &drawer,
                     [&] { batchStart = threadSeconds(); }, Qt::QueuedConnection);
    QuorixReceivers receivers;
    receivers.imageBackend = &backend;
    receivers.overlayDrawer = &drawer;
    connectQuorixReceivers(controller, receivers);
    QObject::connect(controller, &QuorixController::endOverlayBatch, &drawer, [&] {
        batchSeconds += threadSeconds() - batchStart;
        ++batches;
    }, Qt::QueuedConnection);
    std::atomic<int> received{0};
    QObject::connect(controller, &QuorixController::newImage, controller, [&received] { ++received; },
                     Qt::DirectConnection);
    linkThread.start();

    QQuickWindow window;
    window.resize(CAMERA_FRAME_WIDTH, CAMERA_FRAME_HEIGHT);
    ImageStreamItem item(window.contentItem());
    item.setSize(QSizeF(CAMERA_FRAME_WIDTH, CAMERA_FRAME_HEIGHT));
    item.setSource(&backend);
    window.show();

    // The debug view's grabber start; sending waits until the link is up.
    QuorixController::sendMessageWithFakeAppId(APP_ID_SENSOR_GRABBER, MSG_ID_SG_START, 0, nullptr);
    if (!runUntil([] { return FrameTexture::uploads() > 0; }, 5000)) {
        state.SkipWithError("no frame painted");
    } else {
        runFor(1000);
        for (auto _ : state) {
            const quint64 uploads = FrameTexture::uploads();
            const int frames = received;
            const int batchesBefore = batches;
            const double batchBefore = batchSeconds;
            const double cpu = threadSeconds();
            const auto start = std::chrono::steady_clock::now();
            runFor(kSeconds * 1000);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double guiSeconds = threadSeconds() - cpu;
            const auto painted = double(FrameTexture::uploads() - uploads);
            state.counters["painted_fps"] = painted / seconds;
            state.counters["received_fps"] = double(received - frames) / seconds;
            // Frames that arrived but were replaced before a paint showed them.
            state.counters["lost"] = double(received - frames) - painted;
            state.counters["gui_ms_per_frame"] = 1000 * guiSeconds / painted;
            state.counters["batch_ms"] = 1000 * (batchSeconds - batchBefore) / (batches - batchesBefore);
            state.counters["batches"] = batches - batchesBefore;
        }
    }
    QuorixController::sendMessageWithFakeAppId(APP_ID_SENSOR_GRABBER, MSG_ID_SG_STOP, 0, nullptr);
    linkThread.quit();
    linkThread.wait();
    item.setSource(nullptr);
}
BENCHMARK(BM_LiveCameraPicture)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    registerQuorixMessageTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
