// The history database at a large size: 10,000 vehicles, 40,000 measurements
// with four beam results each, written by an earlier release (schema 1).
//   BM_OpenAndMigrate   first start-up after a software update: open, upgrade
//                       to schema 2, create the indexes, attach, view
//   BM_Open             every later start-up
//   BM_CarHistoryPage   the car-history list's statement, first page (what a
//                       list page waits for)
//   BM_CarHistoryAll    the same statement with every row loaded
//   BM_CarHistorySearch CarHistoryModel's list as the page runs it: every
//                       vehicle, a customer text matching a dozen, one day
//   BM_StoreMeasurement storing a finished measurement on a history at its
//                       limit, against PNG coding of the same eight pictures
//   BM_DeleteReports    the report list's Delete run of 100 reports on that
//                       history: the GUI thread's longest event-loop stall,
//                       against the same deletes committed one by one

#include "camerapicture.h"
#include "carhistorymodel.h"
#include "historydatabase.h"
#include "latencyprobe.h"
#include "measurement.h"
#include "reportmanager.h"
#include "sqlconnection.h"
#include "vyx5sqlquerymodel.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kVehicles = 10000;
constexpr int kMeasurementsPerVehicle = 4;
constexpr int kResultsPerMeasurement = 4;
// A stand-in for the stored beam picture, so result rows have realistic width.
constexpr int kImageBytes = 512;

const QString kModelDb = QStringLiteral(VYX_MODEL_DB);
const QString kCarHistoryQuery = QStringLiteral(
    "SELECT customer, licenseplate, vehicleIdNumber, make_name, model_type, time, kw, ccm, year, modelId, makeId, "
    "seriesId, carhistoryId, hasAFS FROM carhistory_view ORDER BY time DESC");

struct Vehicle
{
    int model, make, series;
};

bool exec(QSqlQuery &query, const QString &sql)
{
    if (query.exec(sql))
        return true;
    qFatal("setup failed: %s", qPrintable(sql));
}

std::vector<Vehicle> modelsOfTheFixture()
{
    std::vector<Vehicle> models;
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
    db.setDatabaseName(kModelDb);
    if (!db.open())
        qFatal("cannot open %s", qPrintable(kModelDb));
    {
        QSqlQuery query(db);
        exec(query, "SELECT id, id_make, id_series FROM model WHERE id > 0 ORDER BY id");
        while (query.next())
            models.push_back({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt()});
    }
    db.close();
    return models;
}

// Writes the version-1 history database once.
QString templateDatabase(const QTemporaryDir &dir)
{
    const QString file = dir.filePath("template.sqlite");
    const std::vector<Vehicle> models = modelsOfTheFixture();
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "template");
    db.setDatabaseName(file);
    db.open();
    {
        // The program's own version-1 schema files, as an earlier release ran them.
        vyx::sql::initSqlResources();
        QSqlQuery q(db);
        for (const char *name : {"create_vyx.sql", "create_carhistory.sql", "create_measurements.sql",
                                 "create_measure_results.sql"}) {
            QFile sql(QStringLiteral(":/SQL/1/") + QLatin1String(name));
            if (!sql.open(QIODevice::ReadOnly))
                qFatal("missing schema resource %s", name);
            exec(q, QString::fromUtf8(sql.readAll()));
        }
        exec(q, "INSERT INTO vyx VALUES (1)");
        db.transaction();
        QSqlQuery car(db), measurement(db), result(db);
        car.prepare("INSERT INTO carhistory (id_model, id_make, id_series, name, licenseplate, time) "
                    "VALUES (?, ?, ?, ?, ?, datetime(1600000000 + ?, 'unixepoch'))");
        // Each vehicle measured when it was stored, ten minutes after the one before.
        measurement.prepare("INSERT INTO measurements (id_carhistory, norm, vehicleType, rake, fogRake, "
                            "drivingDirection, distance, time) "
                            "VALUES (?, 1, 1, 12, 10, 0, 10, datetime(1600000000 + ?, 'unixepoch'))");
        result.prepare("INSERT INTO measure_results (id_measurement, beamType, beamLocation, measureType, lux, pitch, "
                       "yaw, valid, time, image) VALUES (?, 1, ?, ?, 15000, -1200, 300, 1, 1700000000, ?)");
        const QByteArray image(kImageBytes, '\x5a');
        int measurementId = 0;
        for (int v = 1; v <= kVehicles; ++v) {
            const Vehicle &m = models[(v * 7919) % models.size()];
            car.addBindValue(m.model);
            car.addBindValue(m.make);
            car.addBindValue(m.series);
            car.addBindValue(QStringLiteral("Customer %1").arg(v));
            car.addBindValue(QStringLiteral("K-V %1").arg(v));
            car.addBindValue(v * 600);
            car.exec();
            for (int i = 0; i < kMeasurementsPerVehicle; ++i) {
                measurement.addBindValue(v);
                measurement.addBindValue(v * 600 + i);
                measurement.exec();
                ++measurementId;
                for (int r = 0; r < kResultsPerMeasurement; ++r) {
                    result.addBindValue(measurementId);
                    result.addBindValue(r % 2);
                    result.addBindValue(r / 2);
                    result.addBindValue(image);
                    result.exec();
                }
            }
        }
        db.commit();
    }
    db.close();
    return file;
}

