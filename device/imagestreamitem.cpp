#include "imagestreamitem.h"

#include "frametexture.h"

#include <QQuickWindow>
#include <QRunnable>

#include <memory>

namespace {

// Frees a texture on the render thread with its context current; dropped
// unrun (window never rendered again), it leaves the GL objects to the
// context.
class ReleaseTexture : public QRunnable
{
public:
    explicit ReleaseTexture(FrameTexture *texture) : m_texture(texture) {}
    void run() override { m_texture->releaseGl(); }

private:
    std::unique_ptr<FrameTexture> m_texture;
};

} // namespace

ImageStreamItem::ImageStreamItem(QQuickItem *parent) : QQuickPaintedItem(parent), m_texture(new FrameTexture)
{
    setRenderTarget(QQuickPaintedItem::FramebufferObject);
}

ImageStreamItem::~ImageStreamItem()
{
    // The base class's removal from the window no longer reaches our override.
    if (window())
        handOverTexture();
    delete m_texture;
}

void ImageStreamItem::setSource(ImageStreamItemBackend *arg)
{
    if (arg == m_backend)
        return;
    if (m_backend)
        disconnect(m_backend, nullptr, this, nullptr);
    m_backend = arg;
    if (arg)
        connect(arg, &ImageStreamItemBackend::imageReceived, this, [this] { update(); }, Qt::QueuedConnection);
    emit sourceChanged(arg);
}

void ImageStreamItem::paint(QPainter *painter)
{
    if (m_backend)
        m_backend->paintInto(painter, QRect(), true, m_texture);
    else
        qWarning("No ImageStreamBackend available!");
}

void ImageStreamItem::invalidateSceneGraph()
{
    m_texture->releaseGl();
}

void ImageStreamItem::releaseResources()
{
    handOverTexture();
}

// Schedules the texture's release on the render thread and takes a fresh one.
void ImageStreamItem::handOverTexture()
{
    window()->scheduleRenderJob(new ReleaseTexture(m_texture), QQuickWindow::BeforeSynchronizingStage);
    m_texture = new FrameTexture;
}
