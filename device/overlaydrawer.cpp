/*
 * Turns drawing commands into stored painter paths and re-renders the complete set on each change.
 * A primitive goes from drawPrimitive through the draw method for its type, which builds a path in
 * picture coordinates, to append, which files it under its layer. Repaints then start from an
 * empty picture and replay the stored paths, so removing a layer's primitives needs no erasing.
 * Between beginBatch and endBatch the paths are only collected.
 */
#include "overlaydrawer.h"

#include <QDebug>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {

// The pen of one primitive: its colour, width and line style.
QPen penFor(const IP_OverlayAttributes_t &a)
{
    QPen pen(QColor(a.red, a.green, a.blue));
    pen.setCapStyle(Qt::RoundCap);
    pen.setWidth(a.lineWidth);
    switch (a.lineStyle) {
    case 1:
        pen.setStyle(Qt::DashLine);
        break;
    case 2:
        pen.setStyle(Qt::DotLine);
        break;
    case 3:
        pen.setStyle(Qt::DashDotLine);
        break;
    case 4: {
        // In units of the pen width; width 0 (Qt's one-pixel pen) counts as 1.
        const qreal w = std::max<qreal>(1, a.lineWidth);
        // Qt multiplies the pattern by the pen width, so the division keeps dashes at a nominal 12
        // and gaps at 24 pixels: width 3 gives {4, 8}, which is 12 and 24 again. The round caps
        // lengthen the dashes slightly.
        pen.setDashPattern({12 / w, 24 / w});
        break;
    }
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    return pen;
}

} // namespace

OverlayDrawer::OverlayDrawer(QObject *parent) : QObject(parent) {}

void OverlayDrawer::drawPrimitive(Msg_IP_Overlay_t overlay)
{
    const IP_OverlayGeometry_t &g = overlay.geometry;
    switch (overlay.type) {
    case IP_OVERLAY_CLEAR:
        clearLayer(overlay.layerId);
        break;
    case IP_OVERLAY_POINT:
        drawPoint(overlay.layerId, overlay.attributes, g.point.point, g.point.pointSize);
        break;
    case IP_OVERLAY_LINE:
        drawLine(overlay.layerId, overlay.attributes, g.line.point);
        break;
    case IP_OVERLAY_RECT:
        drawRect(overlay.layerId, overlay.attributes, g.rect.topLeftPoint, g.rect.width, g.rect.height);
        break;
    default:
        qDebug() << "Unknown IP_OVERLAY_TYPE received!";
        break;
    }
}

void OverlayDrawer::clearLayer(uint32_t id)
{
    // The cast keeps the low 16 bits, as append does, so both reach the same layer: id 65537 means
    // layer 1.
    const auto layer = m_layers.find(uint16_t(id));
    if (layer != m_layers.end())
        layer->clear();
    repaintUnlessBatching();
}

void OverlayDrawer::drawPoint(uint32_t id, IP_OverlayAttributes_t attributes, const uint16_t (&point)[2],
                              uint8_t pointSize)
{
    const qreal x = point[0], y = point[1], s = pointSize;
    QPainterPath path(QPointF(x, y - s));
    path.lineTo(x, y + s);
    // Starts a second stroke without joining it to the first. Point (100, 50) with size 5 gives
    // strokes (100, 45) to (100, 55) and (95, 50) to (105, 50).
    path.moveTo(x - s, y);
    path.lineTo(x + s, y);
    append(id, attributes, path);
}

void OverlayDrawer::drawLine(uint32_t id, IP_OverlayAttributes_t attributes, const uint16_t (&point)[2][2])
{
    drawLine(id, attributes, point[0][0], point[0][1], point[1][0], point[1][1]);
}

void OverlayDrawer::drawLine(uint32_t id, IP_OverlayAttributes_t attributes, uint32_t x1, uint32_t y1, uint32_t x2,
                             uint32_t y2)
{
    QPainterPath path(QPointF(x1, y1));
    path.lineTo(x2, y2);
    append(id, attributes, path);
}

void OverlayDrawer::drawRect(uint32_t id, IP_OverlayAttributes_t attributes, const uint16_t (&topLeftPoint)[2],
                             uint16_t width, uint16_t height)
{
    QPainterPath path;
    path.addRect(topLeftPoint[0], topLeftPoint[1], width, height);
    append(id, attributes, path);
}

void OverlayDrawer::beginBatch()
{
    // A flag, not a count: batches do not nest, and the first endBatch ends the deferral.
    m_batching = true;
}

void OverlayDrawer::endBatch()
{
    // Calls repaint directly because the flag is still set here; a picture is sent even if the
    // batch changed nothing.
    repaint();
    m_batching = false;
}

void OverlayDrawer::append(uint32_t id, IP_OverlayAttributes_t attributes, const QPainterPath &path)
{
    m_layers[uint16_t(id)].append({attributes, path});
    repaintUnlessBatching();
}

void OverlayDrawer::repaintUnlessBatching()
{
    if (!m_batching)
        repaint();
}

void OverlayDrawer::repaint()
{
    auto *overlay = new QImage(CAMERA_FRAME_WIDTH, CAMERA_FRAME_HEIGHT, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before painting.
    overlay->fill(Qt::transparent);
    {
        QPainter painter(overlay);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        QList<uint16_t> ids = m_layers.keys();
        // QHash returns its keys in arbitrary order; sorting makes higher layers cover lower ones
        // consistently. Within a layer, later primitives cover earlier ones.
        std::sort(ids.begin(), ids.end());
        for (uint16_t id : ids) {
            for (const Primitive &p : *m_layers.constFind(id)) {
                painter.setPen(penFor(p.attributes));
                painter.drawPath(p.path);
            }
        }
    }
    // The painter has ended: the receiver may paint the picture at once.
    emit overlayChanged(overlay);
}
