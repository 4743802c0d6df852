#pragma once
// The main function of a test that runs the whole GUI program: it prepares
// the device, starts the program, runs a QtTest object inside it once the
// program has started, lets the program end and reports each outcome.

#include "programtest.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <functional>
#include <optional>

namespace programtest {

// How the program ends once the checks have run. Failed checks end it at
// once, whatever the ending.
enum class Ending {
    Exit,         // the test ends it
    ShutdownPage, // the test opens the shut-down page, which ends it
    Device,       // the device ends it (switched off, restarted): the shut-down page shows
};

struct ProgramRun
{
    Ending ending = Ending::Exit;
    // The simulator's arguments; without them neither broker nor simulator
    // runs and the program has no broker.
    std::optional<QStringList> devsim;
    // Before the program starts, in the prepared root; false fails the test.
    std::function<bool(ProgramRoot &)> prepare;
    // Warnings the program may write (a whole line each).
    QRegularExpression toleratedWarnings;
};

// Runs the program once in the current, prepared device: `checks` runs
// inside it after start-up and returns QTest's result. Returns the report's
// exit code.
int runChecksInProgram(int &argc, char **argv, Ending ending, std::function<int()> checks,
                       const QRegularExpression &toleratedWarnings = {});

// Runs the program in a new device root as `run` describes it.
int runProgram(int &argc, char **argv, const ProgramRun &run, std::function<int()> checks);

// The test binary's arguments that the program leaves are QtTest's: test
// functions to run alone, output options.
template<typename Checks>
int runProgram(int &argc, char **argv, const ProgramRun &run = {})
{
    return runProgram(argc, argv, run, [&argc, argv] {
        Checks checks;
        return QTest::qExec(&checks, argc, argv);
    });
}

} // namespace programtest
