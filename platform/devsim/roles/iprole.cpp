// ip: the image processing (48). It takes the grabber's raw frames (33,2) as
// the broker delivers them. While the GUI asks for processed frames ((49,5)
// with 2, the state after power-on) each frame goes on as (48,18), marked as
// processed, followed by one overlay batch: the light-dark boundary found in
// the picture, its elbow and the tolerance box of the measurement's window,
// green while the values the measurement plays (its target, while no stream
// plays) lie in it. While a stream plays, the picture is moved so that its
// elbow lies at the values played. The camera calibrations run in IpCalibration
// (ipcalibration.h), the headlamp measurement in IpMeasure (ipmeasure.h).

#include "devsim.h"
#include "ipcalibration.h"
#include "ipmeasure.h"
#include "roles.h"
#include "screengeometry.h"

#include <QHash>
#include <QPoint>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace devsim {

namespace {

constexpr int W = CAMERA_FRAME_WIDTH;
constexpr int H = CAMERA_FRAME_HEIGHT;
constexpr int LINE = CAMERA_FRAME_BYTES_PER_LINE;
constexpr uint8_t STREAM_PROCESSED = 2;
// Line 0 carries the frame number (pixels 0 to 3) and the stream mark (4).
constexpr int STREAM_PIXELS = 5;
constexpr int STREAM_MARK_OFFSET = CAMERA_FRAME_HEADER_SIZE + 3 * 4;
// A red value above this lies in the beam (the screen is about 35; the
// boundary's half-lit row near the elbow about 95).
constexpr int LIT = 70;

// The elbow of the light-dark boundary: for each column the first lit row
// from the top; the longest run of columns at the most frequent such row is
// the horizontal part, and its right end the elbow (a pixel or two right of
// it, where the rising part is still in the same row). Null without a beam.
QPoint findElbow(const QByteArray &frame)
{
    const auto *pixels = reinterpret_cast<const uint8_t *>(frame.constData()) + CAMERA_FRAME_HEADER_SIZE;
    QVector<int> top(W, -1);
    QHash<int, int> rows;
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            if (pixels[y * int(CAMERA_FRAME_BYTES_PER_LINE) + 3 * x] > LIT) {
                top[x] = y;
                ++rows[y];
                break;
            }
        }
    }
    int row = -1;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        if (row < 0 || it.value() > rows.value(row))
            row = it.key();
    }
    if (row < 0)
        return {};
    int bestEnd = -1, bestLength = 0, length = 0;
    for (int x = 0; x < W; ++x) {
        length = top[x] == row ? length + 1 : 0;
        if (length > bestLength) {
            bestLength = length;
            bestEnd = x;
        }
    }
    return {bestEnd, row};
}

// The frame's picture moved by `by` pixels; the uncovered edges repeat the
// nearest row or column. The pixels of line 0 that number and mark the
// frame stay where they are.
void movePicture(QByteArray &frame, QPoint by)
{
    const QByteArray from = frame;
    const auto *in = reinterpret_cast<const uint8_t *>(from.constData()) + CAMERA_FRAME_HEADER_SIZE;
    auto *out = reinterpret_cast<uint8_t *>(frame.data()) + CAMERA_FRAME_HEADER_SIZE;
    const int dx = std::clamp(by.x(), -W, W);
    const int left = std::max(dx, 0), kept = W - std::abs(dx);
    for (int y = 0; y < H; ++y) {
        const uint8_t *row = in + std::clamp(y - by.y(), 0, H - 1) * LINE;
        uint8_t *to = out + y * LINE;
        for (int x = 0; x < left; ++x)
            std::memcpy(to + 3 * x, row, 3);
        std::memcpy(to + 3 * left, row + 3 * std::max(-dx, 0), size_t(3 * kept));
        for (int x = left + kept; x < W; ++x)
            std::memcpy(to + 3 * x, row + 3 * (W - 1), 3);
    }
    std::memcpy(out, in, 3 * STREAM_PIXELS);
}

Msg_IP_Overlay_t primitive(uint16_t layer, uint16_t type, IP_OverlayAttributes_t attributes,
                           std::array<uint16_t, 4> geometry)
{
    Msg_IP_Overlay_t m{};
    m.layerId = layer;
    m.type = type;
    m.attributes = attributes;
    std::memcpy(&m.geometry, geometry.data(), sizeof m.geometry);
    return m;
}

class IpRole : public DevSimRole
{
public:
    explicit IpRole(RoleHost &host) : DevSimRole(host), m_calibration(host, *this), m_measure(host, *this) { reboot(); }

    QString name() const override { return "ip"; }
    QVector<Pair> pairs() const override
    {
        return {{APP_ID_SENSOR_GRABBER, MSG_ID_SG_RAW_FRAME}, {APP_ID_GUI, MSG_ID_GUI_IMAGE_PROVIDER},
                {APP_ID_GUI, MSG_ID_GUI_CALIB_CMD}, {APP_ID_GUI, MSG_ID_GUI_MEASURE_CMD}};
    }

