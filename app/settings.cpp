/*
 * Keeps the device's settings in memory and moves them between there and one INI file. Group
 * tables hold items that can load, save and reset one value each; the user arrays have code of
 * their own. initialize loads the groups first and then migrates values of an older layout.
 * Setters change memory only. A save passes through store, which puts a checked copy over the file
 * or, when that fails, reads the file back into memory and emits saveFailed. configureStore has to
 * run before the first default QSettings is made, because it fixes the file's location.
 */
#include "settings.h"

#include "csyslogger.h"
#include "historydatabase.h"
#include "pwhashcalculator.h"
#include "safewrite.h"
#include "vyx5networklogger.h"

#include <QCoreApplication>
#include <QCollator>
#include <QDebug>
#include <QFile>
#include <QMetaProperty>
#include <QRegExp>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

// A stored version below this makes initialize run the migration steps above the stored number and
// rewrite the whole file. A change of the stored layout therefore needs a higher number here and a
// matching step in migrate.
const QVersionNumber Settings::s_Version(1, 7);

namespace {

// The texts in existing files were enciphered with this key, so another value would leave load
// unable to decipher them.
constexpr quint64 kCipherKey = 0x7A3C19E4B2D60F58ULL;
constexpr int kUserSlots = 6;
const QString kNoAddress = QStringLiteral("0.0.0.0");
// A full path from the root of the file: it finds the key only while no group is open.
const QString kVersionKey = QStringLiteral("global/settingsVersion");

QByteArray versionText(const QVersionNumber &version)
{
    return version.toString().toUtf8();
}

// Writes the settings file through `write`, whole or not at all. QSettings
// applies `write` to a copy of the file in a private folder; its own save
// would rename a copy cut short by a full card over the good file and still
// report success, so the copy is read back and compared with what QSettings
// meant to write, and only then its bytes replace the file, through
// vyx::writeFileSafely (file and folders flushed to the card). False with
// `cause` when the file keeps what it held.
bool writeSettingsFile(const std::function<void(QSettings &)> &write, std::string &cause)
{
    const QString path = QSettings().fileName();
    QFile current(path);
    QByteArray held;
    // A file that does not exist yet leaves the held bytes empty, and the copy starts as an empty
    // file. One that exists but cannot be opened ends the save here, since starting from nothing
    // would drop the groups that `write` does not touch.
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly)) {
            cause = "read " + path.toStdString() + ": " + current.errorString().toStdString();
            return false;
        }
        held = current.readAll();
    }
    const QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("copy.ini"));
    // Read back under another name: QSettings keeps what it wrote for its
    // own file name and would not read the copy again.
    const QString written = scratch.filePath(QStringLiteral("written.ini"));
    if (!scratch.isValid() || !vyx::writeFileSafely(QFile::encodeName(copy).toStdString(), held.toStdString(), cause)) {
        cause = "copy the settings: " + (scratch.isValid() ? cause : scratch.errorString().toStdString());
        return false;
    }
    {
        QSettings settings(copy, QSettings::IniFormat);
        write(settings);
        // sync puts the changes into the copy now, so that status can report an error and the
        // rename takes the finished file.
        settings.sync();
        if (settings.status() != QSettings::NoError || !QFile::rename(copy, written)) {
            cause = "write the settings into " + copy.toStdString();
            return false;
        }
        const QSettings readBack(written, QSettings::IniFormat);
        // What `settings` still holds in memory is what should have been written. The key lists
        // have to be equal first, because the value check walks only this list and would not
        // notice extra keys in the file.
        const QStringList keys = settings.allKeys();
        const bool whole = readBack.allKeys() == keys
                           && std::all_of(keys.begin(), keys.end(), [&](const QString &key) {
                                  return readBack.value(key) == settings.value(key);
                              });
        if (!whole) {
            cause = "the settings were cut short in " + written.toStdString();
            return false;
        }
    }
    QFile text(written);
    if (!text.open(QIODevice::ReadOnly)) {
        cause = "read " + written.toStdString() + ": " + text.errorString().toStdString();
        return false;
    }
    // QSettings makes a new settings file readable by its owner only.
    return vyx::writeFileSafely(QFile::encodeName(path).toStdString(), text.readAll().toStdString(), cause, 0600);
}

} // namespace

// One stored value of a group: its key, the member that holds it and the
// default that a missing key loads and a reset of the group restores.
class Settings::Item
{
public:
    // Matches the parameter form of the setters: a class type such as QString goes by const
    // reference, while int, bool and float go by value.
    template <typename T>
    using Setter = void (Settings::*)(std::conditional_t<std::is_class_v<T>, const T &, T>);

    // A plain value, written as a QVariant of type T. A reset hands the
    // default to `reset`; without a setter a reset keeps the value.
    template <typename T>
    Item(const char *key, T Settings::*member, T defaultValue, Setter<T> reset = nullptr)
        : m_load([=, key = QString::fromLatin1(key)](Settings &s, QSettings &file) {
            // Assigns the member directly, so a load emits no signal and runs no setter: a stored
            // country leaves the driving direction to its own item. A missing key gives the
            // default; a text that does not convert gives T's own empty value, such as 0 for an
            // int.
            s.*member = file.value(key, QVariant::fromValue(defaultValue)).template value<T>();
        })
        , m_save([=, key = QString::fromLatin1(key)](const Settings &s, QSettings &file) {
            file.setValue(key, QVariant::fromValue(s.*member));
        })
        , m_reset([=](Settings &s) {
            if (reset)
                (s.*reset)(defaultValue);
        })
    {
    }

