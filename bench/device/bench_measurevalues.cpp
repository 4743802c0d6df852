// The live values of a measurement: broker, the simulator's image processing
// streaming results every 5 ms with a pitch that changes from one to the
// next, the GUI's broker link on its own thread as the program wires it, the
// measurement controller past stability in a quick test, judging each result
// against the development tolerance windows, and the values element
// ("Vyx5MeasureValues.qml") with its verdicts in a window under the threaded
// render loop, fed as the measurement panel feeds it. Figures for 10,000
// results: the time from the result's arrival on the broker thread (stamped
// by a direct connection) to the change of the shown pitch text, median and
// 99th percentile, and the GUI thread's CPU time per result, with the frames
// rendered meanwhile (no vertical sync under Xvfb: about 100 a second, 60 on
// the device).
//
// Reference in the same run: the same stream of results delivered to a bare
// receiver on the GUI thread (no controller, no window), 2,000 results before
// the measured ones. The ratios to it state what the controller, the element
// and its rendering add to the delivery of a result, which holds from machine
// to machine where absolute figures do not. Targets: median latency at most
// 20 times the bare delivery's, GUI-thread CPU per result at most 2.5 times
// (the earlier 1 ms and 100 µs over a bare delivery of about 0.05 ms and
// 40 µs on the development machine). The 99th
// percentile is given in milliseconds only: the bare delivery's own ranges
// over a factor of ten from run to run on a loaded machine. A second
// benchmark gives the element's own part of that CPU time, as a ratio to
// writing one formatted value into one text of a window (target at most 10:
// the element writes five texts and marks two verdicts).
//
// Needs a display with OpenGL: scripts/bench runs it under xvfb-run.

#include "devsimthread.h"
#include "livebench.h"
#include "measurement.h"
#include "measurementcontroller.h"
#include "quorixcontroller.h"
#include "quorixwiring.h"
#include "settings.h"
#include "tolerancechecker.h"
#include "vyx5sessionconfig.h"

#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int kResults = 10000;
constexpr int kReferenceResults = 2000;
using Clock = std::chrono::steady_clock;

using livebench::BrokerThread;
using livebench::runUntil;
using livebench::threadSeconds;

// Calls `hit` on each change of the property it is connected to.
class TextWatch : public QObject
{
    Q_OBJECT

public:
    explicit TextWatch(std::function<void()> hit) : m_hit(std::move(hit)) {}

public slots:
    void changed() { m_hit(); }

private:
    std::function<void()> m_hit;
};

// The visual item named `name` below `item` (repeated delegates included).
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The values element alone in a window, as the measurement panel shows it.
class ValuesWindow
{
public:
    ValuesWindow()
    {
        m_view.rootContext()->setContextProperty("Settings", &m_settings);
        m_view.setSource(QUrl("qrc:/qml/Elements/Measurement/Vyx5MeasureValues.qml"));
        m_view.rootObject()->setWidth(380);
        m_view.resize(380, 300);
        m_view.show();
        QObject::connect(&m_view, &QQuickWindow::frameSwapped, &m_view, [this] { ++m_frames; },
                         Qt::DirectConnection);
    }

    // The verdicts, as the panel binds them to the controller's.
    void judge(int vertical, int horizontal)
    {
        m_view.rootObject()->setProperty("verticalVerdict", vertical);
        m_view.rootObject()->setProperty("horizontalVerdict", horizontal);
    }

    // One result, handed over as the panel hands measureResultReceived on.
    void update(int direction, float p, float pa, float pm, float y, float ya, float ym, float b)
    {
        QMetaObject::invokeMethod(m_view.rootObject(), "update", Q_ARG(QVariant, direction), Q_ARG(QVariant, p),
                                  Q_ARG(QVariant, pa), Q_ARG(QVariant, pm), Q_ARG(QVariant, y), Q_ARG(QVariant, ya),
                                  Q_ARG(QVariant, ym), Q_ARG(QVariant, b));
    }

    QQuickItem *root() const { return m_view.rootObject(); }
    // Frames the render thread has swapped so far.
    int frames() const { return m_frames.load(); }

private:
    Settings m_settings;
    QQuickView m_view;
    std::atomic<int> m_frames{0};
};

