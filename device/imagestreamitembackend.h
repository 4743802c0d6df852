#pragma once
// Holds the latest camera frame and the latest overlay picture for the views
// and the measurement's grab. Frames arrive on the broker thread (direct
// connection), overlays and painting on other threads: one mutex guards both
// pointers, and nothing is drawn while it is held but the frame.

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QRect>

class QPainter;

// How a frame goes onto a painter; without one the QImage is drawn.
class FramePainter
{
public:
    virtual ~FramePainter() = default;
    // Draws `source` of `frame` at (0, 0), unscaled. `serial` is the same for
    // as long as `frame` is the same frame. Called with the backend's mutex
    // held: draw or copy the pixels now, keep no reference to them.
    virtual void drawFrame(QPainter *painter, const QImage &frame, quint64 serial, const QRect &source) = 0;
};

class ImageStreamItemBackend : public QObject
{
    Q_OBJECT

public:
    explicit ImageStreamItemBackend(QObject *parent = nullptr);
    ~ImageStreamItemBackend() override;

    // Draws the part of the frame (the whole frame for a null rectangle or for
    // (0, 0, -1, -1)) at (0, 0), never scaled, then the same part of the
    // overlay over it when asked for. Without a frame it warns and draws
    // nothing.
    void paintInto(QPainter *painter, QRect part, bool withOverlay, FramePainter *framePainter = nullptr);
    // The part painted into a new transparent ARGB32 premultiplied picture of
    // the part's size.
    QImage grabImage(QRect part, bool withOverlay);

signals:
    // Emitted on the broker thread with the mutex held: connect queued.
    void imageReceived();

public slots:
    // Both take ownership; the previous picture is deleted.
    void receiveOverlay(QImage *overlay);
    void receiveImage(QImage *image);

private:
    QImage *m_image = nullptr;
    QImage *m_overlay = nullptr;
    // Counts frames, so painters can tell a new frame from a repaint.
    quint64 m_serial = 0;
    QMutex m_mutex;
};
