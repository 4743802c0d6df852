#pragma once
// The network manager vyx-netman as a child of a test: its state file,
// results folder and control socket in a private folder. Start it inside a
// private network namespace (namespaces.h): it binds the fixed port and
// answers broadcasts. A restart is kill() and start() on the same state.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

class NetmanProcess
{
public:
    NetmanProcess();
    ~NetmanProcess();
    NetmanProcess(const NetmanProcess &) = delete;
    NetmanProcess &operator=(const NetmanProcess &) = delete;

    // Starts the manager and waits until its control socket answers.
    bool start();
    // Ends it at once, as a crash would (the state file stays).
    void kill();
    // Stops it answering anything (its connections stay open) resp. lets it
    // go on; no ctl() in between.
    void silence(bool on);

    // Runs one control command: the reply's lines before the final "OK";
    // `ok` is false for "ERR ..." or when no manager answers.
    QStringList ctl(const QString &words, bool *ok = nullptr) const;
    // The telegrams in and out from event number `from` on.
    QList<QJsonObject> events(int from = 0) const;
    // The events of kind `kind` going `dir` ("in" from clients, "out").
    QList<QJsonObject> events(const QString &dir, const QString &kind, int from = 0) const;
    // The received files.
    QList<QJsonObject> files() const;

    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_socket;
    pid_t m_pid = -1;
};
