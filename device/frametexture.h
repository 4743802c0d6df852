#pragma once
// The camera picture as two OpenGL textures refreshed in place by turns, for
// the image-stream item's OpenGL painter. A 640 x 480 RGB888 frame goes up
// as its 1920 x 480 bytes, one byte per texel, which the GL implementation
// copies without converting; a small shader turns three texels into a pixel.
// A new frame goes into the texture not drawn last: a GPU may still be
// reading that one for the previous frame, and a write into it would make the
// driver wait for that draw or copy the texture first.
// Any other painter, frame or part is drawn as the QImage.
//
// Render thread only, with the painter's context current; GL objects are
// freed with a context current (releaseGl or the destructor), else dropped
// with their context.

#include "imagestreamitembackend.h"

#include <QOpenGLFunctions>

#include <atomic>
#include <memory>

class QOpenGLContext;
class QOpenGLShaderProgram;

class FrameTexture : public FramePainter
{
public:
    FrameTexture();
    ~FrameTexture() override;

    void drawFrame(QPainter *painter, const QImage &frame, quint64 serial, const QRect &source) override;
    // The texture step of drawFrame for a whole camera frame: copies the
    // frame into the texture drawn next unless that holds it already. False
    // when there is no texture to draw (no context, no shader).
    bool refresh(const QImage &frame, quint64 serial);
    // Frees the GL objects; the next draw creates them again.
    void releaseGl();

    // Frames copied into textures by this process so far.
    static quint64 uploads() { return s_uploads; }

private:
    bool ensureGl();
    // Copies the frame into the other texture, which is drawn from then on.
    void upload(const QImage &frame);
    void drawQuad(QPainter *painter);

    QOpenGLContext *m_context = nullptr;
    QOpenGLFunctions m_gl;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    GLuint m_textures[2] = {0, 0};
    // m_textures[m_shown] holds the frame `m_serial` (0: no frame yet).
    int m_shown = 0;
    quint64 m_serial = 0;
    // Set when the shader failed: draw QImages from then on.
    bool m_unusable = false;

    static std::atomic<quint64> s_uploads;
};