    // An enciphered value: its key and default are the item's own.
    Item(EncryptedSetting Settings::*text)
        : m_load([text](Settings &s, QSettings &file) { (s.*text).load(file); })
        , m_save([text](const Settings &s, QSettings &file) { (s.*text).save(file); })
        , m_reset([text](Settings &s) { (s.*text).resetToDefault(); })
    {
    }

    void load(Settings &settings, QSettings &file) const { m_load(settings, file); }
    void save(const Settings &settings, QSettings &file) const { m_save(settings, file); }
    void reset(Settings &settings) const { m_reset(settings); }

private:
    std::function<void(Settings &, QSettings &)> m_load;
    std::function<void(const Settings &, QSettings &)> m_save;
    std::function<void(Settings &)> m_reset;
};

struct Settings::Group
{
    QString name;
    std::vector<Item> items;
};

// Each text keeps the address of m_cipher, which belongs to the same object. The keys are relative
// to a group, so "name" means the company only because companyGroup lists that item. The user
// slots start empty.
Settings::Settings(QObject *parent)
    : QObject(parent)
    , m_cipher(kCipherKey)
    , m_userNames(kUserSlots)
    , m_userPws(kUserSlots)
    , m_wlanSSID(&m_cipher, QStringLiteral("wlanSSID"), QString())
    , m_wlanPasswd(&m_cipher, QStringLiteral("wlanPasswd"), QString())
    , m_mailRecipient(&m_cipher, QStringLiteral("mailRecipient"), QString())
    , m_mailHost(&m_cipher, QStringLiteral("mailHost"), QStringLiteral("smtp."))
    , m_mailFrom(&m_cipher, QStringLiteral("mailFrom"), QString())
    , m_mailUser(&m_cipher, QStringLiteral("mailUser"), QString())
    , m_mailPW(&m_cipher, QStringLiteral("mailPW"), QString())
    , m_companyName(&m_cipher, QStringLiteral("name"), QString())
    , m_companyStreet(&m_cipher, QStringLiteral("street"), QString())
    , m_companyZip(&m_cipher, QStringLiteral("zip"), QString())
    , m_companyLocation(&m_cipher, QStringLiteral("location"), QString())
    , m_companyPhone(&m_cipher, QStringLiteral("phone"), QString())
    , m_companyFax(&m_cipher, QStringLiteral("fax"), QString())
    , m_companyEmail(&m_cipher, QStringLiteral("email"), QString())
    , m_companyWebsite(&m_cipher, QStringLiteral("website"), QString())
{
    m_cipher.setCompressionMode(ValueCipher::Always);
    m_cipher.setIntegrityMode(ValueCipher::Sha1);
}

Settings::~Settings() = default;

// Names, format and path together decide which file a default-constructed QSettings opens, here
// and in writeSettingsFile. Without the environment variable the path is the current directory, so
// the file then depends on where the program is started.
void Settings::configureStore()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Varnel Ostrig Solutions GmbH"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("varnel-ostrig.com"));
    QCoreApplication::setApplicationName(QStringLiteral("VYX-V"));
    // An empty value would put the file below the file-system root.
    const QString dir = qEnvironmentVariable("VYX_SETTINGS_PATH");
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.isEmpty() ? QStringLiteral(".") : dir);
}

// Loads everything, then converts. The groups have to be loaded before migrate, because revert
// works on the texts that load has kept, and the version because migrate compares against it.
void Settings::initialize()
{
    const bool hadKeys = !QSettings().allKeys().isEmpty();
    loadGlobalSettings();
    loadCompanySettings();
    loadRegionSettings();
    loadVehicleSettings();
    loadDeviceSettings();
    loadUserSettings();
    loadNetworkSettings();
    loadMailSettings();
    // An empty store has only the defaults loaded above. Its missing version reads as 0.0, so
    // going on would run the migration steps on values that need none.
    if (!hadKeys) {
        CSysLogger::log("Settings: Initial settings created.");
        return;
    }
    migrate();
    // The file still holds values in their older form under the old version:
    // rewrite it whole now, before a single group save could mix both forms.
    // Memory keeps the migrated values however that ends.
    m_wholeFileDue = m_storedVersion < s_Version;
    if (m_wholeFileDue && writeFile([this](QSettings &file) { writeAll(file); })) {
        m_wholeFileDue = false;
        networkSaved();
    }
}

// Converts the values in memory and leaves m_storedVersion as it is, so that store can read an old
// file back after a failed write and run the same steps again. A newer or equal stored version
// changes nothing.
void Settings::migrate()
{
    CSysLogger::log("Settings: Our version %s", versionText(s_Version).constData());
    if (m_storedVersion > s_Version) {
        CSysLogger::log("Settings: Unknown newer version read, downgrade scenario? Migration aborted!");
        return;
    }
    if (m_storedVersion == s_Version) {
        CSysLogger::log("Settings: Version is up to date. Migration aborted!");
        return;
    }
    CSysLogger::log("Settings: Migrate version %s to version %s", versionText(m_storedVersion).constData(),
                    versionText(s_Version).constData());

    const std::function<void()> none;
    const std::pair<QVersionNumber, std::function<void()>> steps[] = {
        {QVersionNumber(1, 0), [this] { m_displayTimeout = true; }},
        {QVersionNumber(1, 1), none},
        {QVersionNumber(1, 2), none},
        // Older files hold these passwords in plain.
        {QVersionNumber(1, 3),
         [this] {
             m_wlanPasswd.revert();
             m_mailPW.revert();
         }},
        {QVersionNumber(1, 4), none},
        // Older files hold the other enciphered texts in plain.
        {QVersionNumber(1, 5),
         [this] {
             for (EncryptedSetting *item : {&m_wlanSSID, &m_mailRecipient, &m_mailFrom, &m_mailUser, &m_mailHost})
                 item->revert();
             for (EncryptedSetting Settings::*text : companyTexts())
                 (this->*text).revert();
         }},
        {QVersionNumber(1, 6), none},
        {QVersionNumber(1, 7), none},
    };
    // Runs the steps above the stored version, in table order. From 1.4 these are 1.5, 1.6 and
    // 1.7, of which only 1.5 has an action; from 0.0 all of them run.
    for (const auto &[version, action] : steps) {
        if (QVersionNumber::compare(m_storedVersion, version) >= 0)
            continue;
        CSysLogger::log("Settings: Migration step to version %s", versionText(version).constData());
        if (action)
            action();
    }
}

