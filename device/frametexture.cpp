/*
 * Draws a camera frame through OpenGL where it can and falls back to QPainter::drawImage
 * elsewhere. drawFrame checks painter and frame, then refresh gets the GL objects from ensureGl
 * and uploads a frame with a new serial, and drawQuad paints the texture last filled. m_context
 * ties program and textures to one context: when another is current, they are created anew.
 * refresh must succeed before drawQuad, which relies on a linked program and a filled texture.
 */
#include "frametexture.h"

#include "msgcatalogue.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLPaintDevice>
#include <QOpenGLShaderProgram>
#include <QPaintEngine>
#include <QPainter>

std::atomic<quint64> FrameTexture::s_uploads{0};

namespace {

// The fragment shader repeats the line length and height as the literals 1920.0 and 480.0; change
// both places together.
constexpr int BYTES_PER_LINE = CAMERA_FRAME_BYTES_PER_LINE;
constexpr int WIDTH = CAMERA_FRAME_WIDTH;
constexpr int HEIGHT = CAMERA_FRAME_HEIGHT;

// pixel runs from 0 to the frame's width and height over the quad, so the fragment shader gets
// frame coordinates. At v_pixel.x = 2.5 it takes floor 2 and samples at 6.5, 7.5 and 8.5, the
// centres of texels 6, 7 and 8.
const char VERTEX_SHADER[] = R"(
attribute highp vec2 vertex;
attribute highp vec2 pixel;
varying highp vec2 v_pixel;
void main()
{
    v_pixel = pixel;
    gl_Position = vec4(vertex, 0.0, 1.0);
}
)";

// Pixel x of line y is texels 3x, 3x + 1 and 3x + 2 of texture line y.
const char FRAGMENT_SHADER[] = R"(
uniform sampler2D bytes;
varying highp vec2 v_pixel;
void main()
{
    highp float x = floor(v_pixel.x) * 3.0 + 0.5;
    highp float y = (floor(v_pixel.y) + 0.5) / 480.0;
    gl_FragColor = vec4(texture2D(bytes, vec2(x / 1920.0, y)).r,
                        texture2D(bytes, vec2((x + 1.0) / 1920.0, y)).r,
                        texture2D(bytes, vec2((x + 2.0) / 1920.0, y)).r,
                        1.0);
}
)";

// A whole camera frame in its broker layout.
bool isCameraFrame(const QImage &frame, const QRect &source)
{
    // upload passes the pixels as one block, so padded lines would shift the picture, and drawQuad
    // knows no partial source.
    return frame.format() == QImage::Format_RGB888 && frame.width() == WIDTH && frame.height() == HEIGHT
        && frame.bytesPerLine() == BYTES_PER_LINE && source == frame.rect();
}

} // namespace

FrameTexture::FrameTexture() = default;

FrameTexture::~FrameTexture()
{
    releaseGl();
}

void FrameTexture::drawFrame(QPainter *painter, const QImage &frame, quint64 serial, const QRect &source)
{
    const bool gl = painter->paintEngine()->type() == QPaintEngine::OpenGL2;
    if (!gl || !isCameraFrame(frame, source)) {
        painter->drawImage(QPointF(0, 0), frame, source);
        return;
    }
    // Raw GL calls must stay between beginNativePainting and endNativePainting, which let the
    // paint engine flush and then restore its own state.
    painter->beginNativePainting();
    const bool ready = refresh(frame, serial);
    if (ready)
        drawQuad(painter);
    painter->endNativePainting();
    // The fallback waits until native painting has ended, since QPainter may not draw inside that
    // section.
    if (!ready)
        painter->drawImage(QPointF(0, 0), frame, source);
}

bool FrameTexture::refresh(const QImage &frame, quint64 serial)
{
    if (!ensureGl())
        return false;
    // A repaint with an unchanged serial, for instance for a new overlay, costs no copy.
    if (serial != m_serial)
        upload(frame);
    m_serial = serial;
    return true;
}

// Safe to repeat: the zeroed names keep a second call from deleting again. Clearing m_serial makes
// the next frame upload into the new, still empty textures.
void FrameTexture::releaseGl()
{
    // Without its context current the texture goes with the context; the
    // program is shared-resource guarded and frees itself either way.
    if (m_textures[0] && m_context && QOpenGLContext::currentContext() == m_context)
        m_gl.glDeleteTextures(2, m_textures);
    m_program.reset();
    m_textures[0] = m_textures[1] = 0;
    m_context = nullptr;
    m_serial = 0;
}

