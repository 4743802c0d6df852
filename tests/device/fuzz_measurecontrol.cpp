// Arbitrary bytes as a sequence of operations on the measurement and the
// calibration controller, as the views and the broker link call them in any
// order: each byte picks an operation from the table, which takes its
// arguments from the bytes after it. Results carry any float (NaN,
// infinities, huge values); finalize runs on a real history file. The
// sanitizers catch what a sequence breaks; the controllers' own answers must
// stay consistent, and every command they send must be well formed. Another
// controller's operations are added as rows of the same table, with its
// object in Bench.
#include "calibrationcontroller.h"
#include "historydatabase.h"
#include "imagestreamitembackend.h"
#include "measurement.h"
#include "measurementcontroller.h"
#include "quorixcontroller.h"
#include "quorixfake.h"
#include "temproot.h"
#include "vyx5sessionconfig.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The input after the operation byte; reads past its end give zeros.
class Bytes
{
public:
    Bytes(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // -1 up to `count` - 2: one below the valid range as well.
    int small(int count) { return int(byte() % count) - 1; }
    float real()
    {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= uint32_t(byte()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Everything the operations act on, made once for the process.
struct Bench
{
    Bench()
    {
        root.markMounted("/mnt/sdcard");
        HistoryDatabase().init(QString::fromLatin1(HistoryDatabase::kDefaultFile), QStringLiteral(MODEL_DB));
        car = HistoryDatabase::storeManualCarInHistory("Vyx", "Fuzz", "2020", "F", "1", "1", "Fuzz", "F-Z 1", "V");
        backend.receiveImage(new QImage(640, 480, QImage::Format_RGB888));
        control.setSessionConfig(&session);
        // The broker link over the fake library, so that commands are sent.
        link.start();
    }

    vyx::test::TempRoot root;
    qlonglong car = -1;
    ImageStreamItemBackend backend;
    Vyx5SessionConfig session;
    MeasurementController control{&backend, nullptr};
    CalibrationController calibration{nullptr, nullptr};
    QuorixController link;
};

Bench *g_bench = nullptr;

Msg_IP_MeasurementResult_t record(Bytes &in)
{
    Msg_IP_MeasurementResult_t r{};
    r.flags = in.byte() & 1u;
    r.pitchPercent = in.real();
    r.yawPercent = in.real();
    r.pitchArcMin = r.pitchPercent;
    r.yawArcMin = r.yawPercent;
    r.lux = in.real();
    r.directionFlags = in.byte();
    return r;
}

struct Operation
{
    const char *name;
    void (*run)(Bench &, Bytes &);
};

const Operation kOperations[] = {
    {"prepare", [](Bench &b, Bytes &in) { b.control.prepareMeasure(in.small(19), in.small(4)); }},
    {"start", [](Bench &b, Bytes &) { b.control.startMeasure(); }},
    {"record", [](Bench &b, Bytes &in) { b.control.handleMeasureResult(record(in)); }},
    {"stable records",
     [](Bench &b, Bytes &in) {
         const Msg_IP_MeasurementResult_t r = record(in);
         for (int i = in.byte() % 40; i >= 0; --i)
             b.control.handleMeasureResult(r);
     }},
    {"finish", [](Bench &b, Bytes &) { b.control.finishMeasure(); }},
    {"abort", [](Bench &b, Bytes &) { b.control.abortMeasure(); }},
    {"reset",
     [](Bench &b, Bytes &) {
         b.control.reset();
         if (b.control.hasMeasurement() || b.control.currentBeamType() != -1 || b.control.currentBeamLocation() != -1)
             std::abort();
     }},
    {"mode", [](Bench &b, Bytes &in) { b.control.setIsAutomaticMode(in.byte() & 1); }},
    {"finalize", [](Bench &b, Bytes &in) { b.control.finalize(in.byte() & 1); }},
    {"kept",
     [](Bench &b, Bytes &in) {
         // A picture only with a kept measurement.
         const int type = in.small(4), beam = in.small(19), side = in.small(4);
         if (!b.control.dateOfMeasure(type, beam, side).isValid() && !b.control.imageOfMeasure(type, beam, side).isNull())
             std::abort();
     }},
    {"results",
     [](Bench &b, Bytes &) {
         QList<BeamResult> results;
         b.control.collectResults(&results);
         b.control.collectResults(nullptr);
         if (!results.isEmpty() && !b.control.hasMeasurement())
             std::abort();
     }},
    {"session",
     [](Bench &b, Bytes &in) {
         b.session.setSessionType(Vyx5SessionConfig::SessionType(in.byte() % 5));
         b.session.setNorm(in.small(3));
         b.session.setRake(double(in.real()));
         b.session.reuseCarFromHistory(int(b.car));
     }},
    {"no session", [](Bench &b, Bytes &in) { b.control.setSessionConfig(in.byte() & 1 ? nullptr : &b.session); }},
    // The calibration: any type a view may set (and one outside either end),
    // results with the written-values flag or not, any status.
    {"calib type",
     [](Bench &b, Bytes &in) { b.calibration.setCalibType(CalibrationController::CalibType(in.small(10))); }},
    {"calib start", [](Bench &b, Bytes &) { b.calibration.startCalibration(); }},
    {"calib continue", [](Bench &b, Bytes &) { b.calibration.continueCalibration(); }},
    {"calib finish", [](Bench &b, Bytes &) { b.calibration.finishCalibration(); }},
    {"calib abort",
     [](Bench &b, Bytes &) {
         b.calibration.abortCalibration();
         if (b.calibration.active())
             std::abort();
     }},
    {"calib reset",
     [](Bench &b, Bytes &) {
         const bool wasActive = b.calibration.active();
         b.calibration.reset();
         if (b.calibration.active() || (wasActive && b.calibration.calibType() != CalibrationController::CT_None))
             std::abort();
     }},
    {"calib records",
     [](Bench &b, Bytes &in) {
         Msg_IP_MeasurementResult_t r = record(in);
         r.flags = in.byte() & 1 ? IP_RESULT_CALIB_WRITTEN : r.flags;
         r.hvPointX = in.real();
         r.blackLevel = in.real();
         for (int i = in.byte() % 60; i >= 0; --i)
             b.calibration.handleMeasuredValues(r);
     }},
    {"calib status", [](Bench &b, Bytes &in) { b.calibration.handleCalibStatus({uint32_t(in.small(10))}); }},
};

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_bench) {
        static int argc = 1;
        static char name[] = "fuzz_measurecontrol";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        qInstallMessageHandler(dropMessages);
        g_bench = new Bench;
    }
    Bench &b = *g_bench;
    Bytes in(data, size);
    while (!in.empty()) {
        const Operation &op = kOperations[in.byte() % (sizeof kOperations / sizeof kOperations[0])];
        op.run(b, in);
    }
    // Each input starts afresh; the fake's record of sent messages with it.
    b.control.reset();
    b.calibration.reset();
    b.control.setSessionConfig(&b.session);
    for (const quorixfake::SentMessage &m : quorixfake::sent()) {
        if (m.header.msgId == MSG_ID_GUI_MEASURE_CMD && m.payload.size() != sizeof(Msg_GUI_MeasureCmd_t))
            std::abort();
        // Calibration commands are one word, from the first to GUI_CALIB_CONTINUE.
        if (m.header.msgId == MSG_ID_GUI_CALIB_CMD
            && (m.payload.size() != sizeof(Msg_GUI_CalibCmd_t) || m.payload[0] > GUI_CALIB_CONTINUE || m.payload[1]
                || m.payload[2] || m.payload[3]))
            std::abort();
    }
    quorixfake::reset();
    b.link.start();
    return 0;
}
