// Page loader: forward moves record where a page was entered from, back()
// follows those records without a stack.

#include "pwhashcalculator.h"
#include "temproot.h"
#include "vyx5loader.h"

#include <QSignalSpy>
#include <QTest>

using vyx::test::TempRoot;

// Drives Vyx5Loader without a GUI, checking its page navigation, change signals, USB stick
// markers, login level and service password. Qt Test runs the private slots in order and calls a
// slot once per row of the slot named with the _data suffix, which hands its columns over through
// QFETCH. The tests build their own loaders, so page and level start afresh. The marker tests put
// files below a TempRoot, and the password test replaces the date source that PwHashCalculator
// shares across the process.
class TestShellLoader : public QObject
{
    Q_OBJECT

private slots:
    void navigation_data();
    void navigation();
    void unchangedSourceEmitsNothing_data();
    void unchangedSourceEmitsNothing();
    void calibrationStickStartsInDebugMenu();
    void markerLoginLevel_data();
    void markerLoginLevel();
    void loginLevelChangesOnce();
    void verifyMasterPassword();
};

// Steps: a page path moves forward, "^path" sets it with back = true, "<" is back().
void TestShellLoader::navigation_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown");

    const QString start = Vyx5Loader::startPage;
    QTest::newRow("back retraces P Q R, then falls back to the start page")
        << QStringList{"/P", "/Q", "/R", "<", "<", "<", "<"}
        << QStringList{"/P", "/Q", "/R", "/Q", "/P", start, start};
    // Entering /P again from /Q replaces its first target, the start page, so back() leads to /Q.
    QTest::newRow("a later forward move overwrites the back target")
        << QStringList{"/P", "/Q", "/P", "<"}
        << QStringList{"/P", "/Q", "/P", "/Q"};
    QTest::newRow("a page entered with back = true gets no back target of its own")
        << QStringList{"^/X", "/Y", "<", "<"}
        << QStringList{"/X", "/Y", "/X", start};
    // If the empty step recorded /P as entered from /P, the last back() would stay on /P instead
    // of reaching the start page.
    QTest::newRow("an empty path is ignored")
        << QStringList{"/P", "", "<"}
        << QStringList{"/P", "/P", start};
}

void TestShellLoader::navigation()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);

    Vyx5Loader loader;
    QCOMPARE(loader.source(), Vyx5Loader::startPage);
    // Both lists need the same length, since shown.at(i) is read for each step. An empty step
    // matches neither marker and reaches setSource() as it is.
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        if (step == "<")
            loader.back();
        else if (step.startsWith('^'))
            loader.setSource(step.mid(1), true);
        else
            loader.setSource(step);
        QCOMPARE(loader.source(), shown.at(i));
    }
}

void TestShellLoader::unchangedSourceEmitsNothing_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("current page") << Vyx5Loader::startPage;
    QTest::newRow("empty path") << QString();
}

void TestShellLoader::unchangedSourceEmitsNothing()
{
    QFETCH(QString, source);
    Vyx5Loader loader;
    QSignalSpy about(&loader, &Vyx5Loader::aboutToChange);
    QSignalSpy changed(&loader, &Vyx5Loader::sourceChanged);

    loader.setSource(source);
    QCOMPARE(about.count(), 0);
    QCOMPARE(changed.count(), 0);

    // A real change announces itself first, then changes.
    QObject::connect(&loader, &Vyx5Loader::aboutToChange,
                     [&] { QCOMPARE(loader.source(), Vyx5Loader::startPage); });
    // The lambda above runs during this call and must still see the old page. A failing QCOMPARE
    // there leaves only the lambda, but still marks the test as failed.
    loader.setSource("/qml/Views/Other.qml");
    QCOMPARE(about.count(), 1);
    QCOMPARE(changed.count(), 1);
}

