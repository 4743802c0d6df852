/*
 * Runs the network manager as a child process and talks to it over a Unix socket, with a new
 * connection for each command. start() spawns the child and repeats a command until the reply ends
 * in OK; events() and files() send theirs through ctl() and parse the reply lines as JSON. m_pid
 * carries the life cycle: above zero while a child is held, -1 otherwise. State file, results and
 * socket lie in m_dir, so a kill() followed by start() finds the same paths.
 */
#include "netmanprocess.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int kStartWaitMs = 15000;

QString program()
{
    return qEnvironmentVariable("VYX_SOURCE_DIR") + "/platform/netman/vyx-netman";
}

// Sends one line to the control socket and reads the reply until it closes.
bool exchange(const QString &socketPath, const QByteArray &line, QByteArray *reply)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A manager left stopped fails the command instead of hanging the test.
    const timeval limit{30, 0};
    // The limits hold for a single read or write, not for the whole exchange.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = socketPath.toLocal8Bit();
    // The address starts zeroed, so copying at most one byte less than the field keeps a
    // terminating zero.
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    // A signal to the test process (a child's end) must not cut a command.
    int result = 0;
    do
        result = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    while (result != 0 && errno == EINTR);
    bool ok = result == 0;
    // A write may take only part of the line; the loop goes on from `sent`, and an interrupted
    // write leaves it unchanged.
    for (qsizetype sent = 0; ok && sent < line.size();) {
        const ssize_t n = write(fd, line.constData() + sent, size_t(line.size() - sent));
        ok = n > 0 || (n < 0 && errno == EINTR);
        sent += n > 0 ? n : 0;
    }
    char buffer[65536];
    // Starting at 1 lets the loop begin; a read of 0 means the manager has closed the connection,
    // which is the regular end. A timeout gives -1 with another errno than EINTR and fails the
    // command.
    for (ssize_t n = 1; ok && n != 0;) {
        n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            reply->append(buffer, int(n));
        ok = n >= 0 || errno == EINTR;
    }
    close(fd);
    return ok;
}

} // namespace

// m_socket is built from m_dir, which therefore has to stay declared before it in the class.
NetmanProcess::NetmanProcess()
    : m_socket(m_dir.path() + "/netman.sock")
{
}

NetmanProcess::~NetmanProcess()
{
    // The child ends before the members are destroyed, so it is gone when m_dir removes the
    // folder.
    kill();
}

// Expects that no child is held, as m_pid is overwritten. When the wait runs out the child stays
// held, and kill() or the destructor still ends it.
bool NetmanProcess::start()
{
    const QByteArray exe = program().toLocal8Bit();
    const QByteArray state = (m_dir.path() + "/state.json").toLocal8Bit();
    const QByteArray results = (m_dir.path() + "/results").toLocal8Bit();
    const QByteArray control = m_socket.toLocal8Bit();
    // Spawned rather than forked: a fork copies the whole (sanitized) test
    // process and holds its allocator meanwhile, which would stall the
    // thread whose latency a test measures.
    const char *const argv[] = {"python3",         exe.constData(),     "serve",     "--state",
                                state.constData(), "--results",         results.constData(),
                                "--control",       control.constData(), nullptr};
    // Its output goes to a file of its folder: a manager outliving an aborted
    // test must not hold the test runner's output pipe open.
    const QByteArray log = (m_dir.path() + "/netman.log").toLocal8Bit();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // The actions run in the order they were added: stdout is the log file by now, so stderr
    // follows it there.
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, "/usr/bin/python3", &files, nullptr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return false;
    m_pid = pid;
    // Only the pauses are counted: 15000 ms in steps of 50 ms make up to 300 tries, and the time
    // the commands take comes on top.
    for (int waited = 0; waited < kStartWaitMs; waited += 50) {
        bool ok = false;
        // The high event number keeps the reply down to the final OK.
        ctl(QStringLiteral("events 1000000"), &ok);
        if (ok)
            return true;
        QThread::msleep(50);
    }
    return false;
}

void NetmanProcess::kill()
{
    // A pid of 0 or -1 would send the signal to the whole process group or to every process within
    // reach.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    // SIGKILL also ends a child that silence(true) has stopped, so this wait returns; it reaps the
    // child, after which the number may belong to another process.
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

void NetmanProcess::silence(bool on)
{
    if (m_pid > 0)
        ::kill(m_pid, on ? SIGSTOP : SIGCONT);
}

// A reply of "a", "b", "OK" gives the lines a and b; "ERR x" stays in the list as it came, with
// `ok` false.
QStringList NetmanProcess::ctl(const QString &words, bool *ok) const
{
    QByteArray reply;
    const bool answered = exchange(m_socket, words.toUtf8() + '\n', &reply);
    QStringList lines = QString::fromUtf8(reply).split('\n', Qt::SkipEmptyParts);
    const bool good = answered && !lines.isEmpty() && lines.last() == QLatin1String("OK");
    if (ok)
        *ok = good;
    if (good)
        lines.removeLast();
    return lines;
}

QList<QJsonObject> NetmanProcess::events(int from) const
{
    QList<QJsonObject> list;
    for (const QString &line : ctl(QStringLiteral("events %1").arg(from)))
        list.append(QJsonDocument::fromJson(line.toUtf8()).object());
    return list;
}

QList<QJsonObject> NetmanProcess::events(const QString &dir, const QString &kind, int from) const
{
    QList<QJsonObject> list;
    for (const QJsonObject &event : events(from)) {
        if (event.value("dir").toString() == dir && event.value("kind").toString() == kind)
            list.append(event);
    }
    return list;
}

QList<QJsonObject> NetmanProcess::files() const
{
    QList<QJsonObject> list;
    for (const QString &line : ctl(QStringLiteral("files")))
        list.append(QJsonDocument::fromJson(line.toUtf8()).object());
    return list;
}
