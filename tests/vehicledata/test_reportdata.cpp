/*
 * Checks that Vyx5ReportData is a plain value: empty when default constructed, copied field by
 * field, and able to ride in a QVariant. Its results list holds bare Measurement pointers, so
 * copying a record copies addresses and ownership stays with whoever created the objects. The
 * tests therefore keep the measurements alive themselves and look at them again after the copies
 * are gone.
 */
#include "measurement.h"
#include "vyx5reportdata.h"

#include <QPointer>
#include <QTest>

#include <memory>

class TestReportData : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty();
    void copiesShareTheMeasurementsWithoutOwningThem();
    void travelsAsNamedMetatype();
};

void TestReportData::startsEmpty()
{
    const Vyx5ReportData r;
    QVERIFY(r.company.companyName.isEmpty());
    QVERIFY(r.vehicle.operatorName.isEmpty());
    QVERIFY(r.results.isEmpty());
    QVERIFY(r.measurementTime.isNull());
    QCOMPARE(r.testData.norm, 0);
    QCOMPARE(r.testData.vehicleType, 0);
    QCOMPARE(r.testData.rake, 0.0);
    QCOMPARE(r.testData.fogRake, 0.0);
    QCOMPARE(r.testData.distance, 0);
    QCOMPARE(r.testData.drivingDirection, 0);
    QCOMPARE(r.lightUnit, 0);
    QCOMPARE(r.showReportLogo, 0);
    QCOMPARE(r.showReportImages, 0);
}

void TestReportData::copiesShareTheMeasurementsWithoutOwningThem()
{
    // An odd count, as a damaged history could give: passed through unchanged.
    std::unique_ptr<Measurement> owned[] = {
        std::make_unique<Measurement>(Measurement::LowBeam, Measurement::LeftBeam),
        std::make_unique<Measurement>(Measurement::LowBeam, Measurement::LeftBeam),
        std::make_unique<Measurement>(Measurement::HighBeam, Measurement::RightBeam),
    };
    Vyx5ReportData original;
    original.vehicle.year = QStringLiteral("01.02.2015");
    original.testData.rake = 1.2;
    // A QPointer turns null once its object is deleted, so a record that deleted its measurements
    // would be caught below without touching freed memory.
    QList<QPointer<Measurement>> watched;
    for (auto &m : owned) {
        original.results.append(m.get());
        watched.append(m.get());
    }

    {
        // Construction and assignment are separate operations, so both are exercised; the inner
        // scope ends both copies before the checks that follow.
        const Vyx5ReportData copy(original);
        Vyx5ReportData assigned;
        assigned = copy;
        QCOMPARE(assigned.results, original.results);
        QCOMPARE(assigned.vehicle.year, original.vehicle.year);
        QCOMPARE(assigned.testData.rake, 1.2);
    }
    // Copies gone: the record and the objects it points at are intact.
    QCOMPARE(original.results.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(watched[i]);
        QCOMPARE(original.results[i], owned[i].get());
    }
    QCOMPARE(original.vehicle.year, QStringLiteral("01.02.2015"));
}

void TestReportData::travelsAsNamedMetatype()
{
    // The name passed here must resolve to the same id that QVariant uses further down.
    const int id = qRegisterMetaType<Vyx5ReportData>("Vyx5ReportData");
    QCOMPARE(QMetaType::type("Vyx5ReportData"), id);

    Measurement m(Measurement::FogLight, Measurement::RightBeam);
    Vyx5ReportData r;
    r.device.serialNumber = QStringLiteral("4711");
    r.results.append(&m);
    const QVariant v = QVariant::fromValue(r);
    QCOMPARE(v.userType(), id);
    const Vyx5ReportData back = v.value<Vyx5ReportData>();
    QCOMPARE(back.device.serialNumber, QStringLiteral("4711"));
    // value(0) yields a null pointer for an empty list, so a lost entry fails the comparison
    // instead of tripping an index assertion.
    QCOMPARE(back.results.value(0), &m);
}

QTEST_GUILESS_MAIN(TestReportData)
#include "test_reportdata.moc"
