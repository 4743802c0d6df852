// cam: the camera sensor grabber (33). Started by (33,3), it sends raw frames
// (33,2) at its frame rate until (33,4), which it answers with (33,5). The
// picture is a low beam on a dark aiming screen; the beam's elbow moves with
// the `camera beam` verb.

#include "devsim.h"
#include "roles.h"
#include "screengeometry.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace devsim {

namespace {

constexpr uint32_t FRAME_MAGIC = 0x46585956;
constexpr int W = CAMERA_FRAME_WIDTH;
constexpr int H = CAMERA_FRAME_HEIGHT;
constexpr int LINE = CAMERA_FRAME_BYTES_PER_LINE;
constexpr uint8_t STREAM_RAW = 1;

struct FrameHeader
{
    uint32_t magic;
    uint32_t number;
    uint32_t msSinceStart;
    uint16_t width;
    uint16_t height;
};
static_assert(sizeof(FrameHeader) == CAMERA_FRAME_HEADER_SIZE, "16-byte frame header");

struct Beam
{
    double pitch = -1;  // percent
    double yaw = 0;     // percent
};

// The pixels of the still picture: the screen with a faint vertical gradient
// and the beam, cut off above the light-dark boundary (horizontal left of the
// elbow, rising 15 degrees to the right), brightest just below the elbow.
QByteArray drawBeam(const Beam &beam)
{
    const QPoint elbow = screen::elbow(beam.pitch, beam.yaw);
    const double ex = elbow.x(), ey = elbow.y();
    const double rise = std::tan(15.0 * M_PI / 180.0);
    const double hotX = ex + 30, hotY = ey + 30;
    const std::array<double, 3> hot{255, 250, 235};
    QByteArray pixels(LINE * H, Qt::Uninitialized);
    auto *p = reinterpret_cast<uint8_t *>(pixels.data());
    for (int y = 0; y < H; ++y) {
        const double shade = 4.0 * y / H - 2;
        const std::array<double, 3> screen{35 + shade, 35 + shade, 38 + shade};
        for (int x = 0; x < W; ++x, p += 3) {
            const double boundary = x <= ex ? ey : ey - (x - ex) * rise;
            // Half a pixel of softness keeps the boundary's edge smooth.
            const double below = std::clamp(y + 0.5 - boundary, 0.0, 1.0);
            const double dx = (x - hotX) / 150, dy = (y - hotY) / 60;
            const double light = below * std::exp(-2 * (dx * dx + dy * dy));
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::lround(screen[size_t(c)] + light * (hot[size_t(c)] - screen[size_t(c)])));
        }
    }
    return pixels;
}

class CamRole : public DevSimRole
{
public:
    explicit CamRole(RoleHost &host) : DevSimRole(host), m_timer(this)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { sendFrame(); });
        // Noise of -3..3, read at an offset that changes with the frame number.
        uint32_t seed = 12345;
        for (int8_t &n : m_noise) {
            seed = seed * 1103515245 + 12345;
            n = int8_t(int((seed >> 16) % 7) - 3);
        }
        reboot();
    }

    QString name() const override { return "cam"; }
    QVector<Pair> pairs() const override
    {
        return {{APP_ID_SENSOR_GRABBER, MSG_ID_SG_START}, {APP_ID_SENSOR_GRABBER, MSG_ID_SG_STOP}};
    }

    void handle(uint32_t, uint32_t msgId, const QByteArray &) override
    {
        if (msgId == MSG_ID_SG_START) {
            if (!m_timer.isActive())
                start();
        } else {
            stop();
        }
    }

    QStringList verbs() const override { return {"camera"}; }

    Reply verb(const QStringList &words, bool apply) override
    {
        const QString what = words.value(1);
        if (what == "fail" && words.size() == 2) {
            if (apply)
                stop();
            return Reply::done();
        }
        if (what == "beam" && words.size() > 2) {
            Beam beam = m_beam;
            const QString error =
                KeyValues(words.mid(2)).real("pitch", -5, 5, beam.pitch).real("yaw", -5, 5, beam.yaw).error();
            if (!error.isEmpty())
                return Reply::error(error);
            if (apply) {
                m_beam = beam;
                m_picture = drawBeam(beam);
            }
            return Reply::done();
        }
        if (what.startsWith("fps=") && words.size() == 2) {
            qint64 fps = m_fps;
            const QString error = KeyValues(words.mid(1)).integer("fps", 1, 30, fps).error();
            if (!error.isEmpty())
                return Reply::error(error);
            if (apply) {
                m_fps = int(fps);
                if (m_timer.isActive())
                    m_timer.start(1000 / m_fps);
            }
            return Reply::done();
        }
        return Reply::error("usage: camera fps=N | camera beam pitch=P yaw=Y | camera fail");
    }

    QString status() const override
    {
        return QString("running=%1 fps=%2 pitch=%3 yaw=%4 frames=%5")
            .arg(m_timer.isActive() ? "yes" : "no").arg(m_fps).arg(m_beam.pitch).arg(m_beam.yaw).arg(m_number);
    }

    void reboot() override
    {
        m_timer.stop();
        m_fps = 10;
        m_beam = Beam();
        m_picture = drawBeam(m_beam);
        m_number = 0;
    }

private:
    void start()
    {
        m_clock.start();
        m_number = 0;
        m_timer.start(1000 / m_fps);
    }

    // Stops the grabber and says so.
    void stop()
    {
        m_timer.stop();
        sendEmpty(APP_ID_SENSOR_GRABBER, MSG_ID_SG_STOPPED);
    }

    // Per frame only the noise, the frame number (red of pixels 0 to 3 of
    // line 0, little-endian) and the stream mark (red of pixel 4) change.
    void sendFrame()
    {
        QByteArray frame(int(CAMERA_FRAME_SIZE), Qt::Uninitialized);
        const FrameHeader header{FRAME_MAGIC, m_number, uint32_t(m_clock.elapsed()), uint16_t(W), uint16_t(H)};
        std::memcpy(frame.data(), &header, sizeof header);
        auto *out = reinterpret_cast<uint8_t *>(frame.data()) + CAMERA_FRAME_HEADER_SIZE;
        const auto *in = reinterpret_cast<const uint8_t *>(m_picture.constData());
        const size_t offset = (m_number * 7919u) % NOISE;
        for (int i = 0; i < W * H; ++i) {
            const int n = m_noise[(offset + size_t(i)) % NOISE];
            for (int c = 0; c < 3; ++c)
                out[3 * i + c] = uint8_t(std::clamp(in[3 * i + c] + n, 0, 255));
        }
        // Through the array, not `out`: GCC cannot see the allocation behind
        // data() and takes constant offsets for writes past its header.
        const int line0 = int(CAMERA_FRAME_HEADER_SIZE);
        for (int b = 0; b < 4; ++b)
            frame[line0 + 3 * b] = char(uint8_t(m_number >> (8 * b)));
        frame[line0 + 3 * 4] = char(STREAM_RAW);
        m_host.send(*this, APP_ID_SENSOR_GRABBER, MSG_ID_SG_RAW_FRAME, frame);
        ++m_number;
    }

    static constexpr size_t NOISE = 4093;
    std::array<int8_t, NOISE> m_noise;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_fps = 10;
    Beam m_beam;
    QByteArray m_picture;
    uint32_t m_number = 0;
};

} // namespace

std::unique_ptr<DevSimRole> makeCamRole(RoleHost &host, const DevSimOptions &)
{
    return std::make_unique<CamRole>(host);
}

} // namespace devsim