// Returns 0 or the code of the first setting found missing. SSID and password are judged from
// memory, the rest from the file, so an encryption or address just set counts only once it is
// saved.
int Settings::checkNetworkSettings() const
{
    const auto result = [](int code, const char *text) {
        qDebug() << text;
        return code;
    };
    QSettings file;
    file.beginGroup(QStringLiteral("network"));
    if (wlanSSID().isEmpty())
        return result(1, "wifi settings not ok: missing SSID");
    if (file.value(QStringLiteral("wlanEnc")).toString().isEmpty())
        return result(2, "wifi settings not ok: missing encryption");
    if (wlanPasswd().isEmpty())
        return result(3, "wifi settings not ok: missing password");
    if (file.value(QStringLiteral("useDHCP"), 1).toInt() == 1)
        return result(0, "wifi settings all ok, dhcp on");

    // Checked from top to bottom, so with both netmask and gateway missing the result is 5, not 6.
    // The optional DNS has no row and can stay unset.
    static const struct
    {
        const char *key;
        int code;
        const char *text;
    } addresses[] = {
        {"ipAddr", 4, "ip settings not ok: missing IP address"},
        {"netmask", 5, "ip settings not ok: missing Netmask"},
        {"stdGateway", 6, "ip settings not ok: standard Gateway"},
        {"favoredDns", 7, "ip settings not ok: missing favored DNS"},
    };
    for (const auto &address : addresses) {
        // An empty address is as missing as "0.0.0.0": the WLAN controller would
        // otherwise hand an empty argument to its configuration script.
        const QString value = file.value(QLatin1String(address.key), kNoAddress).toString();
        if (value.isEmpty() || value == kNoAddress)
            return result(address.code, address.text);
    }
    return result(0, "wifi settings all ok");
}

namespace {

// The countries the device knows: the code stored in the settings, the
// number for the workshop network and the name the region choice shows.
struct Country
{
    const char *code;
    int number;
    const char *name;
};
const Country kCountries[] = {
    {"CZ", 4, QT_TRANSLATE_NOOP("Settings", "Tschechien")},
    {"DK", 5, QT_TRANSLATE_NOOP("Settings", "Dänemark")},
    {"DE", 10, QT_TRANSLATE_NOOP("Settings", "Deutschland")},
    {"GB", 7, QT_TRANSLATE_NOOP("Settings", "Vereinigtes Königreich")},
    {"ES", 21, QT_TRANSLATE_NOOP("Settings", "Spanien")},
    {"FI", 8, QT_TRANSLATE_NOOP("Settings", "Finnland")},
    {"FR", 9, QT_TRANSLATE_NOOP("Settings", "Frankreich")},
    {"HU", 13, QT_TRANSLATE_NOOP("Settings", "Ungarn")},
    {"IT", 14, QT_TRANSLATE_NOOP("Settings", "Italien")},
    {"NL", 6, QT_TRANSLATE_NOOP("Settings", "Niederlande")},
    {"NO", 15, QT_TRANSLATE_NOOP("Settings", "Norwegen")},
    {"US", 0, QT_TRANSLATE_NOOP("Settings", "Vereinigte Staaten")},
    {"PL", 16, QT_TRANSLATE_NOOP("Settings", "Polen")},
    {"PT", 17, QT_TRANSLATE_NOOP("Settings", "Portugal")},
    {"RO", 18, QT_TRANSLATE_NOOP("Settings", "Rumänien")},
    {"SE", 22, QT_TRANSLATE_NOOP("Settings", "Schweden")},
    {"TR", 23, QT_TRANSLATE_NOOP("Settings", "Türkei")},
};

} // namespace

// Translates the names on each call and sorts them by the rules of the default locale. Comparing
// code points would put "Dänemark" after "Deutschland", because ä has a higher code than e.
QVariantList Settings::countries() const
{
    std::vector<std::pair<QString, QString>> named;
    for (const Country &country : kCountries)
        named.emplace_back(tr(country.name), QString::fromLatin1(country.code));
    const QCollator collator{QLocale()};
    std::sort(named.begin(), named.end(),
              [&](const auto &a, const auto &b) { return collator.compare(a.first, b.first) < 0; });
    QVariantList list;
    for (const auto &[name, code] : named)
        list << QVariantMap{{QStringLiteral("code"), code}, {QStringLiteral("name"), name}};
    return list;
}

// Matches the case exactly: "DE" gives 10, while "de" or an unknown code falls through to 7, the
// number of GB. 0 is a real result, that of US, and no sign of failure.
int Settings::countryCode(const QString &country)
{
    for (const Country &known : kCountries)
        if (country == QLatin1String(known.code))
            return known.number;
    return 7;
}

// The range check covers -1, the default of activeUserId, as well as an index from the file beyond
// the table. An active slot without a name gives an empty string, not "Standard".
std::string Settings::getUserName() const
{
    if (m_activeUserId >= 0 && m_activeUserId < kUserSlots)
        return m_userNames[m_activeUserId].toStdString();
    return tr("Standard").toStdString();
}

