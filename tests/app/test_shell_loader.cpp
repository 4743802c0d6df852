// Page loader: forward moves record where a page was entered from, back()
// follows those records without a stack.

#include "vyx5loader.h"

#include <QSignalSpy>
#include <QtTest>

class TestShellLoader : public QObject
{
    Q_OBJECT

private slots:
    void navigation_data();
    void navigation();
    void unchangedSourceEmitsNothing_data();
    void unchangedSourceEmitsNothing();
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
    QTest::newRow("a later forward move overwrites the back target")
        << QStringList{"/P", "/Q", "/P", "<"}
        << QStringList{"/P", "/Q", "/P", "/Q"};
    QTest::newRow("a page entered with back = true gets no back target of its own")
        << QStringList{"^/X", "/Y", "<", "<"}
        << QStringList{"/X", "/Y", "/X", start};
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
    loader.setSource("/qml/Views/Other.qml");
    QCOMPARE(about.count(), 1);
    QCOMPARE(changed.count(), 1);
}

QTEST_GUILESS_MAIN(TestShellLoader)
#include "test_shell_loader.moc"
