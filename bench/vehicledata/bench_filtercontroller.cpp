// The vehicle selection on the generated model database (about 30,000
// models): one filter controller, each user step timed from the slot call
// until its state signal (where it has one) has arrived and every list it
// refilled has had each row read once, as a picker reads them.
//   BM_HandleAFS        AFS choice 1 and -1 in turn (make list)
//   BM_HandleMake       the two makes with most models in turn (fuel types)
//   BM_HandleFuelType   the fuel type with most models again (series)
//   BM_HandleSeries     the largest series (optional lists, vehicles)
//   BM_Optional/n       engine code, kW, ccm, short name: a value and "-" in
//                       turn (the other three optional lists, vehicles)
//   BM_Reset            from the vehicles back to the start (make list)

#include "modeldatabase.h"
#include "vyx5filtercontroller.h"
#include "vyx5sqlquerymodel.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <initializer_list>

namespace {

Vyx5FilterController *s_controller = nullptr;
int s_makeRows[2] = {-1, -1};
int s_fuelRow = -1;
int s_seriesRow = -1;
// Which of the two makes is chosen (-1 none): choosing it again brings no signal.
int s_currentMake = -1;

Vyx5SqlQueryModel *list(const char *name)
{
    return s_controller->property(name).value<Vyx5SqlQueryModel *>();
}

// Every row's text once, fetching as a scrolling picker makes the list do.
void readAll(Vyx5SqlQueryModel *model)
{
    for (int rows = -1; model->canFetchMore() && model->rowCount() != rows;) {
        rows = model->rowCount();
        model->fetchMore();
    }
    for (int row = 0; row < model->rowCount(); ++row)
        benchmark::DoNotOptimize(model->data(model->index(row, 0), Qt::UserRole));
}

void readAll(std::initializer_list<const char *> names)
{
    for (const char *name : names)
        readAll(list(name));
}

// Runs step, then the event loop until `signal` of the controller has come.
template <typename Signal> void untilSignal(Signal signal, const std::function<void()> &step)
{
    bool arrived = false;
    const QMetaObject::Connection connection
        = QObject::connect(s_controller, signal, s_controller, [&arrived] { arrived = true; });
    step();
    while (!arrived)
        QCoreApplication::processEvents();
    QObject::disconnect(connection);
}

void chooseMake(int which)
{
    if (which != s_currentMake)
        untilSignal(&Vyx5FilterController::stateMakeSelected, [which] { s_controller->handleMake(s_makeRows[which]); });
    s_currentMake = which;
}

int rowWithId(Vyx5SqlQueryModel *model, int id)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->data(row, QStringLiteral("id")).toInt() == id)
            return row;
    }
    return -1;
}

// The two makes with most models, the fuel type with most models of the
// first, and its largest series, as rows of the controller's lists.
void findLargest()
{
    QSqlQuery query(ModelDatabase::database());
    query.exec("SELECT id_make FROM model GROUP BY id_make ORDER BY count(*) DESC LIMIT 2");
    for (int i = 0; i < 2 && query.next(); ++i)
        s_makeRows[i] = rowWithId(list("makeModel"), query.value(0).toInt());
    chooseMake(0);
    const int makeId = list("makeModel")->data(s_makeRows[0], "id").toInt();
    query.prepare("SELECT fuel_type FROM model WHERE id_make = ? GROUP BY fuel_type ORDER BY count(*) DESC LIMIT 1");
    query.addBindValue(makeId);
    query.exec();
    query.next();
    const QString letter = query.value(0).toString();
    Vyx5SqlQueryModel *fuels = list("fuelTypeModel");
    for (int row = 0; row < fuels->rowCount(); ++row) {
        if (fuels->QSqlQueryModel::data(fuels->QSqlQueryModel::index(row, 0)).toString() == letter)
            s_fuelRow = row;
    }
    untilSignal(&Vyx5FilterController::stateFuelTypeSelected, [] { s_controller->handleFuelType(s_fuelRow); });
    query.prepare("SELECT id_series FROM model WHERE id_make = ? AND fuel_type = ? GROUP BY id_series "
                  "ORDER BY count(*) DESC LIMIT 1");
    query.addBindValue(makeId);
    query.addBindValue(letter);
    query.exec();
    query.next();
    s_seriesRow = rowWithId(list("seriesModel"), query.value(0).toInt());
}

