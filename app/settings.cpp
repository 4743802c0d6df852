#include "settings.h"

#include "csyslogger.h"
#include "historydatabase.h"
#include "pwhashcalculator.h"
#include "vyx5networklogger.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegExp>
#include <QSettings>
#include <algorithm>
#include <array>
#include <functional>
#include <utility>

const QVersionNumber Settings::s_Version(1, 7);

namespace {

constexpr quint64 kCipherKey = 0x7A3C19E4B2D60F58ULL;
constexpr int kUserSlots = 6;
const QString kNoAddress = QStringLiteral("0.0.0.0");
const QString kVersionKey = QStringLiteral("global/settingsVersion");

QByteArray versionText(const QVersionNumber &version)
{
    return version.toString().toUtf8();
}

} // namespace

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
    if (!hadKeys) {
        CSysLogger::log("Settings: Initial settings created.");
        return;
    }
    migrate();
    // The file still holds values in their older form under the old version:
    // rewrite it whole now, before a single group save could mix both forms.
    if (m_storedVersion < s_Version)
        save();
}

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
             for (EncryptedSetting *item : companyItems())
                 item->revert();
         }},
        {QVersionNumber(1, 6), none},
        {QVersionNumber(1, 7), none},
    };
    for (const auto &[version, action] : steps) {
        if (QVersionNumber::compare(m_storedVersion, version) >= 0)
            continue;
        CSysLogger::log("Settings: Migration step to version %s", versionText(version).constData());
        if (action)
            action();
    }
}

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

int Settings::countryCode(const QString &country)
{
    static const std::pair<const char *, int> codes[] = {
        {"CZ", 4},  {"DK", 5},  {"DE", 10}, {"GB", 7},  {"ES", 21}, {"FI", 8},  {"FR", 9},  {"HU", 13},
        {"IT", 14}, {"NL", 6},  {"NO", 15}, {"US", 0},  {"PL", 16}, {"PT", 17}, {"RO", 18}, {"SE", 22},
        {"TR", 23},
    };
    for (const auto &[name, code] : codes)
        if (country == QLatin1String(name))
            return code;
    return 7;
}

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
    data.lightUnitIsLux = m_lightUnit == 0;
    return data;
}

bool Settings::areCompanySettingsValid() const
{
    return !companyName().isEmpty() && !companyStreet().isEmpty() && !companyZip().isEmpty() &&
           !companyLocation().isEmpty() && !companyPhone().isEmpty();
}

bool Settings::areNetworkSettingsValid() const
{
    return checkNetworkSettings() == 0;
}

bool Settings::isMailAddressValid(const QString &mailAddress) const
{
    // exactMatch covers the whole text: a trailing line end never passes.
    QRegExp pattern(QStringLiteral("^[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}$"), Qt::CaseInsensitive, QRegExp::RegExp);
    return pattern.exactMatch(mailAddress);
}

template <typename T>
void Settings::assign(T &member, const T &value, void (Settings::*changed)(T))
{
    if (member == value)
        return;
    member = value;
    emit(this->*changed)(value);
}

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

void Settings::writeVersion(QSettings &settings) const
{
    // A file written by a newer program keeps its number.
    const QVersionNumber &version = m_storedVersion > s_Version ? m_storedVersion : s_Version;
    settings.setValue(kVersionKey, version.toString());
}

void Settings::ensureVersion(QSettings &settings) const
{
    if (!settings.contains(kVersionKey))
        writeVersion(settings);
}

void Settings::saveGlobalSettings()
{
    QSettings settings;
    writeVersion(settings);
}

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

std::array<EncryptedSetting *, 8> Settings::companyItems()
{
    return {&m_companyName,  &m_companyStreet, &m_companyZip,   &m_companyLocation,
            &m_companyPhone, &m_companyFax,    &m_companyEmail, &m_companyWebsite};
}

void Settings::saveCompanySettings()
{
    QSettings settings;
    ensureVersion(settings);
    settings.beginGroup(QStringLiteral("company"));
    for (const EncryptedSetting *item : companyItems())
        item->save(settings);
}