int Settings::getFixedInt() const
{
    return m_fixedInt;
}

// A snapshot of the values in memory, so changes not yet saved are included.
SettingsData Settings::getSettingsData() const
{
    SettingsData data;
    data.companyName = companyName().toStdString();
    data.companyStreet = companyStreet().toStdString();
    data.companyZip = companyZip().toStdString();
    data.companyLocation = companyLocation().toStdString();
    data.companyPhone = companyPhone().toStdString();
    data.companyFax = companyFax().toStdString();
    data.userName = getUserName();
    data.dateTimeFormat = (m_dateFormat + QLatin1Char(' ') + m_timeFormat).toStdString();
    data.countryCode = countryCode(m_country);
    data.countryCode2 = data.countryCode;
    data.rake = m_rake;
    data.fogRake = m_fogRake;
    data.mountHeight_SAE = m_mountHeight_SAE;
    data.fogRake_SAE = m_fogRake_SAE;
    data.adjustmentProcedure_SAE = m_adjustmentProcedure_SAE;
    // 0, the default light unit, means lux; any other value reports false.
    data.lightUnitIsLux = m_lightUnit == 0;
    return data;
}

// Fax, e-mail and website may be empty; the five texts tested here may not.
bool Settings::areCompanySettingsValid() const
{
    return !companyName().isEmpty() && !companyStreet().isEmpty() && !companyZip().isEmpty() &&
           !companyLocation().isEmpty() && !companyPhone().isEmpty();
}

bool Settings::areNetworkSettingsValid() const
{
    return checkNetworkSettings() == 0;
}

// The pattern lists capitals only and relies on Qt::CaseInsensitive to admit small letters. The
// part after the last dot needs at least two letters, so a domain ending in ".x" fails.
bool Settings::isMailAddressValid(const QString &mailAddress) const
{
    // exactMatch covers the whole text: a trailing line end never passes.
    QRegExp pattern(QStringLiteral("^[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}$"), Qt::CaseInsensitive, QRegExp::RegExp);
    return pattern.exactMatch(mailAddress);
}

// Common body of the setters that only store and announce. An equal value returns without a
// signal, which keeps two-way bindings from looping. The member is set before the emit, so a slot
// that reads the getter sees the new value. T is deduced from all three arguments, so a signal has
// to take its value as plain T, not as a const reference.
template <typename T>
void Settings::assign(T &member, const T &value, void (Settings::*changed)(T))
{
    if (member == value)
        return;
    member = value;
    emit(this->*changed)(value);
}

// Changing to or from GB also moves the driving direction: DE to GB gives 0, GB to DE gives 1, DE
// to FR leaves it as set. The old country has to be tested before it is replaced. The direction
// belongs to the vehicle group, so it reaches the file with that group or a whole-file save, not
// with the region.
void Settings::setCountry(const QString &value)
{
    if (value == m_country)
        return;
    if (value.compare(QLatin1String("GB"), Qt::CaseInsensitive) == 0)
        m_drivingDirection = 0;
    else if (m_country.compare(QLatin1String("GB"), Qt::CaseInsensitive) == 0)
        m_drivingDirection = 1;
    m_country = value;
    emit countryChanged(value);
}

void Settings::setLocale(const QString &value) { assign(m_locale, value, &Settings::localeChanged); }
void Settings::setDateFormat(const QString &value) { assign(m_dateFormat, value, &Settings::dateFormatChanged); }
void Settings::setTimeFormat(const QString &value) { assign(m_timeFormat, value, &Settings::timeFormatChanged); }
void Settings::setRegionDataSetByUser(bool value)
{
    assign(m_regionDataSetByUser, value, &Settings::regionDataSetByUserChanged);
}
void Settings::setTermsAndConditionsAgreed(bool value) { m_termsAndConditionsAgreed = value; }
void Settings::setOrderProcessingContractAgreed(bool value) { m_orderProcessingContractAgreed = value; }
void Settings::setVehicleType(int value) { assign(m_vehicleType, value, &Settings::vehicleTypeChanged); }
void Settings::setRake(float value) { assign(m_rake, value, &Settings::rakeChanged); }
void Settings::setFogRake(float value) { assign(m_fogRake, value, &Settings::fogRakeChanged); }
void Settings::setMountHeight_SAE(int value) { assign(m_mountHeight_SAE, value, &Settings::mountHeight_SAEChanged); }
void Settings::setFogRake_SAE(float value) { assign(m_fogRake_SAE, value, &Settings::fogRake_SAEChanged); }
void Settings::setAdjustmentProcedure_SAE(int value)
{
    assign(m_adjustmentProcedure_SAE, value, &Settings::adjustmentProcedure_SAEChanged);
}
void Settings::setDisplayBrightness(int value)
{
    assign(m_displayBrightness, value, &Settings::displayBrightnessChanged);
}
void Settings::setDisplayTimeout(bool value) { assign(m_displayTimeout, value, &Settings::displayTimeoutChanged); }
void Settings::setInactivityShutdown(bool value)
{
    assign(m_inactivityShutdown, value, &Settings::inactivityShutdownChanged);
}
void Settings::setLightUnit(int value) { assign(m_lightUnit, value, &Settings::lightUnitChanged); }
void Settings::setShowReportLogo(bool value) { assign(m_showReportLogo, value, &Settings::showReportLogoChanged); }
void Settings::setShowReportImages(bool value)
{
    assign(m_showReportImages, value, &Settings::showReportImagesChanged);
}
void Settings::setNiveauCompensation(int value)
{
    assign(m_niveauCompensation, value, &Settings::niveauCompensationChanged);
}
void Settings::setNiveauPitchInPercent(float value)
{
    assign(m_niveauPitchInPercent, value, &Settings::niveauPitchInPercentChanged);
}
void Settings::setNiveauRollInPercent(float value)
{
    assign(m_niveauRollInPercent, value, &Settings::niveauRollInPercentChanged);
}
void Settings::setSettingsCheckedAtStartup(bool value)
{
    assign(m_settingsCheckedAtStartup, value, &Settings::settingsCheckedAtStartupChanged);
}
void Settings::setUseDHCP(int value) { assign(m_useDHCP, value, &Settings::useDHCPChanged); }
void Settings::setIpAddr(const QString &value) { assign(m_ipAddr, value, &Settings::ipAddrChanged); }
void Settings::setNetmask(const QString &value) { assign(m_netmask, value, &Settings::netmaskChanged); }
void Settings::setStdGateway(const QString &value) { assign(m_stdGateway, value, &Settings::stdGatewayChanged); }
void Settings::setFavoredDns(const QString &value) { assign(m_favoredDns, value, &Settings::favoredDnsServerChanged); }
void Settings::setOptionalDns(const QString &value) { assign(m_optionalDns, value, &Settings::optionalDnsChanged); }
void Settings::setWlanEnc(const QString &value) { assign(m_wlanEnc, value, &Settings::wlanEncChanged); }
void Settings::setSftpServer(const QString &value) { assign(m_sftpServer, value, &Settings::sftpServerChanged); }
void Settings::setMailUseCustomSettings(int value)
{
    assign(m_mailUseCustomSettings, value, &Settings::mailUseCustomSettingsChanged);
}
void Settings::setMailPort(int value) { assign(m_mailPort, value, &Settings::mailPortChanged); }

