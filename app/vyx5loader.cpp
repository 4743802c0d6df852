/*
 * Page changes after construction all run through the two-argument setSource(), back() included,
 * which passes the flag that leaves the back map alone. Listeners get aboutToChange() while
 * source() still names the old page, and sourceChanged() once it names the new one. The
 * constructor sets the members directly, without signals.
 */
#include "vyx5loader.h"

#include "pwhashcalculator.h"
#include "qdevicepath.h"

#include <QFile>
#include <QFileInfo>

const QString Vyx5Loader::startPage = QStringLiteral("/qml/Views/Vyx5StartView.qml");
const QString Vyx5Loader::debugMenuPage = QStringLiteral("/qml/Views/ServiceMenu/Vyx5DebugMenu.qml");

Vyx5Loader::Vyx5Loader(QObject *parent)
    : QObject(parent)
    , m_source(startPage)
{
    QFile marker(vyx::qDevicePath(QString::fromLatin1(kKamKalMarker)));
    if (!marker.open(QIODevice::ReadOnly))
        return;
    marker.close();
    const QString preferences = QStringLiteral("/qml/Views/Preferences/Vyx5Preferences.qml");
    const QString servicePreferences = QStringLiteral("/qml/Views/Preferences/ServicePreferences.qml");
    // No page has been entered forwards yet, so the way out is laid here; without these entries
    // back() would jump from the debug menu straight to the start page.
    m_backMap.insert(preferences, startPage);
    m_backMap.insert(servicePreferences, preferences);
    m_backMap.insert(debugMenuPage, servicePreferences);
    m_source = debugMenuPage;
    m_usbKamKal = true;
}

void Vyx5Loader::setUsbKamKalInactive(bool inactive)
{
    if (inactive)
        m_usbKamKal = false;
}

void Vyx5Loader::setServiceMenuLogInLevel(int level)
{
    if (level == m_serviceMenuLogInLevel)
        return;
    m_serviceMenuLogInLevel = level;
    emit serviceMenuLogInLevelChanged();
}

int Vyx5Loader::markerLoginLevel()
{
    // The device's path pattern puts "/mnt/usb/" before "/": the doubled
    // slash is one for the file system.
    const auto present = [](const char *marker) {
        return QFileInfo(vyx::qDevicePath(QStringLiteral("%1/%2").arg(QStringLiteral("/mnt/usb/"),
                                                                      QString::fromLatin1(marker))))
                .isFile();
    };
    // Tested first, so a stick with both files gives 2, not 1.
    if (present("VYXV_LOGIN_JUSTAGE_MENU"))
        return LevelAdjustment;
    return present("VYXV_LOGIN_SERVICE_MENU") ? LevelService : LevelNone;
}

bool Vyx5Loader::verifyMasterPassword(const QString &deviceId, const QString &password)
{
    const QString code = PwHashCalculator::dailyServiceCode(deviceId);
    // Without the empty test, an empty password would match the empty code.
    return !code.isEmpty() && code.compare(password, Qt::CaseInsensitive) == 0;
}

void Vyx5Loader::setSource(const QString &source, bool back)
{
    if (source.isEmpty() || source == m_source)
        return;
    emit aboutToChange();
    if (!back)
        m_backMap.insert(source, m_source);
    m_source = source;
    emit sourceChanged();
}

void Vyx5Loader::setSource(const QString &source)
{
    setSource(source, false);
}

void Vyx5Loader::back()
{
    const auto entry = m_backMap.constFind(m_source);
    // Passing true matters: if B was entered from A, recording the step back would make B the back
    // target of A.
    setSource(entry == m_backMap.constEnd() ? startPage : *entry, true);
}
