#pragma once
// Shared by the broker-link tests: the link on its own thread wired as the
// application wires it, a recorder of every controller signal, and captures
// of the Qt debug stream and of standard error (where the link reports).

#include "debugcapture.h"
#include "quorixcontroller.h"
#include "quorixwiring.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace quorixlinktest {

// A controller on a thread named "QuorixThread", wired as the program wires
// it: started with the thread, stopped on it and deleted as it ends, its
// messages delivered to `receivers`. `wire` makes a test's own connections
// before the thread starts: a start that fails ends the thread and deletes
// the controller at once.
class BrokerLink
{
public:
    explicit BrokerLink(const QuorixReceivers &receivers = {},
                        const std::function<void(QuorixController *)> &wire = {});
    ~BrokerLink();
    QThread &thread() { return m_thread; }
    // Valid while the thread runs.
    QuorixController *controller() const { return m_controller; }

private:
    QThread m_thread;
    QuorixController *m_controller;
};

struct Received
{
    QByteArray signal;
    bool onGuiThread;
    QByteArray bytes;   // the record; for newImage the pixels
};

// Records every signal of a controller in arrival order: records reach the
// test's thread queued, as they reach the GUI; newImage arrives directly on
// the broker thread, like the image backend, which owns and frees the image.
class SignalRecorder : public QObject
{
public:
    explicit SignalRecorder(QuorixController *controller);
    std::vector<Received> received() const;
    // True once a signal `name` with exactly `bytes` has arrived.
    bool has(const QByteArray &name, const QByteArray &bytes) const;
    void clear();

private:
    template<typename... Args>
    void watch(QuorixController *controller, void (QuorixController::*signal)(Args...));
    void record(const QByteArray &name, const QByteArray &bytes);

    // A standard lock, whose ordering the thread sanitizer sees.
    mutable std::mutex m_lock;
    std::vector<Received> m_received;
};

using vyx::test::DebugCapture;

// Everything written to file descriptor 2 while the object lives.
class StderrCapture
{
public:
    StderrCapture();
    ~StderrCapture();
    std::string text() const;
    // How often `fragment` occurs.
    int count(const std::string &fragment) const;

private:
    std::string m_path;
    int m_saved;
};

QByteArray bytesOf(const std::vector<uint8_t> &data);

} // namespace quorixlinktest
