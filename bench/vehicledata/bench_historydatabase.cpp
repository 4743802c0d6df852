// The history database at a large size: 10,000 vehicles, 40,000 measurements
// with four beam results each, written by an earlier release (schema 1).
//   BM_OpenAndMigrate   first start-up after a software update: open, upgrade
//                       to schema 2, create the indexes, attach, view
//   BM_Open             every later start-up
//   BM_CarHistoryPage   the car-history list's statement, first page (what a
//                       list page waits for)
//   BM_CarHistoryAll    the same statement with every row loaded

#include "historydatabase.h"
#include "sqlconnection.h"
#include "vyx5sqlquerymodel.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>

#include <cstdlib>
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
        measurement.prepare("INSERT INTO measurements (id_carhistory, norm, vehicleType, rake, fogRake, "
                            "drivingDirection, distance) VALUES (?, 1, 1, 12, 10, 0, 10)");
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