    void handle(uint32_t appId, uint32_t msgId, const QByteArray &payload) override
    {
        if (appId == APP_ID_GUI && msgId == MSG_ID_GUI_CALIB_CMD) {
            m_calibration.command(recordOf<Msg_GUI_CalibCmd_t>(payload).command);
            return;
        }
        if (appId == APP_ID_GUI && msgId == MSG_ID_GUI_MEASURE_CMD) {
            const auto command = recordOf<Msg_GUI_MeasureCmd_t>(payload);
            // The measurement's stop also ends a calibration.
            if (command.command == GUI_MEASURE_STOP)
                m_calibration.stop();
            m_measure.command(command);
            return;
        }
        if (appId == APP_ID_GUI) {
            const uint32_t provider = recordOf<Msg_GUI_ImageProvider_t>(payload).provider;
            if (provider == GUI_IMAGE_PROVIDER_RAW && m_provider != provider)
                clearMarks();
            if (provider == GUI_IMAGE_PROVIDER_RAW || provider == GUI_IMAGE_PROVIDER_PROCESSED)
                m_provider = provider;
            else
                m_host.note(QString("ip: unknown image provider %1").arg(provider));
            return;
        }
        if (m_provider != GUI_IMAGE_PROVIDER_PROCESSED)
            return;
        QByteArray frame = payload;
        QPoint elbow = findElbow(frame);
        bool inBox = m_measure.targetInBox();
        if (const auto played = m_measure.played()) {
            const QPoint at = screen::elbow(played->pitch, played->yaw);
            if (!elbow.isNull()) {
                movePicture(frame, at - elbow);
                // Beyond the picture's edge no boundary is seen.
                elbow = QRect(0, 0, W, H).contains(at) ? at : QPoint();
            }
            inBox = m_measure.inBox(played->pitch, played->yaw);
        }
        frame[STREAM_MARK_OFFSET] = char(STREAM_PROCESSED);
        m_host.send(*this, APP_ID_IMAGE_PROCESSING, MSG_ID_IP_PROCESSED_FRAME, frame);
        if (m_overlay)
            sendMarks(elbow, inBox);
    }

    QStringList verbs() const override { return {"ip", "calib", "measure"}; }

    Reply verb(const QStringList &words, bool apply) override
    {
        if (words.value(0) == "calib")
            return m_calibration.verb(words, apply);
        if (words.value(0) == "measure")
            return m_measure.verb(words, apply);
        QString overlay = m_overlay ? "on" : "off";
        const QString error = KeyValues(words.mid(1)).text("overlay", overlay).error();
        if (!error.isEmpty() || words.size() != 2 || (overlay != "on" && overlay != "off"))
            return Reply::error(error.isEmpty() ? "usage: ip overlay=on|off" : error);
        if (apply && m_overlay != (overlay == "on")) {
            m_overlay = overlay == "on";
            if (!m_overlay)
                clearMarks();
        }
        return Reply::done();
    }

    QString status() const override
    {
        return QString("provider=%1 overlay=%2 %3").arg(m_provider).arg(m_overlay ? "on" : "off")
            .arg(m_calibration.status()) + ' ' + m_measure.status();
    }

    void reboot() override
    {
        m_provider = GUI_IMAGE_PROVIDER_PROCESSED;
        m_overlay = true;
        m_calibration.reboot();
        m_measure.reboot();
    }

private:
    void batch(uint8_t id) { send(APP_ID_IMAGE_PROCESSING, MSG_ID_IP_PROCESS_FRAME, Msg_IP_ProcessFrame_t{id}); }
    void overlay(const Msg_IP_Overlay_t &m) { send(APP_ID_IMAGE_PROCESSING, MSG_ID_IP_OVERLAY, m); }
    void clearLayers()
    {
        overlay(primitive(1, IP_OVERLAY_CLEAR, {}, {}));
        overlay(primitive(2, IP_OVERLAY_CLEAR, {}, {}));
    }

    void clearMarks()
    {
        batch(IP_PROCESS_FRAME_BEGIN);
        clearLayers();
        batch(IP_PROCESS_FRAME_END);
    }

    void sendMarks(const QPoint &elbow, bool inBox)
    {
        batch(IP_PROCESS_FRAME_BEGIN);
        clearLayers();
        if (!elbow.isNull()) {
            const IP_OverlayAttributes_t yellow{255, 255, 0, 2, 0};
            const IP_OverlayAttributes_t red{255, 0, 0, 2, 0};
            const auto ex = uint16_t(elbow.x()), ey = uint16_t(elbow.y());
            // Rising 15 degrees to the right, up to the picture's edge.
            const double rise = std::tan(15.0 * M_PI / 180.0);
            const double run = std::min<double>(W - 1 - ex, ey / rise);
            const auto endX = uint16_t(std::lround(ex + run)), endY = uint16_t(std::lround(ey - run * rise));
            overlay(primitive(1, IP_OVERLAY_LINE, yellow, {0, ey, ex, ey}));
            overlay(primitive(1, IP_OVERLAY_LINE, yellow, {ex, ey, endX, endY}));
            overlay(primitive(1, IP_OVERLAY_POINT, red, {ex, ey, 8, 0}));
        }
        const IP_OverlayAttributes_t colour =
            inBox ? IP_OverlayAttributes_t{0, 255, 0, 1, 1} : IP_OverlayAttributes_t{255, 0, 0, 1, 1};
        const QRect box = m_measure.boxInPicture().intersected(QRect(0, 0, W, H));
        if (!box.isEmpty())
            overlay(primitive(2, IP_OVERLAY_RECT, colour,
                              {uint16_t(box.left()), uint16_t(box.top()), uint16_t(box.right() - box.left()),
                               uint16_t(box.bottom() - box.top())}));
        batch(IP_PROCESS_FRAME_END);
    }

    uint32_t m_provider = GUI_IMAGE_PROVIDER_PROCESSED;
    bool m_overlay = true;
    IpCalibration m_calibration;
    IpMeasure m_measure;
};

} // namespace

std::unique_ptr<DevSimRole> makeIpRole(RoleHost &host, const DevSimOptions &)
{
    return std::make_unique<IpRole>(host);
}

} // namespace devsim