QTemporaryDir *s_dir = nullptr;
QString s_template;

void copyTemplate(const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(s_template, to))
        qFatal("cannot copy the template database");
}

void BM_OpenAndMigrate(benchmark::State &state)
{
    const QString file = s_dir->filePath("open.sqlite");
    for (auto _ : state) {
        state.PauseTiming();
        HistoryDatabase::database().close();
        copyTemplate(file);
        state.ResumeTiming();
        HistoryDatabase history;
        if (!history.init(file, kModelDb))
            state.SkipWithError("init failed");
    }
}
BENCHMARK(BM_OpenAndMigrate)->Unit(benchmark::kMillisecond);

void openUpgraded()
{
    static const QString file = [] {
        const QString upgraded = s_dir->filePath("upgraded.sqlite");
        copyTemplate(upgraded);
        return upgraded;
    }();
    HistoryDatabase::database().close();
    HistoryDatabase history;
    if (!history.init(file, kModelDb))
        qFatal("init failed");
}

void BM_Open(benchmark::State &state)
{
    openUpgraded();
    for (auto _ : state)
        openUpgraded();
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

// What the car-history list does on an update: a fresh query handed to the
// model, which loads the first block of rows.
void updateCarHistory(Vyx5SqlQueryModel &model)
{
    QSqlQuery query(HistoryDatabase::database());
    query.exec(kCarHistoryQuery);
    model.setQuery(query);
}

void BM_CarHistoryPage(benchmark::State &state)
{
    openUpgraded();
    Vyx5SqlQueryModel model;
    for (auto _ : state) {
        updateCarHistory(model);
        benchmark::DoNotOptimize(model.data(0, "make_name"));
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_CarHistoryPage)->Unit(benchmark::kMillisecond);

void BM_CarHistoryAll(benchmark::State &state)
{
    openUpgraded();
    Vyx5SqlQueryModel model;
    for (auto _ : state) {
        updateCarHistory(model);
        while (model.canFetchMore())
            model.fetchMore();
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_CarHistoryAll)->Unit(benchmark::kMillisecond);

// The list as the car-history page asks for it, up to its first page of rows.
void BM_CarHistorySearch(benchmark::State &state)
{
    openUpgraded();
    CarHistoryModel model(HistoryDatabase::database());
    // The day of vehicle 5,000, in the zone of the run.
    const QDate day = QDateTime::fromSecsSinceEpoch(1600000000 + 5000 * 600).date();
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            model.reset();
            break;
        case 1:
            // Customer 777 and 7770 to 7779.
            model.update(1, QStringLiteral("tomer 777"));
            break;
        default:
            model.update(day.year(), day.month(), day.day(), day.year(), day.month(), day.day());
        }
        benchmark::DoNotOptimize(model.data(0, "make_name"));
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_CarHistorySearch)->ArgName("every_customer_day")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

constexpr int kStoredBeams = 8;

double secondsOf(const std::function<bool()> &work, bool &ok)
{
    const auto start = std::chrono::steady_clock::now();
    ok = work() && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A history at its limit: 1,500 vehicles with one measurement of eight
// results each, with small pictures.
void openHistoryAtLimit()
{
    const QString file = s_dir->filePath("limit.sqlite");
    HistoryDatabase::database().close();
    QFile::remove(file);
    HistoryDatabase history;
    if (!history.init(file, kModelDb))
        qFatal("init failed");
    QSqlDatabase db = HistoryDatabase::database();
    db.transaction();
    QSqlQuery q(db);
    exec(q, QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < %1) "
                           "INSERT INTO carhistory (id_model, id_make, id_series, name, licenseplate, vehicleIdNumber, "
                           "time) SELECT 1, 1, 1, 'Customer ' || v, 'K-V ' || v, 'VIN' || v, "
                           "datetime(1600000000 + v * 600, 'unixepoch') FROM n")
                    .arg(HistoryDatabase::kHistoryLimit));
    exec(q, "INSERT INTO measurements (id_carhistory, norm, vehicleType, rake, fogRake, drivingDirection, distance, "
            "time) SELECT id, 1, 1, 12, 10, 0, 10, time FROM carhistory");
    exec(q, QStringLiteral("WITH RECURSIVE n(r) AS (SELECT 0 UNION ALL SELECT r + 1 FROM n WHERE r < %1) "
                           "INSERT INTO measure_results (id_measurement, beamType, beamLocation, measureType, lux, "
                           "pitch, yaw, valid, time, image) SELECT m.id, 1 + r / 4, r % 2, (r / 2) % 2, 15000, "
                           "-1200, 300, 1, 1600000000, zeroblob(2048) FROM measurements m, n")
                    .arg(kStoredBeams - 1));
    db.commit();
}

// What finishing a measurement writes: the measurement and its eight beams in
// one transaction, then the pruning back to the limit.
bool storeFinished(int vehicle, const std::vector<std::unique_ptr<Measurement>> &beams)
{
    QSqlDatabase db = HistoryDatabase::database();
    db.transaction();
    const qlonglong id = HistoryDatabase::storeMeasurement(vehicle, 1, 1, 1.2, 0.0, 0, 10);
    bool ok = id > 0;
    for (int i = 0; i < kStoredBeams; ++i)
        ok = ok && HistoryDatabase::storeMeasurementResult(id, i / 2 % 2, beams[i].get());
    ok = db.commit() && ok;
    return HistoryDatabase::deleteOldEntries() && ok;
}

bool codePictures(const std::vector<std::unique_ptr<Measurement>> &beams)
{
    for (const auto &beam : beams) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!beam->image().save(&buffer, "PNG", 80))
            return false;
        benchmark::DoNotOptimize(png.data());
    }
    return true;
}

