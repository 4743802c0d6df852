#pragma once
// What the mail tests share: the private network the whole binary runs in
// (loopback only, the NTP pool name mapped to 127.0.0.1), and a device with
// settings, system control and a mail sender whose sends run on pool threads
// while the test's event loop serves the look-up and the NTP replies.

#include "mailmanager.h"
#include "settings.h"
#include "systemcontrol.h"
#include "temproot.h"

#include <QFuture>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace vyx::test {

// Entered by a static initialiser of the test, before any thread starts;
// empty when it worked.
std::string enterMailNetwork();

// Short waits for the NTP answer (0.5 s), scripts as given.
MailLimits quickLimits(int scriptMs = 20000);

class MailWorld
{
public:
    explicit MailWorld(const MailLimits &limits = quickLimits());
    ~MailWorld();

    // Runs `send` on a pool thread; waits for its result with the event loop
    // running. -1 when it did not end within a minute.
    int run(const std::function<int(MailManager &)> &send);
    QFuture<int> start(const std::function<int(MailManager &)> &send);
    static int wait(QFuture<int> future);

    // A device script at `devicePath` with `body` after "#!/bin/sh".
    void script(const std::string &devicePath, const std::string &body) const;
    // A script that notes each argument in a file "/args/<n>" and then runs
    // `then`.
    void recordingScript(const std::string &devicePath, const std::string &then = "") const;
    QStringList recordedArguments() const;

    TempRoot root;
    Settings settings;
    SystemControl systemControl;
    std::unique_ptr<MailManager> mail;
};

} // namespace vyx::test
