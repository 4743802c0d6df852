/*
 * Runs the GUI program once inside the test's process and turns the outcome into PASS and FAIL
 * lines. runProgram prepares the device and hands over to runChecksInProgram, which parks the
 * checks and the ending in file-level variables, since a Qt pre-routine takes no arguments.
 * startChecks reads them from there and leaves the result in g_checksResult for the report, made
 * after runVyx5Gui has returned.
 */
#include "programrun.h"

#include "vyx5main.h"

#include <QCoreApplication>
#include <QObject>

#include <cstdio>

namespace programtest {

namespace {

std::function<int()> g_checks;
Ending g_ending = Ending::Exit;
// Stays -1 when the program ends before the checks return, which fails the report.
int g_checksResult = -1;

// Runs in the application's constructor: before it, whenStarted has no
// application to start its timers in.
void startChecks()
{
    whenStarted([] {
        // Watched from the start: the page ends the program a second after
        // it shows, which a busy machine may spend inside the checks.
        if (g_ending != Ending::Exit)
            watchForShutdownPage();
        g_checksResult = g_checks();
        if (g_checksResult != 0) {
            QCoreApplication::exit(3);
            return;
        }
        switch (g_ending) {
        case Ending::Exit:
            QCoreApplication::exit(0);
            break;
        case Ending::ShutdownPage:
            contextObject("Vyx5Loader")->setProperty("source", "/qml/Views/SystemStateInfo/Vyx5Shutdown.qml");
            break;
        case Ending::Device:
            break;
        }
    });
}

} // namespace

int runChecksInProgram(int &argc, char **argv, Ending ending, std::function<int()> checks,
                       const QRegularExpression &toleratedWarnings)
{
    g_checks = std::move(checks);
    g_ending = ending;
    keepRasteriserLoaded();
    qAddPreRoutine(startChecks);
    recordMessages();
    const int exitCode = runVyx5Gui(argc, argv);
    qInstallMessageHandler(nullptr);

    QStringList unexpected = warnings();
    if (!toleratedWarnings.pattern().isEmpty()) {
        // Anchored to match whole lines: the pattern "abc" tolerates "abc" but not "abc d".
        const QRegularExpression whole(QRegularExpression::anchoredPattern(toleratedWarnings.pattern()));
        unexpected.erase(std::remove_if(unexpected.begin(), unexpected.end(),
                                        [&](const QString &line) { return whole.match(line).hasMatch(); }),
                         unexpected.end());
    }
    for (const QString &line : unexpected)
        std::fprintf(stderr, "unexpected warning: %s\n", qPrintable(line));
    // Ending::Exit never starts the watch, so this outcome then passes by itself.
    const bool throughShutdownPage = ending == Ending::Exit || shutdownPageShown();
    return report({
        {g_checksResult == 0, "the checks inside the running program pass"},
        {throughShutdownPage, "the program ends through the shut-down page"},
        {exitCode == 0, "the program ends normally"},
        {unexpected.isEmpty(), "no warning from QML or Qt"},
    });
}

int runProgram(int &argc, char **argv, const ProgramRun &run, std::function<int()> checks)
{
    ProgramRoot program;
    // prepare runs only in a root that is ready; either failure returns 2 with no report printed.
    if (!program.ready() || (run.prepare && !run.prepare(program)))
        return 2;
    if (!run.devsim) {
        // An inherited value could still lead the program to a broker.
        qunsetenv("QUORIX_SOCKET");
        return runChecksInProgram(argc, argv, run.ending, std::move(checks), run.toleratedWarnings);
    }
    // Declared after the root, so both processes are stopped before the root goes, and only once
    // the program has ended.
    DeviceProcesses device(program, *run.devsim);
    return runChecksInProgram(argc, argv, run.ending, std::move(checks), run.toleratedWarnings);
}

} // namespace programtest