void Settings::loadCompanySettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("company"));
    for (EncryptedSetting *item : companyItems())
        item->load(settings);
}

void Settings::saveRegionSettings()
{
    QSettings settings;
    ensureVersion(settings);
    settings.beginGroup(QStringLiteral("region"));
    settings.setValue(QStringLiteral("termsAndConditions"), m_termsAndConditionsAgreed);
    settings.setValue(QStringLiteral("termsAndConditionsDate"), m_termsAndConditionsDate);
    settings.setValue(QStringLiteral("orderProcessingContract"), m_orderProcessingContractAgreed);
    settings.setValue(QStringLiteral("orderProcessingContractDate"), m_orderProcessingContractDate);
    settings.setValue(QStringLiteral("locale"), m_locale);
    settings.setValue(QStringLiteral("country"), m_country);
    settings.setValue(QStringLiteral("regionDataSetByUser"), m_regionDataSetByUser);
    settings.setValue(QStringLiteral("dateFormat"), m_dateFormat);
    settings.setValue(QStringLiteral("timeFormat"), m_timeFormat);
}

void Settings::loadRegionSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("region"));
    m_termsAndConditionsAgreed = settings.value(QStringLiteral("termsAndConditions"), false).toBool();
    m_termsAndConditionsDate = settings.value(QStringLiteral("termsAndConditionsDate"), QDateTime()).toDateTime();
    m_orderProcessingContractAgreed = settings.value(QStringLiteral("orderProcessingContract"), false).toBool();
    m_orderProcessingContractDate =
        settings.value(QStringLiteral("orderProcessingContractDate"), QDateTime()).toDateTime();
    m_locale = settings.value(QStringLiteral("locale"), QStringLiteral("de_DE")).toString();
    m_country = settings.value(QStringLiteral("country"), QStringLiteral("DE")).toString();
    m_regionDataSetByUser = settings.value(QStringLiteral("regionDataSetByUser"), false).toBool();
    m_dateFormat = settings.value(QStringLiteral("dateFormat"), QStringLiteral("dd.MM.yyyy")).toString();
    m_timeFormat = settings.value(QStringLiteral("timeFormat"), QStringLiteral("hh:mm")).toString();
}

void Settings::saveVehicleSettings()
{
    QSettings settings;
    ensureVersion(settings);
    settings.beginGroup(QStringLiteral("vehicle"));
    settings.setValue(QStringLiteral("vehicleType"), m_vehicleType);
    settings.setValue(QStringLiteral("rake"), m_rake);
    settings.setValue(QStringLiteral("fogRake"), m_fogRake);
    settings.setValue(QStringLiteral("rakeSAE"), m_mountHeight_SAE);
    settings.setValue(QStringLiteral("fogRakeSAE"), m_fogRake_SAE);
    settings.setValue(QStringLiteral("lightCharacteristicSAE"), m_adjustmentProcedure_SAE);
    settings.setValue(QStringLiteral("drivingDirection"), m_drivingDirection);
}

void Settings::loadVehicleSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("vehicle"));
    m_vehicleType = settings.value(QStringLiteral("vehicleType"), 1).toInt();
    m_drivingDirection = settings.value(QStringLiteral("drivingDirection"), 1).toInt();
    m_rake = static_cast<float>(settings.value(QStringLiteral("rake"), 1.0).toDouble());
    m_fogRake = settings.value(QStringLiteral("fogRake"), 2.0f).toFloat();
    m_mountHeight_SAE = settings.value(QStringLiteral("rakeSAE"), 0).toInt();
    m_fogRake_SAE = settings.value(QStringLiteral("fogRakeSAE"), 100.0f).toFloat();
    m_adjustmentProcedure_SAE = settings.value(QStringLiteral("lightCharacteristicSAE"), 0).toInt();
}

