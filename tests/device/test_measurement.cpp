/*
 * Pins down what stored data and other code rely on in a measurement: the state after
 * construction, the conversion from lux to candela and the numbers behind the enums. It works on
 * the value class alone, without simulator or database. The enums are read through the
 * meta-object, so their names are checked along with their values.
 */
#include "measurement.h"

#include <QMetaEnum>
#include <QTest>

class TestMeasurement : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty();
    void candela_data();
    void candela();
    void enumValuesNeverChange();
};

void TestMeasurement::startsEmpty()
{
    Measurement m(Measurement::FogLight, Measurement::RightBeam);
    QCOMPARE(m.beamType(), 3);
    QCOMPARE(m.beamLocation(), 1);
    QCOMPARE(m.lux(), 0.0);
    QCOMPARE(m.pitch(), 0.0);
    QCOMPARE(m.yaw(), 0.0);
    QVERIFY(!m.isManual());
    QVERIFY(!m.isValid());
    QVERIFY(m.image().isNull());
    QVERIFY(!m.time().isValid());

    m.setTimeToNow();
    QVERIFY(m.time().isValid());
    // The time is kept as local time, not UTC.
    QCOMPARE(m.time().timeSpec(), Qt::LocalTime);
}

void TestMeasurement::candela_data()
{
    QTest::addColumn<double>("lux");
    QTest::addColumn<double>("candela");
    QTest::newRow("dark") << 0.0 << 0.0;
    // The factor is 625: 1.6 x 625 = 1000, and 40 x 625 = 25000.
    QTest::newRow("1.6 lux") << 1.6 << 1000.0;
    QTest::newRow("bright") << 40.0 << 25000.0;
}

void TestMeasurement::candela()
{
    QFETCH(double, lux);
    Measurement m(Measurement::HighBeam, Measurement::LeftBeam);
    m.setLux(lux);
    QTEST(m.candela(), "candela");
}

// The numbers are stored in databases, result files and reports.
void TestMeasurement::enumValuesNeverChange()
{
    const struct
    {
        const char *enumName;
        QStringList keys; // in value order from 0
    } enums[] = {
        {"MeasurementType", {"PreMeasurement", "PostMeasurement"}},
        {"BeamLocation", {"LeftBeam", "RightBeam"}},
        {"BeamType",
         {"UnspecifiedBeam", "LowBeam", "HighBeam", "FogLight", "LowBeamSymmetric", "AfsVhdgVw", "AfsVhdgBmw",
          "AfsVhdgDaimler", "AfsVhdgAudi", "AfsSpotLightBmw", "VolLowBeam", "VorLowBeam", "AfsVhdgAudi2",
          "AfsVhdgFord", "AfsVhdgFord2", "AfsTesla", "AfsPeugeotRenault"}},
    };
    const QMetaObject &meta = Measurement::staticMetaObject;
    // A further enum makes this fail until it gets its own row in the table.
    QCOMPARE(meta.enumeratorCount(), 3);
    for (const auto &e : enums) {
        const QMetaEnum metaEnum = meta.enumerator(meta.indexOfEnumerator(e.enumName));
        QVERIFY2(metaEnum.isValid(), e.enumName);
        // Catches a key added at the end, which the loop over the known names would miss.
        QCOMPARE(metaEnum.keyCount(), e.keys.size());
        for (int value = 0; value < e.keys.size(); ++value)
            QCOMPARE(metaEnum.keyToValue(e.keys[value].toLatin1().constData()), value);
    }
}

QTEST_GUILESS_MAIN(TestMeasurement)
#include "test_measurement.moc"
