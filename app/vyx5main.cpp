#include "vyx5main.h"

#include "quitonsignals.h"
#include "settings.h"
#include "vyx5gui.h"

#include <QLocale>

#include <csignal>

int runVyx5Gui(int &argc, char **argv)
{
    // The bundles that live in the shell library; the views, dialogs and
    // legal texts register themselves before main().
    Q_INIT_RESOURCE(gfx);
    Q_INIT_RESOURCE(common);

    // A peer that closes its socket must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    qputenv("QT_IM_MODULE", QByteArrayLiteral("qtvirtualkeyboard"));
    Settings::configureStore();

    Settings settings(nullptr);
    settings.initialize();
    QLocale::setDefault(QLocale(settings.locale()));

    Vyx5Gui app(argc, argv, &settings);
    const QuitOnSignals quitOnSignals;
    app.loadMainWindow(QUrl(QStringLiteral("qrc:/qml/Vyx5MainWindow.qml")));
    return app.exec();
}