bool FrameTexture::ensureGl()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    // m_unusable is never cleared, so a failed shader is not compiled again on later frames.
    if (m_unusable || !context)
        return false;
    if (context == m_context)
        return true;
    // The old context is not current here, so this forgets its texture names without deleting
    // them.
    releaseGl();
    m_context = context;
    m_gl.initializeOpenGLFunctions();
    m_program = std::make_unique<QOpenGLShaderProgram>();
    if (!m_program->addShaderFromSourceCode(QOpenGLShader::Vertex, VERTEX_SHADER)
        || !m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, FRAGMENT_SHADER) || !m_program->link()) {
        m_unusable = true;
        releaseGl();
        return false;
    }
    m_gl.glGenTextures(2, m_textures);
    for (GLuint texture : m_textures) {
        m_gl.glBindTexture(GL_TEXTURE_2D, texture);
        // Neighbouring texels are different colour channels, so linear filtering would mix red,
        // green and blue. The default minifying filter would also expect mipmaps, which are not
        // supplied.
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Null data reserves the storage that upload later overwrites in place. A luminance texel
        // returns its byte in .r, where the shader reads it.
        m_gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, BYTES_PER_LINE, HEIGHT, 0, GL_LUMINANCE,
                          GL_UNSIGNED_BYTE, nullptr);
    }
    return true;
}

void FrameTexture::upload(const QImage &frame)
{
    // Flips between 0 and 1. Either start value will do, as both textures are empty after
    // creation.
    m_shown = 1 - m_shown;
    m_gl.glBindTexture(GL_TEXTURE_2D, m_textures[m_shown]);
    // Lines of 1920 bytes are 4-aligned: the default unpack alignment holds.
    m_gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, BYTES_PER_LINE, HEIGHT, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                         frame.constBits());
    ++s_uploads;
}

// The frame's rectangle at (0, 0) in the painter's coordinates, in the
// device's normalised coordinates; a flipped device has its origin below.
void FrameTexture::drawQuad(QPainter *painter)
{
    GLint viewport[4];
    m_gl.glGetIntegerv(GL_VIEWPORT, viewport);
    // mapRect returns an upright rectangle, so this path suits painters that move or scale but do
    // not rotate.
    const QRectF r = painter->deviceTransform().mapRect(QRectF(0, 0, WIDTH, HEIGHT));
    const auto *device = dynamic_cast<const QOpenGLPaintDevice *>(painter->device());
    const bool flipped = device && device->paintFlipped();
    // With a 640 x 480 viewport and no transform, x = 0 and 640 become -1 and 1. Unflipped, y = 0
    // and 480 become 1 and -1; flipped, the signs swap.
    const auto nx = [&](qreal x) { return GLfloat(2 * x / viewport[2] - 1); };
    const auto ny = [&](qreal y) { return GLfloat(flipped ? 2 * y / viewport[3] - 1 : 1 - 2 * y / viewport[3]); };
    const GLfloat vertices[] = {nx(r.left()), ny(r.top()),    nx(r.right()), ny(r.top()),
                                nx(r.left()), ny(r.bottom()), nx(r.right()), ny(r.bottom())};
    const GLfloat pixels[] = {0, 0, WIDTH, 0, 0, HEIGHT, WIDTH, HEIGHT};

    m_gl.glDisable(GL_BLEND);
    m_gl.glDisable(GL_DEPTH_TEST);
    // With a buffer still bound, the array pointers set below would be taken as offsets into it.
    m_gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_gl.glActiveTexture(GL_TEXTURE0);
    m_gl.glBindTexture(GL_TEXTURE_2D, m_textures[m_shown]);
    m_program->bind();
    m_program->setUniformValue("bytes", 0);
    m_program->enableAttributeArray("vertex");
    m_program->enableAttributeArray("pixel");
    m_program->setAttributeArray("vertex", vertices, 2);
    m_program->setAttributeArray("pixel", pixels, 2);
    // The corners run top left, top right, bottom left, bottom right, which a strip joins into two
    // triangles. vertices and pixels are read during this call, so they must still be alive.
    m_gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_program->disableAttributeArray("vertex");
    m_program->disableAttributeArray("pixel");
    m_program->release();
}