void TestShellLoader::calibrationStickStartsInDebugMenu()
{
    TempRoot root;
    {
        Vyx5Loader plain;
        QCOMPARE(plain.source(), Vyx5Loader::startPage);
        QVERIFY(!plain.usbKamKalActive());
    }
    // The marker must exist before the loader is built, because the debug menu is expected
    // straight after construction. Its presence is enough: the content is empty.
    root.write(Vyx5Loader::kKamKalMarker, "");
    Vyx5Loader loader;
    QCOMPARE(loader.source(), Vyx5Loader::debugMenuPage);
    QVERIFY(loader.usbKamKalActive());
    // No forward move was made, yet back() climbs through the service menu and the preferences to
    // the start page, so these targets are in place from the start.
    const QStringList backs{"/qml/Views/Preferences/ServicePreferences.qml",
                            "/qml/Views/Preferences/Vyx5Preferences.qml", Vyx5Loader::startPage};
    for (const QString &page : backs) {
        loader.back();
        QCOMPARE(loader.source(), page);
    }
    // Passing false leaves the mode active; only true ends it.
    loader.setUsbKamKalInactive(false);
    QVERIFY(loader.usbKamKalActive());
    loader.setUsbKamKalInactive(true);
    QVERIFY(!loader.usbKamKalActive());
}

void TestShellLoader::markerLoginLevel_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<int>("level");
    QTest::newRow("no marker") << QStringList{} << QStringList{} << 0;
    QTest::newRow("service") << QStringList{"VYXV_LOGIN_SERVICE_MENU"} << QStringList{} << 1;
    QTest::newRow("adjustment") << QStringList{"VYXV_LOGIN_JUSTAGE_MENU"} << QStringList{} << 2;
    QTest::newRow("both") << QStringList{"VYXV_LOGIN_SERVICE_MENU", "VYXV_LOGIN_JUSTAGE_MENU"} << QStringList{} << 2;
    // Only regular files count: a bare check that the path exists would give 2 here.
    QTest::newRow("folders named like markers")
            << QStringList{} << QStringList{"VYXV_LOGIN_SERVICE_MENU", "VYXV_LOGIN_JUSTAGE_MENU"} << 0;
}

void TestShellLoader::markerLoginLevel()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(int, level);
    TempRoot root;
    QCOMPARE(Vyx5Loader::markerLoginLevel(), 0);
    for (const QString &file : files)
        root.write("/mnt/usb/" + file.toStdString(), "");
    for (const QString &folder : folders)
        root.mkdir("/mnt/usb/" + folder.toStdString());
    // Looked up on each call: the stick's markers count from now on.
    QCOMPARE(Vyx5Loader::markerLoginLevel(), level);
}

void TestShellLoader::loginLevelChangesOnce()
{
    Vyx5Loader loader;
    QSignalSpy changed(&loader, &Vyx5Loader::serviceMenuLogInLevelChanged);
    loader.setServiceMenuLogInLevel(0);
    loader.setServiceMenuLogInLevel(2);
    loader.setServiceMenuLogInLevel(2);
    QCOMPARE(loader.serviceMenuLogInLevel(), 2);
    // Setting 0 and repeating 2 stay silent, so one signal also shows that the level starts at 0.
    // From 1, the calls would give two.
    QCOMPARE(changed.count(), 1);
}

// The code of a fixed day for device 4711, in either case; no code for an
// id that gives none.
void TestShellLoader::verifyMasterPassword()
{
    PwHashCalculator::setTodaySource([] { return QDate(2026, 12, 8); });
    const QString code = PwHashCalculator::dailyServiceCode("4711");
    QVERIFY(!code.isEmpty());
    Vyx5Loader loader;
    QVERIFY(loader.verifyMasterPassword("4711", code));
    QVERIFY(loader.verifyMasterPassword("4711", code.toUpper()));
    QVERIFY(!loader.verifyMasterPassword("4711", code + "0"));
    QVERIFY(!loader.verifyMasterPassword("4712", code));
    // The password offered is whatever dailyServiceCode() returns for the same id, so comparing
    // the two would match. The id itself has to be refused.
    for (const char *noId : {"", "-1", "abc"})
        QVERIFY(!loader.verifyMasterPassword(noId, PwHashCalculator::dailyServiceCode(noId)));
    // The same loader now refuses yesterday's code, so the date is read at each check and not kept
    // from construction.
    PwHashCalculator::setTodaySource([] { return QDate(2026, 12, 9); });
    QVERIFY(!loader.verifyMasterPassword("4711", code));
    // The date source belongs to the class, not to an object, so the fixed day would outlive this
    // test if it were not cleared.
    PwHashCalculator::setTodaySource({});
}

QTEST_GUILESS_MAIN(TestShellLoader)
#include "test_shell_loader.moc"
