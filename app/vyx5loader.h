#pragma once
// The page loader: the one place that says which page the main GUI's content
// area shows. Views move on by setting `source` and go back with `back()`.
// For each page it remembers the page from which it was last entered forwards,
// so back navigation needs no stack.

#include <QHash>
#include <QObject>
#include <QString>

class Vyx5Loader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool usbKamKalActive READ usbKamKalActive WRITE setUsbKamKalInactive)
    Q_PROPERTY(int serviceMenuLogInLevel READ serviceMenuLogInLevel WRITE setServiceMenuLogInLevel NOTIFY serviceMenuLogInLevelChanged)

public:
    // The start page every run begins with and `back()` falls back to.
    static const QString startPage;
    // A camera-calibration stick: the run starts in the debug menu.
    static constexpr const char *kKamKalMarker = "/mnt/usb/VYXV_KAMKAL";
    static const QString debugMenuPage;

    // Service-menu login levels.
    enum { LevelNone = 0, LevelService = 1, LevelAdjustment = 2 };

    // Starts on the start page, or with the calibration stick's marker
    // readable in the debug menu, whose back entries lead through the
    // service menu and the preferences to the start page.
    explicit Vyx5Loader(QObject *parent = nullptr);

    // The level that marker files on the USB stick grant, looked up anew on
    // each call: 2 for "VYXV_LOGIN_JUSTAGE_MENU", else 1 for
    // "VYXV_LOGIN_SERVICE_MENU", else 0. Only regular files count.
    static int markerLoginLevel();

    QString source() const { return m_source; }
    bool usbKamKalActive() const { return m_usbKamKal; }
    int serviceMenuLogInLevel() const { return m_serviceMenuLogInLevel; }

public slots:
    // Shows `source`; an empty path or the current page changes nothing and
    // emits nothing. A forward move (back = false) records the current page
    // as the new page's back target.
    void setSource(const QString &source, bool back);
    void setSource(const QString &source);
    // True clears the calibration-stick flag; false changes nothing.
    void setUsbKamKalInactive(bool inactive);
    void setServiceMenuLogInLevel(int level);
    // Shows the page the current one was last entered from, else the start page.
    void back();
    // True when `password` is today's service code of `deviceId` (any case);
    // false for every text while the id gives no code.
    bool verifyMasterPassword(const QString &deviceId, const QString &password);

signals:
    void sourceChanged();
    void serviceMenuLogInLevelChanged();
    // Emitted before the page changes, so an open page can close its dialogs.
    void aboutToChange();

private:
    bool m_usbKamKal = false;
    int m_serviceMenuLogInLevel = LevelNone;
    QString m_source;
    QHash<QString, QString> m_backMap;
};