void Settings::setTermsAndConditionsDate(const QDateTime &date) { m_termsAndConditionsDate = date; }
void Settings::setOrderProcessingContractDate(const QDateTime &date) { m_orderProcessingContractDate = date; }

void Settings::setTermsAndConditionsAgreedCurrentDate()
{
    setTermsAndConditionsDate(QDateTime::currentDateTime());
}

void Settings::setOrderProcessingContractAgreedCurrentDate()
{
    setOrderProcessingContractDate(QDateTime::currentDateTime());
}

// An index outside the table is ignored. Names and hashes are tied by slot number only. The
// no-password marker is derived from the name, so after a rename the hash of a user without a
// password has to be set anew.
void Settings::setUserName(int uid, const QString &name)
{
    if (uid >= 0 && uid < kUserSlots)
        m_userNames[uid] = name;
}

void Settings::setUserPW(int uid, const QString &hash)
{
    if (uid >= 0 && uid < kUserSlots)
        m_userPws[uid] = hash;
}

// The higher of the two versions is written: 1.4 in the file becomes 1.7, while 1.9 stays 1.9, so
// the newer program does not take its own file for an old one.
void Settings::writeVersion(QSettings &settings) const
{
    // A file written by a newer program keeps its number.
    const QVersionNumber &version = m_storedVersion > s_Version ? m_storedVersion : s_Version;
    settings.setValue(kVersionKey, version.toString());
}

// Gives a new file its version with the first group saved. Without it the next start would read
// 0.0 and migrate current values. An existing number is left alone, since saving one group says
// nothing about the layout of the others.
void Settings::ensureVersion(QSettings &settings) const
{
    if (!settings.contains(kVersionKey))
        writeVersion(settings);
}

bool Settings::writeFile(const std::function<void(QSettings &)> &write) const
{
    std::string cause;
    if (writeSettingsFile(write, cause))
        return true;
    CSysLogger::log("Settings: not saved, the file keeps what it held: %s", cause.c_str());
    return false;
}

// Common path of the saves. On failure memory returns to what the file holds, so the two do not
// drift apart, and saveFailed is emitted last, when the getters already show the old values.
bool Settings::store(const std::function<void(QSettings &)> &write, const std::function<void(QSettings &)> &readBack)
{
    // A file of an older layout takes no single group (see initialize()),
    // and what is read back from it needs its migration again.
    const bool whole = m_wholeFileDue;
    // When the whole file is due, `write` is replaced and not extended, as writeAll covers what it
    // would write. A failure leaves the flag set, so the next save tries the whole file again.
    if (writeFile(whole ? [this](QSettings &file) { writeAll(file); } : write)) {
        m_wholeFileDue = false;
        return true;
    }
    if (whole) {
        revert([this](QSettings &file) {
            readAll(file);
            migrate();
        });
    } else {
        revert(readBack);
    }
    emit saveFailed();
    return false;
}

// Loading sets members without signals, so the declared properties are read before and after the
// read-back and compared. Only those that differ are announced; without this QML would keep
// showing values that were not saved.
void Settings::revert(const std::function<void(QSettings &)> &readBack)
{
    const QMetaObject *meta = metaObject();
    const int first = meta->propertyOffset();
    QVariantList before;
    for (int i = first; i < meta->propertyCount(); ++i)
        before << meta->property(i).read(this);
    {
        QSettings file;
        readBack(file);
    }
    for (int i = first; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = property.read(this);
        if (!property.hasNotifySignal() || value == before.at(i - first))
            continue;
        const QMetaMethod changed = property.notifySignal();
        // A signal without parameters, such as wlanPasswdChanged, is invoked bare. Others get the
        // new value as their one argument; the type name in QGenericArgument has to match the
        // parameter.
        if (changed.parameterCount() == 0)
            changed.invoke(this, Qt::DirectConnection);
        else
            changed.invoke(this, Qt::DirectConnection, QGenericArgument(value.typeName(), value.constData()));
    }
}

