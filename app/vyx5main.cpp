#include "vyx5main.h"

#include "settings.h"
#include "vyx5gui.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>

#include <csignal>

void configureSettingsStore()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Varnel Ostrig Solutions GmbH"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("varnel-ostrig.com"));
    QCoreApplication::setApplicationName(QStringLiteral("VYX-V"));
    // An empty value would put the file at the root of the file system.
    const QString configured = qEnvironmentVariable("VYX_SETTINGS_PATH");
    const QString directory = configured.isEmpty() ? QStringLiteral(".") : configured;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, directory);
}

int runVyx5Gui(int &argc, char **argv)
{
    // The bundles that live in the shell library; the views, dialogs and
    // legal texts register themselves before main().
    Q_INIT_RESOURCE(gfx);
    Q_INIT_RESOURCE(common);

    // A peer that closes its socket must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    qputenv("QT_IM_MODULE", QByteArrayLiteral("qtvirtualkeyboard"));
    configureSettingsStore();

    Settings settings(nullptr);
    settings.initialize();
    QLocale::setDefault(QLocale(settings.locale()));

    Vyx5Gui app(argc, argv, &settings);
    app.loadMainWindow(QUrl(QStringLiteral("qrc:/qml/Vyx5MainWindow.qml")));
    return app.exec();
}
