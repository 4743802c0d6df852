#pragma once
// Serves the pictures of the kept measurements to QML image sources by the
// id "measurementType/beamType/beamLocation". Nothing registers it with the
// engine yet; it asks the measurement controller, which may go away first.

#include <QObject>
#include <QPointer>
#include <QQuickImageProvider>

class MeasurementController;

class ImageLoader : public QObject, public QQuickImageProvider
{
    Q_OBJECT

public:
    explicit ImageLoader(MeasurementController *controller, QObject *parent = nullptr);

    // The kept picture for an id of exactly three numbers, reported as
    // 320 x 240; a null image for any other id or once the controller is gone.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

signals:
    void imageChanged();

private:
    QPointer<MeasurementController> m_controller;
};
