#pragma once
// Shared by the tests that run the whole GUI program in their own process
// under a display: a device root prepared as the desktop run prepares it,
// the Qt messages the program writes (warnings fail a test), and the ways to
// find and touch what the program shows.

#include "serverprocess.h"
#include "temproot.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace programtest {

// A device root with the SD card mounted, the settings folder, a working
// directory holding the model database and the translations (the current
// directory from now on) and a private runtime folder. `settings` becomes
// the settings file's content when not empty.
class ProgramRoot
{
public:
    explicit ProgramRoot(const QByteArray &settings = {});
    const vyx::test::TempRoot &root() const { return m_root; }
    bool ready() const { return m_ready; }

private:
    vyx::test::TempRoot m_root;
    bool m_ready = false;
};

// The program's settings file below VYX_SETTINGS_PATH.
QString settingsFile();
// Everything in the device folder `devicePath` below VYX_ROOT, sorted, hidden
// files (a leftover temporary file) and pipes included.
QStringList deviceFolderEntries(const QString &devicePath);

// The broker (BROKER_PROGRAM) and the device simulator (DEVSIM_PROGRAM) as
// processes, started in this order, their sockets in the root's "/run", the
// simulator with `devsimArguments` and its event log. The simulator is told
// to quit and the broker ended when this goes.
class DeviceProcesses
{
public:
    DeviceProcesses(const ProgramRoot &program, const QStringList &devsimArguments);
    ~DeviceProcesses();

private:
    vyx::test::ServerProcess m_broker;
    vyx::test::ServerProcess m_devsim;
};

// `vyx-devsim ctl WORDS`; true when the simulator answered OK.
bool ctl(const QStringList &words);
// The simulator's event log below VYX_ROOT.
QString eventLogFile();
// The messages it received, from "in " on (sequence and time dropped).
QStringList receivedMessages();

// Records the Qt messages from now on: debug lines to look up, warnings to
// fail on (echoed to standard error). Any thread.
void recordMessages();
// While QTest runs checks, it shows the messages and they still count.
void recordMessagesDuringChecks();
QStringList warnings();
bool debugLogged(const QString &line);

QQuickWindow *mainWindow();
// Saves the window as "<test program>-<name>.png" in the folder that
// VYX_SCREENSHOT_DIR names (made when missing), to look at what a test saw;
// nothing when it is unset or empty.
void screenshot(const QString &name);
QQmlEngine *engine();
// A context property of the root context.
QObject *contextObject(const char *name);
// The device's network settings set to the workshop WLAN that
// vyx::test::provideWorkshopWlan offers (DHCP), and saved.
bool useWorkshopWlan();
// The QML object named `name` anywhere below the window's root objects,
// loaded pages and dialogs included; null when there is none.
QObject *findObject(const QString &name);
// The visual item named `name` below `item` (loaders included).
QQuickItem *findItem(QQuickItem *item, const QString &name);
// Taps once the middle of the visible item named `name`, below the object
// named `scope` when given (a dialog's own button), waiting up to 5 s for it
// to show; false when it does not. Waits for the keyboard's slide and pending
// layout first, so the tap lands where the item shows. Use it in QVERIFY,
// never in QTRY_*, which evaluates its condition several times (each call
// taps).
bool tap(const QString &name, const QString &scope = {});
// Types `text` into the window, key by key.
void type(const QString &text);
// Whether the on-screen keyboard is up or down, not sliding.
bool keyboardSettled();
// Puts the on-screen keyboard away (its own key) and waits until it is down.
bool hideKeyboard();

// The page the loader shows, and opening another one.
QString page();
void open(const QString &page);
// The visual item named `name` in the window's scene (pages, list rows and
// popups included); null when none.
QQuickItem *item(const QString &name);
// A property of the visual item named `name` in the window's scene (list
// delegates are items of the scene, not children); invalid when none.
QVariant itemProperty(const QString &name, const char *property);
QString text(const QString &name);
bool isShown(const QString &name);
// The column titles of the table named `table` that do not show whole (cut
// with an ellipsis), each as its whole text; empty when all fit.
QStringList cutTableTitles(const QString &table);
// The rows of the table named `table` drawn in the light green of its
// current row.
QList<int> currentTableRows(const QString &table);
// Whether the object named `name` (a dialog, say) exists and is visible.
bool isOpen(const QString &name);
// How many lines of the simulator's event log hold `words` after their
// sequence number and time, as whole words ("in 33/3 0").
int simulatorLogCount(const QString &words);
// Whether one line does.
bool simulatorLogged(const QString &words);

// Before the program starts: Mesa unloads its software rasteriser at exit,
// leaving LeakSanitizer with leaks it cannot name: keep it loaded.
void keepRasteriserLoaded();
// From now on notes whether the shut-down page has shown, for a program
// that the device ends (switched off, restarted).
void watchForShutdownPage();
bool shutdownPageShown();

// How long a run of the program may take from its start to its end before
// it is ended as hanging. A guard against a hang only, never a bound on
// speed: CI's machine took up to four times as long as two idle cores, and
// the longest run on two busy cores took 183 s. Just below the program
// tests' CTest time-out (tests/app/CMakeLists.txt): a hang is reported as one.
constexpr int kProgramLimitMs = 540000;

// How long the helpers below wait for the screen to reach a state (an item
// shown, the keyboard settled): a guard against a state that never comes.
// QtTest's 5 s passed beside busy loops while the keyboard was still moving.
constexpr int kStateWaitMs = 60000;

// Runs `checks` once the program has reached initDone. A program that does
// not end within kProgramLimitMs leaves with exit code 7: a failure.
void whenStarted(std::function<void()> checks);
// Prints each outcome as PASS or FAIL; 0 when all passed, else 1.
int report(const std::vector<std::pair<bool, const char *>> &outcomes);

} // namespace programtest
