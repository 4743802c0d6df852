/*
 * Runs a controller on its own thread and gathers what it emits and what lands on standard error,
 * for tests to compare byte for byte. The link calls `wire` on the caller's thread before the
 * start, so a recorder made there misses no signal. Two threads can then feed that recorder, one
 * for records and one for images, so one mutex guards its list. The capture works at descriptor
 * level, through a temporary file that can be read while it still grows.
 */
#include "test_quorixfixture.h"

#include "happensbefore.h"
#include "temproot.h"

#include <QCoreApplication>
#include <QImage>
#include <QMetaMethod>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace quorixlinktest {

BrokerLink::BrokerLink(const QuorixReceivers &receivers, const std::function<void(QuorixController *)> &wire)
    : m_controller(new QuorixController)
{
    m_thread.setObjectName("QuorixThread");
    attachQuorixController(m_controller, m_thread);
    connectQuorixReceivers(m_controller, receivers);
    // An empty std::function throws when called, hence the test.
    if (wire)
        wire(m_controller);
    m_thread.start(QThread::InheritPriority);
}

BrokerLink::~BrokerLink()
{
    m_thread.quit();
    // Must finish before m_thread is destroyed: destroying a QThread that is still running aborts
    // the program.
    m_thread.wait();
    vyx::hb::acquire(&m_thread);
}

namespace {

// Takes the object's memory as it stands, padding included, so T has to be a plain record without
// pointers to owned data.
template<typename T>
QByteArray recordBytes(const T &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), int(sizeof record));
}

} // namespace

SignalRecorder::SignalRecorder(QuorixController *controller)
{
    watch(controller, &QuorixController::newOverlay);
    watch(controller, &QuorixController::newCalibStatus);
    watch(controller, &QuorixController::beginOverlayBatch);
    watch(controller, &QuorixController::endOverlayBatch);
    watch(controller, &QuorixController::newMeasure);
    watch(controller, &QuorixController::systemIPVersionUpdate);
    watch(controller, &QuorixController::sensorGrabberStopped);
    watch(controller, &QuorixController::systemStateChanged);
    watch(controller, &QuorixController::systemErrorCritical);
    watch(controller, &QuorixController::systemSwVersionUpdate);
    watch(controller, &QuorixController::systemHwVersionUpdate);
    watch(controller, &QuorixController::systemDeviceIdUpdate);
    watch(controller, &QuorixController::systemUpdateError);
    watch(controller, &QuorixController::systemUpdateState);
    watch(controller, &QuorixController::systemUpdateResult);
    watch(controller, &QuorixController::batteryStatusUpdate);
    watch(controller, &QuorixController::inclinometerDataUpdate);
    watch(controller, &QuorixController::inclinometerStatusUpdate);
    connect(controller, &QuorixController::newImage, controller, [this](QImage *image) {
        // 640 pixels of 3 bytes make 1920 per line, so rows have no padding and the pixels form
        // one run of 921600 bytes. Another shape is recorded under a different name, which a wait
        // for "newImage" cannot match.
        const bool wellFormed = image->width() == 640 && image->height() == 480 && image->bytesPerLine() == 1920
                                && image->format() == QImage::Format_RGB888;
        // QByteArray copies the pixels here, so the record outlives the image deleted below.
        record(wellFormed ? "newImage" : "newImage (malformed)",
               QByteArray(reinterpret_cast<const char *>(image->constBits()), int(image->sizeInBytes())));
        delete image;
    }, Qt::DirectConnection);
}

template<typename... Args>
void SignalRecorder::watch(QuorixController *controller, void (QuorixController::*signal)(Args...))
{
    const QByteArray name = QMetaMethod::fromSignal(signal).name();
    // With `this` as context, an emission from the broker thread is queued to the recorder's own
    // thread, which needs a running event loop to receive it.
    connect(controller, signal, this, [this, name](Args... args) {
        // Arguments are appended in order; a signal without arguments leaves this empty.
        QByteArray bytes;
        ((bytes += recordBytes(args)), ...);
        record(name, bytes);
    });
}

void SignalRecorder::record(const QByteArray &name, const QByteArray &bytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_received.push_back({name, QThread::currentThread() == QCoreApplication::instance()->thread(), bytes});
}

std::vector<Received> SignalRecorder::received() const
{
    // The copy is made under the lock, so a caller can walk it while further signals arrive.
    std::lock_guard<std::mutex> lock(m_lock);
    return m_received;
}

bool SignalRecorder::has(const QByteArray &name, const QByteArray &bytes) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const Received &r : m_received) {
        if (r.signal == name && r.bytes == bytes)
            return true;
    }
    return false;
}

void SignalRecorder::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_received.clear();
}

StderrCapture::StderrCapture()
{
    char path[] = "/tmp/quorixlink-stderr-XXXXXX";
    const int fd = ::mkstemp(path);
    m_path = path;
    // Text still buffered belongs to the old target and must leave before descriptor 2 changes.
    std::fflush(stderr);
    m_saved = ::dup(2);
    ::dup2(fd, 2);
    ::close(fd);
}

StderrCapture::~StderrCapture()
{
    // Pushes the last text into the file, then gives descriptor 2 back, so that the replay below
    // goes to the real standard error. The file is removed last because text() reads it by path.
    std::fflush(stderr);
    ::dup2(m_saved, 2);
    ::close(m_saved);
    // Shown with the test's output, for the reader of a failure (the start
    // of it: a runaway writer must not bury the verdict).
    std::fputs(text().substr(0, 4096).c_str(), stderr);
    ::unlink(m_path.c_str());
}

std::string StderrCapture::text() const
{
    return vyx::test::readFile(m_path);
}

int StderrCapture::count(const std::string &fragment) const
{
    const std::string all = text();
    int n = 0;
    // Matches do not overlap: "aa" counts twice in "aaaa". The fragment must not be empty, as the
    // search advances by its length.
    for (size_t at = all.find(fragment); at != std::string::npos; at = all.find(fragment, at + fragment.size()))
        ++n;
    return n;
}

QByteArray bytesOf(const std::vector<uint8_t> &data)
{
    return QByteArray(reinterpret_cast<const char *>(data.data()), int(data.size()));
}

} // namespace quorixlinktest
