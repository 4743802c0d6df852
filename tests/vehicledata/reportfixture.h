#pragma once
// A device for report-manager tests: a private root with the SD card in, a
// real history file, settings, system control, users, the tolerance checker
// and a mail sender, and the report manager over them. Vehicles and
// measurements are stored through the history operations, as a measurement
// stores them.

#include "mailmanager.h"
#include "reportmanager.h"
#include "settings.h"
#include "systemcontrol.h"
#include "temproot.h"
#include "tolerancechecker.h"

#include <QSignalSpy>
#include <QStringList>

#include <memory>

class CarHistoryModel;
class Vyx5UserModel;

namespace vyx::test {

class ReportFixture
{
public:
    explicit ReportFixture(const MailLimits &limits = MailLimits());
    ~ReportFixture();

    bool ok() const { return m_ok; }
    const TempRoot &root() const { return m_root; }

    // A vehicle typed in by hand; its id.
    qlonglong storeCar(const QString &customer, const QString &plate = "K-VX 12", const QString &vin = "WVWZZZ1JZXW000001");
    // A measurement of `car` with low beam left and right, pre and post, with
    // pictures (none when `withResults` is false); its id. The left post
    // pitch is `leftPostPitch`.
    qlonglong storeMeasurement(qlonglong car, bool withResults = true, double leftPostPitch = -0.3);

    // The USB stick: its folder and the device node.
    void insertStick();
    // Everything in a device folder, hidden files and pipes included, sorted.
    QStringList files(const std::string &devicePath) const;

    // Sets the mode, queues `pairs`, starts the run and waits for its end;
    // false when it did not end.
    bool run(ReportManager::ReportManagerModus mode, const QList<QPair<qlonglong, qlonglong>> &pairs);
    // The finished codes and the processReport indexes of the runs so far.
    QList<int> finished() const;
    QList<int> progress() const;

private:
    TempRoot m_root; // first: the others live inside it

public:
    Settings settings;
    SystemControl systemControl;
    // Over a parameter file of the fixture: low beam of vehicle type 1 within
    // 0.2 above and 0.5 below its rake.
    std::unique_ptr<ToleranceChecker> checker;
    std::unique_ptr<Vyx5UserModel> users;
    std::unique_ptr<CarHistoryModel> carHistory;
    std::unique_ptr<MailManager> mail;
    std::unique_ptr<ReportManager> manager;

private:
    bool m_ok = false;
    std::unique_ptr<QSignalSpy> m_finished;
    std::unique_ptr<QSignalSpy> m_progress;
};

} // namespace vyx::test
