#include "programtest.h"

#include "logcapture.h"
#include "mailsink.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

namespace programtest {

namespace {

QMutex lock;
QStringList warningLines;
QStringList debugLines;
// QTest's handler; set just after ours is installed, and the broker thread
// may log in between.
std::atomic<QtMessageHandler> testHandler{nullptr};

// Keeps a message; true when it is a warning.
bool keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The keyboard's word prediction finds no spelling dictionary on a machine
    // without one: a fact of the machine, not a fault of the program.
    if (qstrcmp(context.category, "qt.virtualkeyboard.hunspell") == 0)
        return false;
    // Qt's list view, when its model is reset while it still builds a row
    // ahead of the visible ones, asks to cancel that row by its old number;
    // Qt warns and lets it finish. Timing decides whether it happens.
    if (text.startsWith(QLatin1String("DelegateModel::cancel: index out range ")))
        return false;
    QMutexLocker locker(&lock);
    if (type == QtDebugMsg || type == QtInfoMsg) {
        debugLines << text;
        return false;
    }
    warningLines << text;
    return true;
}

void recordAndEcho(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (keepMessage(type, context, text))
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

void recordAndShow(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    keepMessage(type, context, text);
    if (const QtMessageHandler show = testHandler.load())
        show(type, context, text);
}

} // namespace

ProgramRoot::ProgramRoot(const QByteArray &settings)
{
    m_root.markMounted("/mnt/sdcard");
    const QString work = QString::fromStdString(m_root.mkdir("/work"));
    qputenv("VYX_SETTINGS_PATH", QByteArray::fromStdString(m_root.mkdir("/mnt/sdcard/.vyx5")));
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_root.mkdir("/run/user")));
    QFile::setPermissions(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(work + "/i18n");
    const QString built = qEnvironmentVariable("VYX_BINARY_DIR");
    for (const char *name : {"vyx5_en_GB.qm", "vyx5_de_DE.qm"})
        QFile::copy(built + "/i18n/" + name, work + "/i18n/" + name);
    QFile::copy(built + "/qxd_mdb.sqlite", work + "/qxd_mdb.sqlite");
    if (!settings.isEmpty())
        m_root.write("/mnt/sdcard/.vyx5/Varnel Ostrig Solutions GmbH/VYX-V.ini", settings.toStdString());
    m_ready = chdir(work.toLocal8Bit().constData()) == 0;
}

QString settingsFile()
{
    return qEnvironmentVariable("VYX_SETTINGS_PATH") + "/Varnel Ostrig Solutions GmbH/VYX-V.ini";
}

namespace {

// Waits up to 5 s for a socket file to appear.
void waitForFile(const QString &path)
{
    for (int i = 0; i < 500 && !QFile::exists(path); ++i)
        QThread::msleep(10);
}

QString devsimProgram()
{
    return qEnvironmentVariable("DEVSIM_PROGRAM");
}

} // namespace

DeviceProcesses::DeviceProcesses(const ProgramRoot &program, const QStringList &devsimArguments)
{
    const std::string run = program.root().mkdir("/run");
    qputenv("QUORIX_SOCKET", QByteArray::fromStdString(run + "/quorix.sock"));
    qputenv("VYX_DEVSIM_SOCKET", QByteArray::fromStdString(run + "/devsim.sock"));
    m_broker.setProcessChannelMode(QProcess::ForwardedChannels);
    m_broker.start(qEnvironmentVariable("BROKER_PROGRAM"), QStringList());
    waitForFile(qEnvironmentVariable("QUORIX_SOCKET"));
    m_devsim.setProcessChannelMode(QProcess::ForwardedChannels);
    m_devsim.start(devsimProgram(), devsimArguments + QStringList{"--event-log", eventLogFile()});
    waitForFile(qEnvironmentVariable("VYX_DEVSIM_SOCKET"));
}

DeviceProcesses::~DeviceProcesses()
{
    ctl({"quit"});
    m_devsim.waitForFinished(5000);
    m_broker.terminate();
    m_broker.waitForFinished(5000);
}

bool ctl(const QStringList &words)
{
    return QProcess::execute(devsimProgram(), QStringList{"ctl"} + words) == 0;
}

