#pragma once
// The program's control channel: a Unix stream socket taking one command per
// line and answering each with the simulator's reply. A line above
// DevSim::MAX_LINE bytes is answered "ERR" and skipped up to its end.

#include <QSocketNotifier>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace devsim {

class ControlSocket
{
public:
    using Handler = std::function<QString(const QString &line)>;

    explicit ControlSocket(Handler handler);
    ~ControlSocket();

    // Binds `path`: a stale socket file is replaced; a live simulator there,
    // or a path too long for a Unix socket, is refused with error() set.
    bool listen(const std::string &path);
    const QString &error() const { return m_error; }

    // Connects to the simulator at `path`, sends `line` and writes the reply
    // to standard output. 0 OK, 1 ERR, 2 no simulator.
    static int request(const std::string &path, const std::string &line);

private:
    struct Client;

    void accept();
    void readable(int fd);

    Handler m_handler;
    std::string m_path;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::map<int, std::unique_ptr<Client>> m_clients;
    QString m_error;
};

} // namespace devsim