// One text of the element's value font in a window, written with one
// formatted value: the reference for the element's own update.
class OneTextWindow
{
public:
    OneTextWindow()
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick 2.15\n"
                          "Text { function set(value) { text = value.toFixed(2) + \" %\" }\n"
                          "       textFormat: Text.PlainText; font.family: \"Droid Sans\"; font.preferShaping: false\n"
                          "       font.pointSize: 15; font.bold: true }",
                          QUrl());
        m_text = qobject_cast<QQuickItem *>(component.create());
        m_text->setParentItem(m_window.contentItem());
        m_window.resize(380, 300);
        m_window.show();
    }
    ~OneTextWindow() { delete m_text; }

    void set(float value)
    {
        QMetaObject::invokeMethod(m_text, "set", Q_ARG(QVariant, value));
    }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    QQuickItem *m_text = nullptr;
};

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[size_t(share * double(values.size() - 1))];
}

// The development tolerance windows below `root`, found there through
// VYX_ROOT (set until the checker has read them) as the program finds the
// device's.
bool provideToleranceParams(const QString &root)
{
    const QString folder = root + "/vyx/imageprocessing";
    return QDir().mkpath(folder)
        && QFile::copy(RUNDATA_DIR "/vyx/imageprocessing/params.xml", folder + "/params.xml")
        && qputenv("VYX_ROOT", root.toLocal8Bit());
}