QStringList deviceFolderEntries(const QString &devicePath)
{
    return QDir(qEnvironmentVariable("VYX_ROOT") + devicePath)
        .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString eventLogFile()
{
    return qEnvironmentVariable("VYX_ROOT") + "/devsim-events.log";
}

QStringList receivedMessages()
{
    QFile file(eventLogFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList messages;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int at = line.indexOf(" in ");
        if (at >= 0)
            messages << QString::fromLatin1(line.mid(at + 1));
    }
    return messages;
}

namespace {
bool shutdownPage = false;
}

void watchForShutdownPage()
{
    auto *watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, [] {
        if (contextObject("Vyx5Loader")->property("source").toString() == "/qml/Views/SystemStateInfo/Vyx5Shutdown.qml")
            shutdownPage = true;
    });
    watch->start(10);
}

bool shutdownPageShown()
{
    return shutdownPage;
}

void recordMessages()
{
    qInstallMessageHandler(recordAndEcho);
}

void recordMessagesDuringChecks()
{
    testHandler = qInstallMessageHandler(recordAndShow);
}

QStringList warnings()
{
    QMutexLocker locker(&lock);
    return warningLines;
}

bool debugLogged(const QString &line)
{
    QMutexLocker locker(&lock);
    return debugLines.contains(line);
}

QQuickWindow *mainWindow()
{
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window))
            return quick;
    }
    return nullptr;
}

void screenshot(const QString &name)
{
    const QString folder = qEnvironmentVariable("VYX_SCREENSHOT_DIR");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    mainWindow()->grabWindow().save(QDir(folder).filePath(program + '-' + name + ".png"));
}

QQmlEngine *engine()
{
    return qmlEngine(mainWindow());
}

QObject *contextObject(const char *name)
{
    return engine()->rootContext()->contextProperty(QString::fromLatin1(name)).value<QObject *>();
}

bool useWorkshopWlan()
{
    QObject *settings = contextObject("Settings");
    settings->setProperty("wlanSSID", vyx::test::WORKSHOP_WLAN_SSID);
    settings->setProperty("wlanEnc", "WPA2");
    settings->setProperty("wlanPasswd", vyx::test::WORKSHOP_WLAN_PASSPHRASE);
    settings->setProperty("useDHCP", 1);
    return QMetaObject::invokeMethod(settings, "saveNetworkSettings");
}

// True unless `object` belongs to a page that the loader has just replaced
// and that lingers, out of the scene, until it is deleted.
static bool inScene(QObject *object)
{
    for (QObject *at = object; at; at = at->parent()) {
        if (auto *item = qobject_cast<QQuickItem *>(at))
            return item->window() == mainWindow();
    }
    return true;
}

QObject *findObject(const QString &name)
{
    // The window is the QML root: pages and popups are its QML descendants.
    QQuickWindow *window = mainWindow();
    const auto found = window ? window->findChildren<QObject *>(name) : QList<QObject *>();
    for (QObject *object : found) {
        if (inScene(object))
            return object;
    }
    return nullptr;
}

QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The visible item named `name` below the object named `scope` (the whole
// window when empty), or null. A page the loader has just replaced lingers,
// out of the scene, until it is deleted: only an item of the window counts.
static QQuickItem *visibleItem(const QString &name, const QString &scope)
{
    QObject *within = scope.isEmpty() ? mainWindow() : findObject(scope);
    if (!within)
        return nullptr;
    const auto shown = [](QQuickItem *item) { return item->isVisible() && item->window() == mainWindow(); };
    const auto children = within->findChildren<QQuickItem *>(name);
    for (QQuickItem *item : children) {
        if (shown(item))
            return item;
    }
    // List delegates and popup entries are items of the scene, not children.
    auto *withinItem = scope.isEmpty() ? mainWindow()->contentItem() : qobject_cast<QQuickItem *>(within);
    QQuickItem *item = withinItem ? findItem(withinItem, name) : nullptr;
    return item && shown(item) ? item : nullptr;
}

bool keyboardSettled()
{
    const QQuickItem *keyboard = item("keyboard");
    if (!keyboard)
        return true;
    const qreal bottom = mainWindow()->height();
    return QGuiApplication::inputMethod()->isVisible() ? qFuzzyCompare(keyboard->y() + keyboard->height(), bottom)
                                                       : qFuzzyCompare(keyboard->y(), bottom);
}

bool hideKeyboard()
{
    QGuiApplication::inputMethod()->hide();
    return QTest::qWaitFor([] { return !QGuiApplication::inputMethod()->isVisible() && keyboardSettled(); },
                           kStateWaitMs);
}

// The frames drawn so far. frameSwapped comes from the render thread and is
// counted here through the event loop, by one connection for the whole run:
// one made and dropped around each wait raced with the render thread's
// emits and could leave its call behind.
static int framesDrawn()
{
    static int frames = 0;
    static QObject *receiver = nullptr;
    if (!receiver) {
        receiver = new QObject(qApp);
        QObject::connect(mainWindow(), &QQuickWindow::frameSwapped, receiver, [] { ++frames; },
                         Qt::QueuedConnection);
    }
    return frames;
}

bool tap(const QString &name, const QString &scope)
{
    // A list that resets while the frame is awaited deletes its delegates:
    // the item is then looked up again.
    QPointer<QQuickItem> item;
    if (!QTest::qWaitFor([&] { return (item = visibleItem(name, scope)) != nullptr && keyboardSettled(); },
                         kStateWaitMs))
        return false;
    // Layout runs before a frame is drawn: after the next frame the item
    // is where it shows.
    const int before = framesDrawn();
    mainWindow()->update();
    (void)QTest::qWaitFor([before] { return framesDrawn() > before; }, 1000);
    if (!item && !(item = visibleItem(name, scope)))
        return false;
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(mainWindow(), Qt::LeftButton, Qt::NoModifier, middle.toPoint());
    return true;
}

void type(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(mainWindow(), c.toLatin1());
}

QString page()
{
    return contextObject("Vyx5Loader")->property("source").toString();
}

void open(const QString &page)
{
    contextObject("Vyx5Loader")->setProperty("source", page);
}

QQuickItem *item(const QString &name)
{
    return findItem(mainWindow()->contentItem(), name);
}

QVariant itemProperty(const QString &name, const char *property)
{
    QQuickItem *found = item(name);
    return found ? QQmlProperty::read(found, QString::fromLatin1(property)) : QVariant();
}

QString text(const QString &name)
{
    return itemProperty(name, "text").toString();
}

bool isShown(const QString &name)
{
    return itemProperty(name, "visible").toBool();
}

QStringList cutTableTitles(const QString &table)
{
    QStringList cut;
    QQuickItem *tableItem = item(table);
    for (int i = 0; tableItem; ++i) {
        QQuickItem *title = findItem(tableItem, QStringLiteral("tableTitle%1").arg(i));
        if (!title)
            break;
        if (title->property("truncated").toBool())
            cut << title->property("text").toString();
    }
    return cut;
}

QList<int> currentTableRows(const QString &table)
{
    QList<int> current;
    QQuickItem *tableItem = item(table);
    const int rows = tableItem ? tableItem->property("count").toInt() : 0;
    for (int row = 0; row < rows; ++row) {
        QQuickItem *rowItem = findItem(tableItem, QStringLiteral("tableRow%1").arg(row));
        if (rowItem && rowItem->property("color").value<QColor>() == QColor(QStringLiteral("#EBF4D4")))
            current << row;
    }
    return current;
}

bool isOpen(const QString &name)
{
    QObject *object = findObject(name);
    return object && object->property("visible").toBool();
}

int simulatorLogCount(const QString &words)
{
    QFile file(eventLogFile());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QString log = QString::fromLatin1(file.readAll());
    const QString needle = " " + words;
    int count = 0;
    for (int at = log.indexOf(needle); at >= 0; at = log.indexOf(needle, at + 1)) {
        const int end = at + needle.size();
        if (end == log.size() || log.at(end) == ' ' || log.at(end) == '\n')
            ++count;
    }
    return count;
}

bool simulatorLogged(const QString &words)
{
    return simulatorLogCount(words) > 0;
}

void keepRasteriserLoaded()
{
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
}

void whenStarted(std::function<void()> checks)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, checks] {
        if (!vyx::test::LogCapture::contains("Vyx5Gui::initDone end!"))
            return;
        poll->deleteLater();
        checks();
    });
    poll->start(20);
    QTimer::singleShot(kProgramLimitMs, qApp, [] {
        std::fprintf(stderr, "the program ran for %d s: ended as hanging\n", kProgramLimitMs / 1000);
        QCoreApplication::exit(7);
    });
}

int report(const std::vector<std::pair<bool, const char *>> &outcomes)
{
    int failures = 0;
    for (const auto &[ok, what] : outcomes) {
        std::fprintf(stderr, "%s: %s\n", ok ? "PASS" : "FAIL", what);
        failures += ok ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace programtest
