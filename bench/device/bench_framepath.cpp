// A camera frame's way from the broker's buffer pool onto the camera
// picture's texture, on one thread: the real controller's buffer handler
// (QuorixFake delivers a pool slot as it stands) hands the wrapped frame to
// the image backend, then the item's painter path (the backend's paintInto
// with the item's FrameTexture) refreshes the kept texture not drawn last,
// the GL context current on an offscreen surface. Drawing the textured quad
// is GPU work on the device: it is issued and finished outside the timing,
// and its CPU time on Mesa's software renderer is reported apart.
//
// Reference in the same run: memcpy of the frame's pixels from the same ring
// of three pool slots into a kept buffer. Targets: CPU time of the thread per
// frame (delivery and texture refresh) at most 3 times the reference; at most
// 2 copies from the slot to the texture (the counter: texture uploads per
// frame, the only place the GUI copies the pixels on this path).
//
// Needs a display with OpenGL: scripts/bench runs it under xvfb-run, with
// Mesa's software renderer (LP_NUM_THREADS=8 measures with its threads).

#include "frametexture.h"
#include "imagestreamitembackend.h"
#include "msgcatalogue.h"
#include "quorixcontroller.h"
#include "quorixfake.h"
#include "quorixwiring.h"
#include "threadclock.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using livebench::threadSeconds;

template<typename Work>
double cpuSecondsOf(Work work)
{
    const double start = threadSeconds();
    work();
    return threadSeconds() - start;
}

// The item's FrameTexture with its texture refresh timed apart from the
// quad's drawing: the refresh first, then the draw, which finds the frame
// in place.
class TimedFrameTexture : public FramePainter
{
public:
    void drawFrame(QPainter *painter, const QImage &frame, quint64 serial, const QRect &source) override
    {
        refresh += cpuSecondsOf([&] { texture.refresh(frame, serial); });
        draw += cpuSecondsOf([&] { texture.drawFrame(painter, frame, serial, source); });
    }

    FrameTexture texture;
    double refresh = 0;
    double draw = 0;
};

// Three pool slots, each with its own picture, so no upload repeats the last.
std::array<std::vector<uint8_t>, 3> makeRing()
{
    std::array<std::vector<uint8_t>, 3> ring;
    for (size_t s = 0; s < ring.size(); ++s) {
        ring[s].resize(CAMERA_FRAME_SIZE);
        for (size_t i = CAMERA_FRAME_HEADER_SIZE; i < CAMERA_FRAME_SIZE; ++i)
            ring[s][i] = uint8_t(i * 7 + s * 50);
    }
    return ring;
}

void BM_FramePath(benchmark::State &state)
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    QOpenGLFramebufferObject fbo(CAMERA_FRAME_WIDTH, CAMERA_FRAME_HEIGHT);
    fbo.bind();
    QOpenGLPaintDevice device(CAMERA_FRAME_WIDTH, CAMERA_FRAME_HEIGHT);

    quorixfake::reset();
    ImageStreamItemBackend backend;
    QuorixReceivers receivers;
    receivers.imageBackend = &backend;
    QuorixController controller;
    connectQuorixReceivers(&controller, receivers);
    controller.start();

    const auto ring = makeRing();
    std::vector<uint8_t> kept(CAMERA_FRAME_SIZE - CAMERA_FRAME_HEADER_SIZE);
    TimedFrameTexture texture;
    QPainter painter(&device);
    QOpenGLFunctions *gl = context.functions();

    double delivery = 0;
    double reference = 0;
    size_t n = 0;
    const quint64 uploadsBefore = FrameTexture::uploads();
    for (auto _ : state) {
        const std::vector<uint8_t> &slot = ring[n % ring.size()];
        const auto frame = [&] {
            delivery += cpuSecondsOf([&] {
                quorixfake::injectSlot(APP_ID_IMAGE_PROCESSING, MSG_ID_IP_PROCESSED_FRAME, slot.data(),
                                       CAMERA_FRAME_SIZE);
            });
            backend.paintInto(&painter, QRect(), false, &texture);
            gl->glFinish();
        };
        const auto copy = [&] {
            reference += cpuSecondsOf([&] {
                std::memcpy(kept.data(), slot.data() + CAMERA_FRAME_HEADER_SIZE, kept.size());
                benchmark::ClobberMemory();
            });
        };
        // Whichever reads the slot second finds it in the cache: take turns.
        if (n++ % 2) {
            frame();
            copy();
        } else {
            copy();
            frame();
        }
    }
    painter.end();
    const quint64 uploads = FrameTexture::uploads() - uploadsBefore;

    // The measured path is the texture's: the last frame's first pixel on screen.
    const QImage shown = fbo.toImage();
    const uint8_t *last = ring[(n - 1) % ring.size()].data() + CAMERA_FRAME_HEADER_SIZE;
    if (shown.pixel(0, 0) != qRgb(last[0], last[1], last[2]))
        state.SkipWithError("the frame did not reach the texture");

    const auto frames = double(state.iterations());
    const double path = delivery + texture.refresh;
    state.counters["path_ms"] = 1000 * path / frames;
    state.counters["delivery_ms"] = 1000 * delivery / frames;
    state.counters["refresh_ms"] = 1000 * texture.refresh / frames;
    state.counters["draw_ms"] = 1000 * texture.draw / frames;
    state.counters["memcpy_ms"] = 1000 * reference / frames;
    state.counters["ratio"] = path / reference;
    state.counters["copies"] = double(uploads) / frames;
    controller.stop();
    texture.texture.releaseGl();
}
BENCHMARK(BM_FramePath)->Unit(benchmark::kMillisecond)->Iterations(2000);

} // namespace

int main(int argc, char **argv)
{
    // Mesa's software renderer rasterises on this thread, in the glFinish
    // outside the timing, unless told otherwise: with its threads on other
    // cores, their reads of the texture leave its lines in those cores'
    // caches and make the next upload pay for them, a cost that a GPU's
    // reads do not put on the CPU.
    if (!qEnvironmentVariableIsSet("LP_NUM_THREADS"))
        qputenv("LP_NUM_THREADS", "0");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
