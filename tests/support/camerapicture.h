#pragma once
// A camera-like picture for storing and coding: dark noisy ground, a bright
// spot and overlay lines, the same for the same seed. PNG codes it about as
// hard as a real beam picture, unlike a plain fill.

#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>

namespace vyx::test {

inline QImage cameraPicture(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int v = 10 + random.bounded(25);
            line[x] = qRgb(v, v, v + 3);
        }
    }
    QPainter painter(&image);
    QRadialGradient spot(width * 0.55, height * 0.45, height * 0.3);
    spot.setColorAt(0, Qt::white);
    spot.setColorAt(1, Qt::transparent);
    painter.fillRect(image.rect(), spot);
    painter.setPen(QPen(Qt::green, 2));
    painter.drawLine(0, height / 2, width, height / 2);
    painter.drawLine(width / 2, 0, width / 2, height);
    return image;
}

} // namespace vyx::test