// writeVersion comes first and overwrites the number. Left to ensureVersion, a file at 1.4 would
// keep that number beside current values and be migrated again at the next start. Device and users
// have writers of their own because they do more than save a table.
void Settings::writeAll(QSettings &settings) const
{
    writeVersion(settings);
    for (const Group *group : {&companyGroup(), &regionGroup(), &vehicleGroup()})
        saveGroup(settings, *group);
    writeDevice(settings);
    writeUsers(settings);
    saveGroup(settings, networkGroup());
    saveGroup(settings, mailGroup());
}

// Does not read the version: for an old file store runs migrate right after this, against the
// m_storedVersion read at start.
void Settings::readAll(QSettings &settings)
{
    for (const Group *group : {&companyGroup(), &regionGroup(), &vehicleGroup(), &deviceGroup()})
        loadGroup(settings, *group);
    readStoredUsers(settings);
    loadGroup(settings, networkGroup());
    loadGroup(settings, mailGroup());
}

bool Settings::saveGlobalSettings()
{
    return store([this](QSettings &file) { writeVersion(file); }, [](QSettings &) {});
}

// A file without a version counts as 0.0, below the first step, so migrate runs them all.
void Settings::loadGlobalSettings()
{
    QSettings settings;
    if (settings.contains(kVersionKey)) {
        m_storedVersion = QVersionNumber::fromString(settings.value(kVersionKey).toString());
        CSysLogger::log("Settings: Version read: %s", versionText(m_storedVersion).constData());
    } else {
        m_storedVersion = QVersionNumber(0, 0);
        CSysLogger::log("Settings: Version read: missing, old legacy version.");
    }
}

// Shared by companyGroup and the 1.5 migration step, so a text added here is both stored and
// migrated. The array length is part of the type and has to grow with it.
const std::array<EncryptedSetting Settings::*, 8> &Settings::companyTexts()
{
    static const std::array<EncryptedSetting Settings::*, 8> texts = {
        &Settings::m_companyName,  &Settings::m_companyStreet, &Settings::m_companyZip,   &Settings::m_companyLocation,
        &Settings::m_companyPhone, &Settings::m_companyFax,    &Settings::m_companyEmail, &Settings::m_companyWebsite};
    return texts;
}

// Built on the first call and kept until the program ends, like the other group tables, so
// references and pointers to it stay valid. The items come from the member pointers through Item's
// one-argument constructor.
const Settings::Group &Settings::companyGroup()
{
    static const Group group{QStringLiteral("company"),
                             std::vector<Item>(companyTexts().begin(), companyTexts().end())};
    return group;
}

// A reset runs the items through their setters, so resetting the country from GB also sets the
// driving direction to 1.
const Settings::Group &Settings::regionGroup()
{
    static const Group group{
        QStringLiteral("region"),
        {
            {"termsAndConditions", &Settings::m_termsAndConditionsAgreed, false,
             &Settings::setTermsAndConditionsAgreed},
            {"termsAndConditionsDate", &Settings::m_termsAndConditionsDate, QDateTime(),
             &Settings::setTermsAndConditionsDate},
            {"orderProcessingContract", &Settings::m_orderProcessingContractAgreed, false,
             &Settings::setOrderProcessingContractAgreed},
            {"orderProcessingContractDate", &Settings::m_orderProcessingContractDate, QDateTime(),
             &Settings::setOrderProcessingContractDate},
            {"locale", &Settings::m_locale, QStringLiteral("de_DE"), &Settings::setLocale},
            {"country", &Settings::m_country, QStringLiteral("DE"), &Settings::setCountry},
            {"regionDataSetByUser", &Settings::m_regionDataSetByUser, false, &Settings::setRegionDataSetByUser},
            {"dateFormat", &Settings::m_dateFormat, QStringLiteral("dd.MM.yyyy"), &Settings::setDateFormat},
            {"timeFormat", &Settings::m_timeFormat, QStringLiteral("hh:mm"), &Settings::setTimeFormat},
        }};
    return group;
}

// The keys are fixed by existing files: rakeSAE holds m_mountHeight_SAE and lightCharacteristicSAE
// holds m_adjustmentProcedure_SAE. Renaming a key to match its member would lose the stored value.
const Settings::Group &Settings::vehicleGroup()
{
    static const Group group{
        QStringLiteral("vehicle"),
        {
            {"vehicleType", &Settings::m_vehicleType, 1, &Settings::setVehicleType},
            {"rake", &Settings::m_rake, 1.0f, &Settings::setRake},
            {"fogRake", &Settings::m_fogRake, 2.0f, &Settings::setFogRake},
            // A reset keeps the SAE values.
            {"rakeSAE", &Settings::m_mountHeight_SAE, 0},
            {"fogRakeSAE", &Settings::m_fogRake_SAE, 100.0f},
            {"lightCharacteristicSAE", &Settings::m_adjustmentProcedure_SAE, 0},
            {"drivingDirection", &Settings::m_drivingDirection, 1, &Settings::setDrivingDirection},
        }};
    return group;
}