// Timed: storing. Counters: the PNG coding of the same pictures in each
// iteration (the reference) and the ratio of both.
void BM_StoreMeasurement(benchmark::State &state)
{
    openHistoryAtLimit();
    std::vector<std::unique_ptr<Measurement>> beams;
    for (int i = 0; i < kStoredBeams; ++i) {
        auto beam = std::make_unique<Measurement>(1 + i / 4, i % 2);
        beam->setLux(14.2);
        beam->setPitch(-1.25);
        beam->setYaw(0.3);
        beam->setIsValid(true);
        beam->setTimeToNow();
        beam->setImage(vyx::test::cameraPicture(501, 341, 100 + i));
        beams.push_back(std::move(beam));
    }
    double storing = 0;
    double coding = 0;
    bool ok = true;
    int vehicle = 0;
    for (auto _ : state) {
        coding += secondsOf([&] { return codePictures(beams); }, ok);
        const double seconds = secondsOf([&] { return storeFinished(1 + vehicle++ % 1500, beams); }, ok);
        storing += seconds;
        state.SetIterationTime(seconds);
    }
    if (!ok || HistoryDatabase::countMeasurements() != HistoryDatabase::kHistoryLimit)
        state.SkipWithError("storing failed");
    state.counters["png_ms"] = coding * 1000 / state.iterations();
    state.counters["ratio"] = storing / coding;
}
BENCHMARK(BM_StoreMeasurement)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int kDeletedReports = 100;

