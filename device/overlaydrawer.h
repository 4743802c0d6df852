#pragma once
// Keeps the overlay primitives that image processing sends, per layer, and
// renders them into a transparent picture of the camera's size, which the
// image-stream backend paints over each frame. GUI thread only; the broker
// link's overlay and batch signals reach the slots queued.

#include "msgcatalogue.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QVector>

#include <cstdint>


class OverlayDrawer : public QObject
{
    Q_OBJECT

public:
    explicit OverlayDrawer(QObject *parent = nullptr);

public slots:
    // Dispatches on the primitive type; an unknown type is logged and ignored.
    void drawPrimitive(Msg_IP_Overlay_t overlay);
    // Empties an existing layer (an unknown one is not created); repaints
    // unless a batch is open.
    void clearLayer(uint32_t id);
    // Defers repaints until endBatch, which repaints once.
    void beginBatch();
    void endBatch();

public:
    // Each appends one primitive to its layer (created when new) and repaints
    // unless a batch is open.
    // A cross with arms of `pointSize` on each side of the point.
    void drawPoint(uint32_t id, IP_OverlayAttributes_t attributes, const uint16_t (&point)[2], uint8_t pointSize);
    void drawLine(uint32_t id, IP_OverlayAttributes_t attributes, const uint16_t (&point)[2][2]);
    void drawLine(uint32_t id, IP_OverlayAttributes_t attributes, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);
    void drawRect(uint32_t id, IP_OverlayAttributes_t attributes, const uint16_t (&topLeftPoint)[2], uint16_t width,
                  uint16_t height);

signals:
    // A new overlay picture; the receiver owns it. Its painter has ended.
    void overlayChanged(QImage *overlay);

private:
    struct Primitive
    {
        IP_OverlayAttributes_t attributes;
        QPainterPath path;
    };

    void append(uint32_t id, IP_OverlayAttributes_t attributes, const QPainterPath &path);
    void repaintUnlessBatching();
    void repaint();

    // Keyed by the 16-bit layer id; painted in ascending id.
    QHash<uint16_t, QVector<Primitive>> m_layers;
    bool m_batching = false;
};
