/*
 * Gives mail tests a device of their own and keeps their sends off the test thread.
 * enterMailNetwork() has to run first, as it moves the process into new namespaces; a MailWorld
 * then fills its settings and builds the sender on them. start() hands a send to a pool thread and
 * wait() turns the event loop until it has ended, the two being paired through the address of
 * kSendEnded. Scripts land under the temporary root, where recordedArguments() also finds what
 * they noted.
 */
#include "mailworld.h"

#include "happensbefore.h"
#include "namespaces.h"

#include <QFile>
#include <QTest>
#include <QtConcurrentRun>

#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

namespace vyx::test {

std::string enterMailNetwork()
{
    std::string error;
    if (!enterPrivateNetwork(&error, CLONE_NEWNS))
        return error;
    // mkstemp() replaces the six X in place, so this has to be a writable array.
    char hosts[] = "/tmp/vyx-mail-hosts.XXXXXX";
    const int fd = mkstemp(hosts);
    if (fd < 0)
        return "cannot write a hosts file";
    const std::string content = std::string("127.0.0.1 localhost\n127.0.0.1 ") + MailManager::kNtpPoolHost + "\n";
    const bool written = ::write(fd, content.data(), content.size()) == ssize_t(content.size());
    ::close(fd);
    if (!written || !bindHostsFile(hosts, &error))
        return written ? error : "cannot write a hosts file";
    // The bind holds the file; its name is not needed any more.
    unlink(hosts);
    return {};
}

MailLimits quickLimits(int scriptMs)
{
    MailLimits limits;
    limits.scriptMs = scriptMs;
    limits.abortMs = 5000;
    limits.timePolls = 25;
    limits.timePollIntervalMs = 20;
    return limits;
}

MailWorld::MailWorld(const MailLimits &limits)
{
    root.markMounted("/mnt/sdcard");
    qputenv("VYX_SETTINGS_PATH", QByteArray::fromStdString(root.path() + "/settings"));
    Settings::configureStore();
    settings.initialize();
    settings.setMailRecipient("werkstatt@example.org");
    settings.setMailFrom("geraet@example.org");
    settings.setMailHost("127.0.0.1");
    settings.setMailPort(587);
    systemControl.setDeviceId("4711");
    mail = std::make_unique<MailManager>(&settings, &systemControl, nullptr, limits);
}

MailWorld::~MailWorld()
{
    // The sender holds pointers to the settings and the system control, so it goes while they and
    // the variable still exist.
    mail.reset();
    qunsetenv("VYX_SETTINGS_PATH");
}

// The end of a send, for whoever waits for its future.
const char kSendEnded = 0;

QFuture<int> MailWorld::start(const std::function<int(MailManager &)> &send)
{
    // The pool thread gets a bare pointer, so this object must outlive the send.
    MailManager *sender = mail.get();
    return QtConcurrent::run(vyx::hb::handOff([sender, send] { return send(*sender); }, &kSendEnded));
}

int MailWorld::wait(QFuture<int> future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 60000))
        return -1;
    vyx::hb::acquire(&kSendEnded);
    return future.result();
}

int MailWorld::run(const std::function<int(MailManager &)> &send)
{
    return wait(start(send));
}

void MailWorld::script(const std::string &devicePath, const std::string &body) const
{
    root.write(devicePath, "#!/bin/sh\n" + body);
    QFile::setPermissions(QString::fromStdString(root.file(devicePath)),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void MailWorld::recordingScript(const std::string &devicePath, const std::string &then) const
{
    const std::string folder = root.mkdir("/args");
    // Called with "a b" and "c", the script writes "a b" to /args/1 and "c" to /args/2, with no
    // newline added.
    script(devicePath, "i=0\nfor a in \"$@\"; do i=$((i + 1)); printf '%s' \"$a\" > \"" + folder
                               + "/$i\"; done\n" + then);
}

QStringList MailWorld::recordedArguments() const
{
    QStringList arguments;
    for (int k = 1;; ++k) {
        QFile file(QString::fromStdString(root.file("/args/" + std::to_string(k))));
        // The first number without a file ends the list; an empty argument has an empty file and
        // keeps its place.
        if (!file.open(QIODevice::ReadOnly))
            return arguments;
        arguments << QString::fromUtf8(file.readAll());
    }
}

} // namespace vyx::test
