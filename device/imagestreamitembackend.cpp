#include "imagestreamitembackend.h"

#include <QImage>
#include <QPainter>
#include <QtGlobal>

namespace {

// The frame's source rectangle for `part`: the whole frame for the null and
// the marker rectangle, else the part as it stands.
QRect sourceOf(const QRect &part, const QImage &image)
{
    const bool marker = part.left() == 0 && part.top() == 0 && part.width() == -1 && part.height() == -1;
    return marker || part.isNull() ? image.rect() : part;
}

} // namespace

ImageStreamItemBackend::ImageStreamItemBackend(QObject *parent) : QObject(parent) {}

ImageStreamItemBackend::~ImageStreamItemBackend()
{
    delete m_image;
    delete m_overlay;
}

void ImageStreamItemBackend::paintInto(QPainter *painter, QRect part, bool withOverlay, FramePainter *framePainter)
{
    QImage overlay;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_image) {
            qWarning("No Image available!");
            return;
        }
        const QRect source = sourceOf(part, *m_image);
        if (framePainter)
            framePainter->drawFrame(painter, *m_image, m_serial, source);
        else
            painter->drawImage(QPointF(0, 0), *m_image, source);
        // A shallow copy: the GUI thread may replace the overlay meanwhile.
        if (withOverlay && m_overlay)
            overlay = *m_overlay;
    }
    if (!overlay.isNull())
        painter->drawImage(QPointF(0, 0), overlay, sourceOf(part, overlay));
}

QImage ImageStreamItemBackend::grabImage(QRect part, bool withOverlay)
{
    // Filled, so a grab before the first frame holds no stale memory.
    QImage grab(part.size(), QImage::Format_ARGB32_Premultiplied);
    grab.fill(Qt::transparent);
    QPainter painter(&grab);
    paintInto(&painter, part, withOverlay);
    painter.end();
    return grab;
}

void ImageStreamItemBackend::receiveOverlay(QImage *overlay)
{
    QImage *old;
    {
        QMutexLocker lock(&m_mutex);
        old = m_overlay;
        m_overlay = overlay;
    }
    delete old;
}

void ImageStreamItemBackend::receiveImage(QImage *image)
{
    QMutexLocker lock(&m_mutex);
    delete m_image;
    m_image = image;
    ++m_serial;
    emit imageReceived();
}