const Settings::Group &Settings::deviceGroup()
{
    // A default needs the exact type of its member, hence int(Off) and 0.0f, because T is deduced
    // from both.
    static const Group group{
        QStringLiteral("device"),
        {
            {"displayBrightness", &Settings::m_displayBrightness, 100, &Settings::setDisplayBrightness},
            {"displayTimeout", &Settings::m_displayTimeout, true, &Settings::setDisplayTimeout},
            {"inactivityShutdown", &Settings::m_inactivityShutdown, true, &Settings::setInactivityShutdown},
            {"lightUnit", &Settings::m_lightUnit, 0, &Settings::setLightUnit},
            // A reset keeps the niveau values.
            {"niveauCompensation", &Settings::m_niveauCompensation, int(Off)},
            {"niveauPitchInPercent", &Settings::m_niveauPitchInPercent, 0.0f},
            {"niveauRollInPercent", &Settings::m_niveauRollInPercent, 0.0f},
            {"showReportLogo", &Settings::m_showReportLogo, true, &Settings::setShowReportLogo},
            {"showReportImages", &Settings::m_showReportImages, true, &Settings::setShowReportImages},
        }};
    return group;
}

// The plain values of group "users"; its arrays and group "userPws" follow
// in saveUserSettings() and loadUserSettings(). Nothing resets them.
const Settings::Group &Settings::usersGroup()
{
    static const Group group{
        QStringLiteral("users"),
        {
            {"activeUserId", &Settings::m_activeUserId, -1},
            {"stayLoggedIn", &Settings::m_stayLoggedIn, false},
        }};
    return group;
}

// The two enciphered texts bring their own keys and defaults. checkNetworkSettings reads wlanEnc,
// useDHCP and the addresses straight from the file, so those keys appear in both places and have
// to stay equal.
const Settings::Group &Settings::networkGroup()
{
    static const Group group{
        QStringLiteral("network"),
        {
            {"useDHCP", &Settings::m_useDHCP, 1, &Settings::setUseDHCP},
            {"ipAddr", &Settings::m_ipAddr, kNoAddress, &Settings::setIpAddr},
            {"netmask", &Settings::m_netmask, kNoAddress, &Settings::setNetmask},
            {"stdGateway", &Settings::m_stdGateway, kNoAddress, &Settings::setStdGateway},
            {"favoredDns", &Settings::m_favoredDns, kNoAddress, &Settings::setFavoredDns},
            {"optionalDns", &Settings::m_optionalDns, kNoAddress, &Settings::setOptionalDns},
            {"sftpServer", &Settings::m_sftpServer, QString(), &Settings::setSftpServer},
            {&Settings::m_wlanSSID},
            {"wlanEnc", &Settings::m_wlanEnc, QString(), &Settings::setWlanEnc},
            {&Settings::m_wlanPasswd},
        }};
    return group;
}

const Settings::Group &Settings::mailGroup()
{
    static const Group group{
        QStringLiteral("mail"),
        {
            {&Settings::m_mailRecipient},
            {"mailUseCustomSettings", &Settings::m_mailUseCustomSettings, 0, &Settings::setMailUseCustomSettings},
            {&Settings::m_mailHost},
            {"mailPort", &Settings::m_mailPort, 587, &Settings::setMailPort},
            {&Settings::m_mailFrom},
            {&Settings::m_mailUser},
            {&Settings::m_mailPW},
        }};
    return group;
}

// beginGroup and endGroup have to pair up: a group left open would prefix the keys of whatever is
// read next from the same object.
void Settings::loadGroup(QSettings &settings, const Group &group)
{
    settings.beginGroup(group.name);
    for (const Item &item : group.items)
        item.load(*this, settings);
    settings.endGroup();
}

// ensureVersion has to come before beginGroup. Inside group "mail" its key would become
// "mail/global/settingsVersion", which loadGlobalSettings does not look for.
void Settings::saveGroup(QSettings &settings, const Group &group) const
{
    ensureVersion(settings);
    settings.beginGroup(group.name);
    for (const Item &item : group.items)
        item.save(*this, settings);
    settings.endGroup();
}

// One plain group: its values written, or read back when that fails.
bool Settings::storeGroup(const Group &group)
{
    return store([&](QSettings &file) { saveGroup(file, group); }, [&](QSettings &file) { loadGroup(file, group); });
}

// Changes memory only. Plain items go through their setters, with the signals and side effects
// these have; items without a setter keep their value.
void Settings::resetGroup(const Group &group)
{
    for (const Item &item : group.items)
        item.reset(*this);
}

bool Settings::saveCompanySettings()
{
    return storeGroup(companyGroup());
}

void Settings::loadCompanySettings()
{
    QSettings settings;
    loadGroup(settings, companyGroup());
}

bool Settings::saveRegionSettings()
{
    return storeGroup(regionGroup());
}

void Settings::loadRegionSettings()
{
    QSettings settings;
    loadGroup(settings, regionGroup());
}

bool Settings::saveVehicleSettings()
{
    return storeGroup(vehicleGroup());
}

void Settings::loadVehicleSettings()
{
    QSettings settings;
    loadGroup(settings, vehicleGroup());
}

// The extra key is removed by its full path, which works because saveGroup has closed the group
// again. No item of the group loads it; where it is absent, remove does nothing.
void Settings::writeDevice(QSettings &settings) const
{
    saveGroup(settings, deviceGroup());
    settings.remove(QStringLiteral("device/drivingBrightness"));
}

bool Settings::saveDeviceSettings()
{
    return store([this](QSettings &file) { writeDevice(file); },
                 [this](QSettings &file) { loadGroup(file, deviceGroup()); });
}

void Settings::loadDeviceSettings()
{
    QSettings settings;
    loadGroup(settings, deviceGroup());
}

