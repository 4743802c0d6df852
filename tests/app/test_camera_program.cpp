// The debug view in the running program against the broker and the device
// simulator as processes: the service menu's "Aufnahme" starts the grabber,
// the picture shows the simulator's low beam with the cut-off line drawn over
// it, the switch asks for raw frames and the marks go, the record button
// commands the video writer, and back stops what the view started; home
// ends a recording too.

#include "imagestreamitembackend.h"
#include "programrun.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

using programtest::simulatorLogged;

QQuickItem *picture()
{
    return qobject_cast<QQuickItem *>(programtest::findObject("cameraPicture"));
}

// The pixel the window shows at picture point `at` (the view scales it).
QRgb shown(const QImage &window, QPointF at)
{
    return window.pixel(picture()->mapToScene(at).toPoint());
}

bool isYellow(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 90;
}

// Yellow within two lines of picture point `at` on screen.
bool yellowNear(const QImage &window, QPointF at)
{
    for (int dy = -2; dy <= 2; ++dy) {
        if (isYellow(shown(window, at + QPointF(0, dy))))
            return true;
    }
    return false;
}

ImageStreamItemBackend *backend()
{
    return qobject_cast<ImageStreamItemBackend *>(programtest::contextObject("VideoStream"));
}

// The stream mark of the latest frame: 1 raw, 2 processed.
int streamMark()
{
    return qRed(backend()->grabImage(QRect(0, 0, 640, 480), false).pixel(4, 0));
}

} // namespace

class TestCameraProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { programtest::recordMessagesDuringChecks(); }
    void openedFromTheServiceMenu();
    void beamAndCutOffShown();
    void rawFramesWithoutMarks();
    void recording();
    void backStopsTheGrabber();
    void homeEndsARecording();
};

void TestCameraProgram::openedFromTheServiceMenu()
{
    QObject *loader = programtest::contextObject("Vyx5Loader");
    loader->setProperty("serviceMenuLogInLevel", 2);
    loader->setProperty("source", "/qml/Views/Preferences/ServicePreferences.qml");
    QVERIFY(programtest::tap("serviceRecordingEntry"));
    QTRY_COMPARE(loader->property("source").toString(), QString("/qml/Views/ServiceMenu/Vyx5DebugMenu.qml"));
    QTRY_VERIFY_WITH_TIMEOUT(simulatorLogged("in 33/3 0"), 10000);
    QVERIFY(picture());
    QCOMPARE(picture()->height() * picture()->scale(), 437.0);
    // The controls lie beside the picture, not over it, and show whole.
    const QRectF shownPicture = picture()->mapRectToScene(picture()->boundingRect());
    for (const char *control : {"imageProviderSwitch", "debugModeSwitch", "recordButton"}) {
        QQuickItem *item = programtest::item(control);
        QVERIFY2(item && item->mapRectToScene(item->boundingRect()).right() <= shownPicture.left(), control);
    }
    for (const char *control : {"imageProviderSwitch", "debugModeSwitch"})
        QVERIFY2(programtest::item(control)->implicitWidth() <= programtest::item(control)->width(), control);
}

// The simulator's elbow lies at (320, 280): bright below it, dark above the
// boundary, the yellow line along the boundary's horizontal part.
void TestCameraProgram::beamAndCutOffShown()
{
    QTRY_COMPARE_WITH_TIMEOUT(streamMark(), 2, 10000);
    QImage window;
    QTRY_VERIFY_WITH_TIMEOUT(yellowNear(window = programtest::mainWindow()->grabWindow(), {200, 280}), 10000);
    QVERIFY(qRed(shown(window, {350, 310})) > 200);
    QVERIFY(qRed(shown(window, {260, 268})) < 60);
    QVERIFY(!yellowNear(window, {200, 320}));
}

void TestCameraProgram::rawFramesWithoutMarks()
{
    QVERIFY(programtest::tap("imageProviderSwitch"));
    QTRY_VERIFY(simulatorLogged("in 49/5 4 01000000"));
    QTRY_COMPARE_WITH_TIMEOUT(streamMark(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!yellowNear(programtest::mainWindow()->grabWindow(), {200, 280}), 15000);
    // The clearing batch reaches the backend through the drawer's repaint:
    // its grab with overlay no longer holds the line.
    const auto lineInGrab = [] {
        const QImage grab = backend()->grabImage(QRect(0, 0, 640, 480), true);
        for (int y = 278; y <= 282; ++y) {
            if (isYellow(grab.pixel(200, y)))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!lineInGrab(), 15000);
    QVERIFY(qRed(shown(programtest::mainWindow()->grabWindow(), {350, 310})) > 200);
}

void TestCameraProgram::recording()
{
    QVERIFY(programtest::tap("recordButton"));
    QTRY_VERIFY(simulatorLogged("in 64/2 4 00000000"));
    QCOMPARE(programtest::findObject("recordButton")->property("text").toString(), QString("Aufnahme beenden"));
}

// A running recording stops first, then the grabber, which says so.
void TestCameraProgram::backStopsTheGrabber()
{
    QVERIFY(programtest::tap("navCancel"));
    QTRY_VERIFY(simulatorLogged("in 64/2 4 01000000"));
    QTRY_VERIFY(simulatorLogged("in 33/4 0"));
    QTRY_VERIFY(simulatorLogged("out 33/5 0"));
    QTRY_COMPARE(programtest::contextObject("Vyx5Loader")->property("source").toString(),
                 QString("/qml/Views/Preferences/ServicePreferences.qml"));
}

// Home leaves the page without its back action: the recording ends all the same.
void TestCameraProgram::homeEndsARecording()
{
    QVERIFY(programtest::tap("serviceRecordingEntry"));
    QTRY_COMPARE(programtest::findObject("recordButton")->property("text").toString(), QString("Aufnahme starten"));
    QVERIFY(programtest::tap("recordButton"));
    QTRY_COMPARE(programtest::simulatorLogCount("in 64/2 4 00000000"), 2);
    QVERIFY(programtest::tap("homeButton"));
    QTRY_COMPARE(programtest::simulatorLogCount("in 64/2 4 01000000"), 2);
    QTRY_COMPARE(programtest::contextObject("Vyx5Loader")->property("source").toString(),
                 QString("/qml/Views/Vyx5StartView.qml"));
}

int main(int argc, char **argv)
{
    programtest::ProgramRun run;
    run.devsim = QStringList{"--state", "4"};
    // Painted before the first frame, the item says that it has none.
    run.toleratedWarnings = QRegularExpression("No Image available!");
    return programtest::runProgram<TestCameraProgram>(argc, argv, run);
}

#include "test_camera_program.moc"
