/*
 * Builds a report manager with the real objects it works on, all over one temporary device root,
 * and runs it to its end. Tests store a car and its measurements through HistoryDatabase, hand the
 * id pairs to run(), and then read the spies through finished() and progress(), which add up over
 * all runs. The objects share one history database, so the destructor takes them down in a set
 * order.
 */
#include "reportfixture.h"

#include "camerapicture.h"
#include "carhistorymodel.h"
#include "historydatabase.h"
#include "measurement.h"
#include "sqltestsupport.h"
#include "vyx5usermodel.h"

#include <QDir>
#include <QTest>

namespace vyx::test {

namespace {

const char kParams[] = R"(<?xml version="1.0"?>
<params><measurement><hysteresis
  tolerance_outer_low_beam_pc_in_percent_x="1.0"
  tolerance_outer_low_beam_pc_in_percent_y_top="0.2"
  tolerance_outer_low_beam_pc_in_percent_y_bottom="0.5"/></measurement></params>
)";

} // namespace

// Files and the database come before their users: params.xml before the checker, the history
// before the model that receives its connection. The manager takes raw pointers to the others and
// so comes last, followed by the spies on it. A failed init only shows through ok().
ReportFixture::ReportFixture(const MailLimits &limits)
{
    m_root.markMounted("/mnt/sdcard");
    qputenv("VYX_SETTINGS_PATH", QByteArray::fromStdString(m_root.path() + "/settings"));
    Settings::configureStore();
    settings.initialize();
    settings.setCompanyName("Werkstatt Nord");
    settings.setCountry("DE");
    systemControl.setDeviceId("4711");
    m_root.write("/vyx/imageprocessing/params.xml", kParams);
    checker = std::make_unique<ToleranceChecker>();
    m_ok = HistoryDatabase().init(QString::fromLatin1(HistoryDatabase::kDefaultFile), modelDbFixture());
    users = std::make_unique<Vyx5UserModel>(&settings, &systemControl);
    carHistory = std::make_unique<CarHistoryModel>(HistoryDatabase::database());
    mail = std::make_unique<MailManager>(&settings, &systemControl, nullptr, limits);
    manager = std::make_unique<ReportManager>(&settings, users.get(), carHistory.get(), &systemControl, checker.get(),
                                              mail.get());
    m_finished = std::make_unique<QSignalSpy>(manager.get(), &ReportManager::reportGenerationFinished);
    m_progress = std::make_unique<QSignalSpy>(manager.get(), &ReportManager::processReport);
}

// Members would go only after this body, hence after the close; the manager and the history model
// are therefore released by hand while the connection is still open.
ReportFixture::~ReportFixture()
{
    manager.reset();
    carHistory.reset();
    HistoryDatabase::database().close();
    qunsetenv("VYX_SETTINGS_PATH");
}

qlonglong ReportFixture::storeCar(const QString &customer, const QString &plate, const QString &vin)
{
    return HistoryDatabase::storeManualCarInHistory("Volkswagen", "Golf", "2019", "CJZ", "81", "1395", customer,
                                                    plate, vin);
}

qlonglong ReportFixture::storeMeasurement(qlonglong car, bool withResults, double leftPostPitch)
{
    const qlonglong id = HistoryDatabase::storeMeasurement(int(car), 0, 1, 1.2, 1.0, 0, 60);
    // An id of 0 or less is the caller's sign of failure and passes through unchanged.
    if (id <= 0 || !withResults)
        return id;
    // Gives the four pictures seeds 1 to 4: left pre, left post, right pre, right post.
    quint32 seed = 1;
    for (int location : {Measurement::LeftBeam, Measurement::RightBeam}) {
        for (int type : {Measurement::PreMeasurement, Measurement::PostMeasurement}) {
            Measurement m(Measurement::LowBeam, location);
            m.setLux(20.0);
            // Only the left post result takes the caller's pitch; the other three get -1.2.
            m.setPitch(location == Measurement::LeftBeam && type == Measurement::PostMeasurement ? leftPostPitch : -1.2);
            m.setYaw(0.1);
            m.setIsValid(true);
            m.setTime(QDateTime::currentDateTime());
            m.setImage(cameraPicture(64, 48, seed++));
            if (!HistoryDatabase::storeMeasurementResult(id, type, &m))
                return -1;
        }
    }
    return id;
}

void ReportFixture::insertStick()
{
    m_root.mkdir("/mnt/usb");
    m_root.write("/dev/sda1", "");
}

QStringList ReportFixture::files(const std::string &devicePath) const
{
    // Hidden ones too: a leftover temporary file begins with a dot.
    return QDir(QString::fromStdString(m_root.file(devicePath)))
        .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool ReportFixture::run(ReportManager::ReportManagerModus mode, const QList<QPair<qlonglong, qlonglong>> &pairs)
{
    // Counted before the start, so that an end signalled inside processMeasurements() is seen and
    // one from an earlier run is not. The wait gives up after 60 seconds.
    const int before = m_finished->count();
    manager->setManagerMode(mode);
    for (const auto &[car, measurement] : pairs)
        manager->addMeasurement(car, measurement);
    manager->processMeasurements();
    return QTest::qWaitFor([&] { return m_finished->count() > before; }, 60000);
}

QList<int> ReportFixture::finished() const
{
    QList<int> codes;
    for (const QList<QVariant> &args : *m_finished)
        codes << args.at(0).toInt();
    return codes;
}

QList<int> ReportFixture::progress() const
{
    QList<int> indexes;
    for (const QList<QVariant> &args : *m_progress)
        indexes << args.at(0).toInt();
    return indexes;
}

} // namespace vyx::test
