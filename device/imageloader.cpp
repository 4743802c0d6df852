/*
 * Turns an image id into a lookup at the measurement controller, passing its three parts on as
 * integers.
 */
#include "imageloader.h"

#include "measurementcontroller.h"

#include <QStringList>

ImageLoader::ImageLoader(MeasurementController *controller, QObject *parent)
    : QObject(parent), QQuickImageProvider(QQuickImageProvider::Image), m_controller(controller)
{
}

QImage ImageLoader::requestImage(const QString &id, QSize *size, const QSize &)
{
    if (!m_controller)
        return {};
    const QStringList parts = id.split(QLatin1Char('/'));
    // Empty parts count too: "1/2" has two and "1/2/3/" has four, so both are refused.
    if (parts.size() != 3)
        return {};
    if (size)
        *size = QSize(320, 240);
    return m_controller->imageOfMeasure(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
}