void BM_LiveMeasureValues(benchmark::State &state)
{
    QTemporaryDir dir;
    if (!provideToleranceParams(dir.path())) {
        state.SkipWithError("no tolerance parameters");
        return;
    }
    const QString socket = dir.path() + "/quorix.sock";
    BrokerThread broker(socket.toStdString());
    devsim::DevSimOptions options;
    options.roles = QStringList{"ip"};
    options.brokerSocket = socket;
    devsim::DevSimThread simulator(options);
    // Noise of half a percent: the shown pitch changes with nearly every result.
    if (!simulator.started()
        || !simulator.sim().command("measure period=5 settle=0 noise=0.5 pitch=-1 yaw=0").startsWith("OK")) {
        state.SkipWithError("simulator not started");
        return;
    }

    Vyx5SessionConfig session;
    session.setSessionType(Vyx5SessionConfig::QuickSession);
    session.setNorm(0);
    session.setVehicleType(1);
    session.setRake(1.0);
    session.setDrivingDirection(1);
    const ToleranceChecker checker;
    qunsetenv("VYX_ROOT");
    MeasurementController control(nullptr, nullptr);
    control.setSessionConfig(&session);
    control.setToleranceChecker(&checker);

    QThread linkThread;
    auto *link = new QuorixController;
    attachQuorixController(link, linkThread);
    // Arrival stamps on the broker thread; the GUI thread takes the stamp of
    // the result it handles next, before the controller's own connection.
    QMutex lock;
    std::deque<Clock::time_point> arrived;
    Clock::time_point handling;
    QObject::connect(link, &QuorixController::newMeasure, link, [&] {
        QMutexLocker locker(&lock);
        arrived.push_back(Clock::now());
    }, Qt::DirectConnection);
    QObject::connect(link, &QuorixController::newMeasure, &control, [&] {
        QMutexLocker locker(&lock);
        handling = arrived.front();
        arrived.pop_front();
    });
    linkThread.start();

    // The reference: the same results to a bare receiver, until the
    // controller is connected.
    std::vector<double> bare;
    bare.reserve(kReferenceResults);
    const QMetaObject::Connection bareReceiver = QObject::connect(link, &QuorixController::newMeasure, &control, [&] {
        bare.push_back(std::chrono::duration<double, std::milli>(Clock::now() - handling).count());
    });
    control.prepareMeasure(Measurement::LowBeam, Measurement::LeftBeam);
    control.startMeasure();
    double bareCpu = 0;
    if (runUntil([&] { return !bare.empty(); }, 5000)) {
        bare.clear();
        const double cpu = threadSeconds();
        runUntil([&] { return bare.size() >= size_t(kReferenceResults); }, 10 * kReferenceResults * 5);
        bareCpu = (threadSeconds() - cpu) / double(bare.size());
    }
    QObject::disconnect(bareReceiver);
    connectMeasurementController(link, &control);

    ValuesWindow window;
    QObject::connect(&control, &MeasurementController::verdictChanged, window.root(), [&] {
        window.judge(control.verticalVerdict(), control.horizontalVerdict());
    });
    QQuickItem *pitch = findItem(window.root(), "pitchValue");
    QObject::connect(&control, &MeasurementController::measureResultReceived, window.root(),
                     [&window](int direction, float p, float pa, float pm, float y, float ya, float ym, float b) {
                         window.update(direction, p, pa, pm, y, ya, ym, b);
                     });
    // Every change of the shown pitch: the time since its result arrived.
    std::vector<double> latencies;
    latencies.reserve(kResults);
    TextWatch watch([&] {
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - handling).count());
    });
    int results = 0;
    QObject::connect(&control, &MeasurementController::measureResultReceived, [&results] { ++results; });
    if (!pitch || !QQmlProperty(pitch, "text").connectNotifySignal(&watch, SLOT(changed()))) {
        state.SkipWithError("no pitch text");
        linkThread.quit();
        linkThread.wait();
        return;
    }

    if (bare.empty() || !runUntil([&] { return results > 0; }, 5000)) {
        state.SkipWithError("no results");
    } else {
        for (auto _ : state) {
            latencies.clear();
            const int first = results;
            const double cpu = threadSeconds();
            const int frames = window.frames();
            // One event loop for the whole run, ended by the last result.
            QEventLoop loop;
            const QMetaObject::Connection last = QObject::connect(
                &control, &MeasurementController::measureResultReceived, &loop, [&] {
                    if (results - first >= kResults)
                        loop.quit();
                });
            QTimer::singleShot(10 * kResults * 5, &loop, &QEventLoop::quit);
            loop.exec();
            QObject::disconnect(last);
            const double guiSeconds = threadSeconds() - cpu;
            const int handled = results - first;
            state.counters["results"] = handled;
            state.counters["frames"] = window.frames() - frames;
            state.counters["text_changes"] = double(latencies.size());
            const double median = percentile(latencies, 0.5);
            const double p99 = percentile(latencies, 0.99);
            const double perResult = guiSeconds / handled;
            state.counters["median_ms"] = median;
            state.counters["p99_ms"] = p99;
            state.counters["gui_us_per_result"] = 1e6 * perResult;
            state.counters["bare_median_ms"] = percentile(bare, 0.5);
            state.counters["bare_p99_ms"] = percentile(bare, 0.99);
            state.counters["bare_gui_us"] = 1e6 * bareCpu;
            state.counters["median_ratio"] = median / percentile(bare, 0.5);
            state.counters["gui_ratio"] = perResult / bareCpu;
        }
    }
    control.abortMeasure();
    linkThread.quit();
    linkThread.wait();
}
BENCHMARK(BM_LiveMeasureValues)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The element's own work for one result (formatting and laying out its texts
// and verdicts), with warm caches and no wake-ups, the same results handed
// over back to back; the reference writes one formatted value into one text
// the same number of times.
void BM_MeasureValuesUpdate(benchmark::State &state)
{
    constexpr int kUpdates = 20000;
    const auto value = [](int i) { return float(i % 7) * 0.13f - 1.0f; };
    for (auto _ : state) {
        double reference = 0;
        {
            OneTextWindow text;
            livebench::runFor(200);
            const double cpu = threadSeconds();
            for (int i = 0; i < kUpdates; ++i)
                text.set(value(i));
            reference = (threadSeconds() - cpu) / kUpdates;
        }
        ValuesWindow window;
        livebench::runFor(200);
        const double cpu = threadSeconds();
        for (int i = 0; i < kUpdates; ++i) {
            const float p = value(i);
            // The verdicts change as often as a pitch around a window's limit.
            window.judge(i % 7 < 4 ? 1 : 2, 1);
            window.update(0, p, p * 34.4f, p * 100.f, p / 3, p * 11.f, p * 33.f, 12.5f + p);
        }
        const double perUpdate = (threadSeconds() - cpu) / kUpdates;
        state.counters["gui_us_per_result"] = 1e6 * perUpdate;
        state.counters["one_text_us"] = 1e6 * reference;
        state.counters["ratio"] = perUpdate / reference;
    }
}
BENCHMARK(BM_MeasureValuesUpdate)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QSG_RENDER_LOOP", "threaded");
    QGuiApplication app(argc, argv);
    Q_INIT_RESOURCE(common);
    // The program's font, as the program loads it: without it every text
    // would be laid out in a fallback font.
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/DroidSans.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/DroidSans-Bold.ttf"));
    registerQuorixMessageTypes();
    registerMeasureVerdict();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_measurevalues.moc"