// Adds one measurement with eight results to each of the first `count`
// vehicles, in one transaction; their ids.
QList<qlonglong> addMeasurements(int count)
{
    QSqlDatabase db = HistoryDatabase::database();
    QSqlQuery q(db);
    exec(q, "SELECT coalesce(max(id), 0) FROM measurements");
    q.next();
    const qlonglong before = q.value(0).toLongLong();
    db.transaction();
    exec(q, QStringLiteral("INSERT INTO measurements (id_carhistory, norm, vehicleType, rake, fogRake, "
                           "drivingDirection, distance, time) SELECT id, 1, 1, 12, 10, 0, 10, time FROM carhistory "
                           "ORDER BY id LIMIT %1")
                    .arg(count));
    exec(q, QStringLiteral("WITH RECURSIVE n(r) AS (SELECT 0 UNION ALL SELECT r + 1 FROM n WHERE r < %1) "
                           "INSERT INTO measure_results (id_measurement, beamType, beamLocation, measureType, lux, "
                           "pitch, yaw, valid, time, image) SELECT m.id, 1 + r / 4, r % 2, (r / 2) % 2, 15000, "
                           "-1200, 300, 1, 1600000000, zeroblob(2048) FROM measurements m, n WHERE m.id > %2")
                    .arg(kStoredBeams - 1)
                    .arg(before));
    db.commit();
    QList<qlonglong> ids;
    exec(q, QStringLiteral("SELECT id FROM measurements WHERE id > %1 ORDER BY id").arg(before));
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

// Runs the event loop for `ms`.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Timed: the worst stall of the event loop while the report manager deletes.
// Counters: the run itself, the same deletes each committed alone (the
// reference) and the ratio of both.
void BM_DeleteReports(benchmark::State &state)
{
    openHistoryAtLimit();
    // A Delete run uses none of what the manager borrows.
    ReportManager manager(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    manager.setManagerMode(ReportManager::Delete);
    qint64 worst = 0;
    double run = 0;
    double rowwise = 0;
    bool ok = true;
    for (auto _ : state) {
        for (const qlonglong id : addMeasurements(kDeletedReports))
            manager.addMeasurement(0, id);
        vyx::test::LatencyProbe probe;
        probe.start();
        QTimer::singleShot(0, [&] { run += secondsOf([&] { manager.processMeasurements(); return true; }, ok); });
        spin(50);
        probe.stop();
        worst = std::max(worst, probe.worstGapMs());
        state.SetIterationTime(probe.worstGapMs() / 1000.0);

        const QList<qlonglong> ids = addMeasurements(kDeletedReports);
        rowwise += secondsOf(
                [&] {
                    bool deleted = true;
                    for (const qlonglong id : ids)
                        deleted = HistoryDatabase::deleteMeasurmentEntry(id) && deleted;
                    return deleted;
                },
                ok);
    }
    if (!ok || HistoryDatabase::countMeasurements() != HistoryDatabase::kHistoryLimit)
        state.SkipWithError("deleting failed");
    state.counters["worst_stall_ms"] = double(worst);
    state.counters["run_ms"] = run * 1000 / state.iterations();
    state.counters["rowwise_ms"] = rowwise * 1000 / state.iterations();
    state.counters["ratio"] = run / rowwise;
}
BENCHMARK(BM_DeleteReports)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The database files are plain paths here, not device paths.
    unsetenv("VYX_ROOT");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    s_dir = &dir;
    s_template = templateDatabase(dir);
    benchmark::RunSpecifiedBenchmarks();
    HistoryDatabase::database().close();
    return 0;
}