void toVehicles()
{
    chooseMake(0);
    untilSignal(&Vyx5FilterController::stateFuelTypeSelected, [] { s_controller->handleFuelType(s_fuelRow); });
    untilSignal(&Vyx5FilterController::stateCarModelAvailable, [] { s_controller->handleSeries(s_seriesRow); });
}

void BM_HandleAFS(benchmark::State &state)
{
    int afs = 1;
    for (auto _ : state) {
        s_controller->handleAFS(afs);
        readAll({"makeModel"});
        afs = afs == 1 ? -1 : 1;
    }
    s_controller->handleAFS(-1);
}
BENCHMARK(BM_HandleAFS)->Unit(benchmark::kMillisecond);

void BM_HandleMake(benchmark::State &state)
{
    for (auto _ : state) {
        chooseMake(1 - qMax(s_currentMake, 0));
        readAll({"fuelTypeModel"});
    }
}
BENCHMARK(BM_HandleMake)->Unit(benchmark::kMillisecond);

void BM_HandleFuelType(benchmark::State &state)
{
    chooseMake(0);
    for (auto _ : state) {
        untilSignal(&Vyx5FilterController::stateFuelTypeSelected, [] { s_controller->handleFuelType(s_fuelRow); });
        readAll({"seriesModel"});
    }
}
BENCHMARK(BM_HandleFuelType)->Unit(benchmark::kMillisecond);

void BM_HandleSeries(benchmark::State &state)
{
    toVehicles();
    for (auto _ : state) {
        untilSignal(&Vyx5FilterController::stateCarModelAvailable, [] { s_controller->handleSeries(s_seriesRow); });
        readAll({"engineCodeModel", "kwModel", "ccmModel", "shortNameModel", "carModel"});
    }
}
BENCHMARK(BM_HandleSeries)->Unit(benchmark::kMillisecond);

void BM_Optional(benchmark::State &state)
{
    using Handler = void (Vyx5FilterController::*)(int);
    struct Step {
        Handler handler;
        std::initializer_list<const char *> refilled;
    };
    static const Step steps[] = {
        {&Vyx5FilterController::handleEngineCode, {"kwModel", "ccmModel", "shortNameModel", "carModel"}},
        {&Vyx5FilterController::handleKw, {"engineCodeModel", "ccmModel", "shortNameModel", "carModel"}},
        {&Vyx5FilterController::handleCcm, {"engineCodeModel", "kwModel", "shortNameModel", "carModel"}},
        {&Vyx5FilterController::handleShortName, {"engineCodeModel", "kwModel", "ccmModel", "carModel"}},
    };
    const Step &step = steps[state.range(0)];
    toVehicles();
    int row = 1;
    for (auto _ : state) {
        (s_controller->*step.handler)(row);
        readAll(step.refilled);
        row = 1 - row;
    }
}
BENCHMARK(BM_Optional)->ArgName("engine_kw_ccm_name")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Reset(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        toVehicles();
        state.ResumeTiming();
        untilSignal(&Vyx5FilterController::stateExitSession, [] { s_controller->reset(); });
        readAll({"makeModel"});
        s_currentMake = -1;
    }
}
BENCHMARK(BM_Reset)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    unsetenv("VYX_ROOT");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!ModelDatabase().open(QStringLiteral(VYX_MODEL_DB)))
        return 1;
    qRegisterMetaType<Vyx5SqlQueryModel *>();
    // The controller's diagnostics are not what is measured.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    {
        Vyx5FilterController controller;
        s_controller = &controller;
        QCoreApplication::processEvents();
        findLargest();
        benchmark::RunSpecifiedBenchmarks();
    }
    ModelDatabase().close();
    return 0;
}