void Settings::saveDeviceSettings()
{
    QSettings settings;
    ensureVersion(settings);
    settings.beginGroup(QStringLiteral("device"));
    settings.setValue(QStringLiteral("displayBrightness"), m_displayBrightness);
    settings.setValue(QStringLiteral("displayTimeout"), m_displayTimeout);
    settings.setValue(QStringLiteral("inactivityShutdown"), m_inactivityShutdown);
    settings.setValue(QStringLiteral("lightUnit"), m_lightUnit);
    settings.setValue(QStringLiteral("niveauCompensation"), m_niveauCompensation);
    settings.setValue(QStringLiteral("niveauPitchInPercent"), m_niveauPitchInPercent);
    settings.setValue(QStringLiteral("niveauRollInPercent"), m_niveauRollInPercent);
    settings.setValue(QStringLiteral("showReportLogo"), m_showReportLogo);
    settings.setValue(QStringLiteral("showReportImages"), m_showReportImages);
    settings.remove(QStringLiteral("drivingBrightness"));
}

void Settings::loadDeviceSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("device"));
    m_displayBrightness = settings.value(QStringLiteral("displayBrightness"), 100).toInt();
    m_displayTimeout = settings.value(QStringLiteral("displayTimeout"), true).toBool();
    m_inactivityShutdown = settings.value(QStringLiteral("inactivityShutdown"), true).toBool();
    m_lightUnit = settings.value(QStringLiteral("lightUnit"), 0).toInt();
    m_niveauCompensation = settings.value(QStringLiteral("niveauCompensation"), 0).toInt();
    m_niveauPitchInPercent = settings.value(QStringLiteral("niveauPitchInPercent"), 0.0f).toFloat();
    m_niveauRollInPercent = settings.value(QStringLiteral("niveauRollInPercent"), 0.0f).toFloat();
    m_showReportLogo = settings.value(QStringLiteral("showReportLogo"), true).toBool();
    m_showReportImages = settings.value(QStringLiteral("showReportImages"), true).toBool();
}

void Settings::saveUserSettings()
{
    QSettings settings;
    ensureVersion(settings);
    settings.beginGroup(QStringLiteral("users"));
    settings.setValue(QStringLiteral("activeUserId"), m_activeUserId);
    settings.setValue(QStringLiteral("stayLoggedIn"), m_stayLoggedIn);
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
}

void Settings::loadUserSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("users"));
    m_activeUserId = settings.value(QStringLiteral("activeUserId"), -1).toInt();
    m_stayLoggedIn = settings.value(QStringLiteral("stayLoggedIn"), false).toBool();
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
}

void Settings::saveNetworkSettings()
{
    {
        QSettings settings;
        ensureVersion(settings);
        settings.beginGroup(QStringLiteral("network"));
        settings.setValue(QStringLiteral("useDHCP"), m_useDHCP);
        settings.setValue(QStringLiteral("ipAddr"), m_ipAddr);
        settings.setValue(QStringLiteral("netmask"), m_netmask);
        settings.setValue(QStringLiteral("stdGateway"), m_stdGateway);
        settings.setValue(QStringLiteral("favoredDns"), m_favoredDns);
        settings.setValue(QStringLiteral("optionalDns"), m_optionalDns);
        settings.setValue(QStringLiteral("sftpServer"), m_sftpServer);
        m_wlanSSID.save(settings);
        settings.setValue(QStringLiteral("wlanEnc"), m_wlanEnc);
        m_wlanPasswd.save(settings);
    }
    Vyx5NetworkLogger::logSettings(this, false);
    emit wlanPasswdChanged();
}

void Settings::loadNetworkSettings()
{
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("network"));
        m_useDHCP = settings.value(QStringLiteral("useDHCP"), 1).toInt();
        m_ipAddr = settings.value(QStringLiteral("ipAddr"), kNoAddress).toString();
        m_netmask = settings.value(QStringLiteral("netmask"), kNoAddress).toString();
        m_stdGateway = settings.value(QStringLiteral("stdGateway"), kNoAddress).toString();
        m_favoredDns = settings.value(QStringLiteral("favoredDns"), kNoAddress).toString();
        m_optionalDns = settings.value(QStringLiteral("optionalDns"), kNoAddress).toString();
        m_wlanSSID.load(settings);
        m_wlanEnc = settings.value(QStringLiteral("wlanEnc"), QString()).toString();
        m_wlanPasswd.load(settings);
        m_sftpServer = settings.value(QStringLiteral("sftpServer"), QString()).toString();
    }
    Vyx5NetworkLogger::logSettings(this, true);
}

