#pragma once
// The live camera picture in QML: paints its backend's latest frame and
// overlay into a frame-buffer object whenever a new frame has arrived. With
// the OpenGL painter the frame goes through a texture the item keeps
// (FrameTexture), freed on the render thread when the scene graph goes.

#include "imagestreamitembackend.h"

#include <QPointer>
#include <QQuickPaintedItem>

class FrameTexture;

class ImageStreamItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(ImageStreamItemBackend *source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit ImageStreamItem(QQuickItem *parent = nullptr);
    ~ImageStreamItem() override;

    ImageStreamItemBackend *source() const { return m_backend; }
    // A new backend's frames repaint the item (queued: they arrive on the
    // broker thread); the old one's no longer do. The same backend again
    // changes nothing.
    void setSource(ImageStreamItemBackend *arg);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged(ImageStreamItemBackend *arg);

public slots:
    // Called by the window on the render thread, context current, as the
    // scene graph goes.
    void invalidateSceneGraph();

protected:
    // The item leaves its window: its texture is freed on the render thread.
    void releaseResources() override;

private:
    void handOverTexture();

    QPointer<ImageStreamItemBackend> m_backend;
    FrameTexture *m_texture;
};
