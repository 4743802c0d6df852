// The PDF report as the report manager draws it after a documented
// measurement: low beam left and right, pre and post, each with a 640 x 480
// camera picture, logo and pictures on. Reports the file size as a counter.

#include "camerapicture.h"
#include "itolerancechecker.h"
#include "measurement.h"
#include "vyx5reportcreator.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Every beam in tolerance; the report's cost lies in the drawing.
class PassingChecker : public IToleranceChecker
{
public:
    void checkVertical(ToleranceValue *v, int, int, double, double) const override { pass(v); }
    void checkHorizontal(ToleranceValue *v, int, bool, int) const override { pass(v); }
    void getTolerances(int, int, bool, double &lower, double &upper) const override
    {
        lower = 0.5;
        upper = 0.3;
    }

private:
    static void pass(ToleranceValue *v)
    {
        v->lowLimit = -2.0;
        v->highLimit = 2.0;
        v->passed = true;
    }
};

void BM_CreateReport(benchmark::State &state)
{
    std::vector<std::unique_ptr<Measurement>> measurements;
    Vyx5ReportData r;
    r.company = {"Autohaus Beispiel", "Hauptstraße 5", "12345", "Musterstadt", "0123 4567", "0123 4568",
                 "info@beispiel.test", "www.beispiel.test"};
    r.device = {"Varnel Ostrig Solutions GmbH", "VYX-V", "1234567", "5.1.0"};
    r.vehicle = {"Anna Schmidt", "AB-CD 123", "WVWZZZ1JZXW000001", "Volkswagen", "Golf", "2015", "85", "1598",
                 "Max Prüfer"};
    r.testData.vehicleType = 1;
    r.testData.rake = 1.2;
    r.measurementTimeText = "08.12.2026 14:05";
    r.printDate = "09.12.2026";
    r.showReportLogo = 1;
    r.showReportImages = 1;
    quint32 seed = 1;
    for (int location : {Measurement::LeftBeam, Measurement::RightBeam}) {
        for (int i = 0; i < 2; ++i) {
            measurements.push_back(std::make_unique<Measurement>(Measurement::LowBeam, location));
            measurements.back()->setPitch(-1.2);
            measurements.back()->setLux(20.0);
            measurements.back()->setImage(vyx::test::cameraPicture(640, 480, seed++));
            r.results.append(measurements.back().get());
        }
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("report.pdf");
    PassingChecker checker;
    for (auto _ : state) {
        Vyx5ReportCreator creator(&checker);
        if (!creator.createReport(file, r))
            state.SkipWithError("report not written");
    }
    state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_CreateReport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Fonts and the PDF painter need the GUI application, as in the program.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