// saveGroup closes the group, so it is opened again for the array. All six slots are written,
// empty ones too, so a cleared name replaces the old one. QSettings counts array entries from 1 in
// the file: slot 0 is users/user/1/userName.
void Settings::writeUsers(QSettings &settings) const
{
    saveGroup(settings, usersGroup());
    settings.beginGroup(usersGroup().name);
    settings.beginWriteArray(QStringLiteral("user"));
    for (int i = 0; i < kUserSlots; ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("userName"), m_userNames[i]);
    }
    settings.endArray();
    settings.endGroup();

    settings.beginGroup(QStringLiteral("userPws"));
    settings.setValue(QStringLiteral("defaultUserPw"), m_defaultUserPw);
    settings.beginWriteArray(QStringLiteral("pw"));
    for (int i = 0; i < kUserSlots; ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("userPw"), m_userPws[i]);
    }
    settings.endArray();
    settings.endGroup();
}

bool Settings::saveUserSettings()
{
    return store([this](QSettings &file) { writeUsers(file); }, [this](QSettings &file) { readStoredUsers(file); });
}

// Used for the read-back after a failed save. If the file lists three names and a fourth was set
// in memory, readUsers alone would touch slots 0 to 2 and leave the fourth in place.
void Settings::readStoredUsers(QSettings &settings)
{
    // A slot that the file does not fill is empty, whatever a failed save
    // put there.
    m_userNames.fill(QString());
    m_userPws.fill(QString());
    readUsers(settings);
}

void Settings::loadUserSettings()
{
    QSettings settings;
    readUsers(settings);
}

void Settings::readUsers(QSettings &settings)
{
    loadGroup(settings, usersGroup());
    settings.beginGroup(usersGroup().name);
    // The table has six slots; entries of a longer array in the file are ignored.
    const int users = std::min(settings.beginReadArray(QStringLiteral("user")), kUserSlots);
    for (int i = 0; i < users; ++i) {
        settings.setArrayIndex(i);
        m_userNames[i] = settings.value(QStringLiteral("userName"), m_userNames[i]).toString();
    }
    settings.endArray();
    settings.endGroup();

    settings.beginGroup(QStringLiteral("userPws"));
    // The default is costly to compute: only when the key is missing.
    m_defaultUserPw = settings.contains(QStringLiteral("defaultUserPw"))
                          ? settings.value(QStringLiteral("defaultUserPw")).toString()
                          : PwHashCalculator::defaultEmptyPasswordHash();
    // A hash array shorter than the names is filled up: with four names and three hashes, slot 3
    // gets the no-password marker derived from its name. A slot without a name is then left as it
    // is, and hashes beyond the number of names are ignored.
    const int pws = settings.beginReadArray(QStringLiteral("pw"));
    for (int i = 0; i < users; ++i) {
        if (i < pws) {
            settings.setArrayIndex(i);
            m_userPws[i] = settings.value(QStringLiteral("userPw")).toString();
        } else if (!m_userNames[i].isEmpty()) {
            m_userPws[i] = PwHashCalculator::emptyPasswordHash(m_userNames[i]);
        }
    }
    settings.endArray();
    settings.endGroup();
}

bool Settings::saveNetworkSettings()
{
    if (!storeGroup(networkGroup()))
        return false;
    networkSaved();
    return true;
}

// Also called after the whole-file writes of save and initialize, since these include the network
// group.
void Settings::networkSaved()
{
    Vyx5NetworkLogger::logSettings(this, false);
    emit wlanPasswdChanged();
}

void Settings::loadNetworkSettings()
{
    {
        QSettings settings;
        loadGroup(settings, networkGroup());
    }
    Vyx5NetworkLogger::logSettings(this, true);
}

bool Settings::saveMailSettings()
{
    return storeGroup(mailGroup());
}

void Settings::loadMailSettings()
{
    QSettings settings;
    loadGroup(settings, mailGroup());
}

// Resets memory, then saves. If the write fails, the read-back undoes the reset, so false means
// that the stored values are back in memory. The other resets work alike.
bool Settings::resetCompanySettings()
{
    resetGroup(companyGroup());
    return saveCompanySettings();
}

bool Settings::resetRegionSettings()
{
    resetGroup(regionGroup());
    return saveRegionSettings();
}

bool Settings::resetVehicleSettings()
{
    resetGroup(vehicleGroup());
    return saveVehicleSettings();
}

bool Settings::resetDeviceSettings()
{
    resetGroup(deviceGroup());
    return saveDeviceSettings();
}

// `log` controls only the line about clearing. factoryReset passes false, having logged a line of
// its own.
bool Settings::clearNetworkSettings(bool log)
{
    resetGroup(networkGroup());
    if (log)
        Vyx5NetworkLogger::logInfo("Clear network settings");
    return saveNetworkSettings();
}

bool Settings::clearMailSettings()
{
    resetGroup(mailGroup());
    return saveMailSettings();
}

// User names, hashes and the login state are left as they are. The history database is deleted
// whether or not the groups were saved.
bool Settings::factoryReset()
{
    Vyx5NetworkLogger::logInfo("Factory reset of settings");
    // Each reset on its own: a group the card refuses keeps its stored values.
    bool saved = resetCompanySettings();
    // The reset stands left of &&, so it runs even when an earlier one failed; the other way
    // round, one failure would skip the rest.
    saved = resetRegionSettings() && saved;
    saved = resetVehicleSettings() && saved;
    saved = resetDeviceSettings() && saved;
    saved = clearNetworkSettings(false) && saved;
    saved = clearMailSettings() && saved;
    HistoryDatabase::deleteDatabase();
    return saved;
}

// Writes all groups in one go, so the file changes completely or not at all, and a failure
// restores them all from it. The network group is part of this, hence the same log and signal as
// in saveNetworkSettings.
bool Settings::save()
{
    if (!store([this](QSettings &file) { writeAll(file); }, [this](QSettings &file) { readAll(file); }))
        return false;
    networkSaved();
    return true;
}