void Settings::saveMailSettings()
{
    QSettings settings;
    ensureVersion(settings);
    settings.beginGroup(QStringLiteral("mail"));
    m_mailRecipient.save(settings);
    settings.setValue(QStringLiteral("mailUseCustomSettings"), m_mailUseCustomSettings);
    m_mailHost.save(settings);
    settings.setValue(QStringLiteral("mailPort"), m_mailPort);
    m_mailFrom.save(settings);
    m_mailUser.save(settings);
    m_mailPW.save(settings);
}

void Settings::loadMailSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("mail"));
    m_mailRecipient.load(settings);
    m_mailUseCustomSettings = settings.value(QStringLiteral("mailUseCustomSettings"), 0).toInt();
    m_mailHost.load(settings);
    m_mailPort = settings.value(QStringLiteral("mailPort"), 587).toInt();
    m_mailFrom.load(settings);
    m_mailUser.load(settings);
    m_mailPW.load(settings);
}

void Settings::resetCompanySettings()
{
    for (EncryptedSetting *item : companyItems())
        item->resetToDefault();
    saveCompanySettings();
}

void Settings::resetRegionSettings()
{
    setTermsAndConditionsAgreed(false);
    setOrderProcessingContractAgreed(false);
    setTermsAndConditionsDate(QDateTime());
    setOrderProcessingContractDate(QDateTime());
    setLocale(QStringLiteral("de_DE"));
    setCountry(QStringLiteral("DE"));
    setRegionDataSetByUser(false);
    setDateFormat(QStringLiteral("dd.MM.yyyy"));
    setTimeFormat(QStringLiteral("hh:mm"));
    saveRegionSettings();
}

void Settings::resetVehicleSettings()
{
    setVehicleType(1);
    setRake(1.0f);
    setFogRake(2.0f);
    setDrivingDirection(1);
    saveVehicleSettings();
}

void Settings::resetDeviceSettings()
{
    setDisplayBrightness(100);
    setDisplayTimeout(true);
    setInactivityShutdown(true);
    setLightUnit(0);
    setShowReportLogo(true);
    setShowReportImages(true);
    saveDeviceSettings();
}

void Settings::clearNetworkSettings(bool log)
{
    setUseDHCP(1);
    setIpAddr(kNoAddress);
    setNetmask(kNoAddress);
    setStdGateway(kNoAddress);
    setFavoredDns(kNoAddress);
    setOptionalDns(kNoAddress);
    setWlanSSID(QString());
    setWlanEnc(QString());
    setWlanPasswd(QString());
    setSftpServer(QString());
    if (log)
        Vyx5NetworkLogger::logInfo("Clear network settings");
    saveNetworkSettings();
}

void Settings::clearMailSettings()
{
    m_mailRecipient.resetToDefault();
    setMailUseCustomSettings(0);
    m_mailHost.resetToDefault();
    setMailPort(587);
    m_mailFrom.resetToDefault();
    m_mailUser.resetToDefault();
    m_mailPW.resetToDefault();
    saveMailSettings();
}

void Settings::factoryReset()
{
    Vyx5NetworkLogger::logInfo("Factory reset of settings");
    resetCompanySettings();
    resetRegionSettings();
    resetVehicleSettings();
    resetDeviceSettings();
    clearNetworkSettings(false);
    clearMailSettings();
    HistoryDatabase::deleteDatabase();
}

void Settings::save()
{
    saveGlobalSettings();
    saveCompanySettings();
    saveRegionSettings();
    saveVehicleSettings();
    saveDeviceSettings();
    saveUserSettings();
    saveNetworkSettings();
    saveMailSettings();
}
