#pragma once
// Every persistent setting of the GUI program, held in memory and kept in one
// INI file through QSettings, group by group ("global", "company", "region",
// "vehicle", "device", "users", "userPws", "network", "mail"). Fifteen texts
// stand enciphered in the file. Setters change memory only; the file changes
// when a group is saved, reset or cleared, or on save(), and each such write
// is on the card (file and folders flushed) when it returns. A write that the
// card refuses changes nothing in the file: the save returns false, the
// group's values return to what the file holds (with the change signals of
// the properties that change back) and saveFailed() is emitted. GUI thread
// only.

#include "encryptedsetting.h"
#include "inetworksettings.h"
#include "isettingswrapper.h"
#include "valuecipher.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <QVersionNumber>
#include <array>
#include <functional>

class QSettings;

class Settings : public QObject, public ISettingsWrapper, public INetworkSettings
{
    Q_OBJECT
    Q_PROPERTY(QString companyName READ companyName WRITE setCompanyName NOTIFY companyNameChanged)
    Q_PROPERTY(QString companyStreet READ companyStreet WRITE setCompanyStreet NOTIFY companyStreetChanged)
    Q_PROPERTY(QString companyZip READ companyZip WRITE setCompanyZip NOTIFY companyZipChanged)
    Q_PROPERTY(QString companyLocation READ companyLocation WRITE setCompanyLocation NOTIFY companyLocationChanged)
    Q_PROPERTY(QString companyPhone READ companyPhone WRITE setCompanyPhone NOTIFY companyPhoneChanged)
    Q_PROPERTY(QString companyFax READ companyFax WRITE setCompanyFax NOTIFY companyFaxChanged)
    Q_PROPERTY(QString companyEmail READ companyEmail WRITE setCompanyEmail NOTIFY companyEmailChanged)
    Q_PROPERTY(QString companyWebsite READ companyWebsite WRITE setCompanyWebsite NOTIFY companyWebsiteChanged)
    Q_PROPERTY(QString country READ country WRITE setCountry NOTIFY countryChanged)
    Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY localeChanged)
    Q_PROPERTY(QString dateFormat READ dateFormat WRITE setDateFormat NOTIFY dateFormatChanged)
    Q_PROPERTY(QString timeFormat READ timeFormat WRITE setTimeFormat NOTIFY timeFormatChanged)
    Q_PROPERTY(bool regionDataSetByUser READ regionDataSetByUser WRITE setRegionDataSetByUser NOTIFY regionDataSetByUserChanged)
    Q_PROPERTY(bool termsAndConditionsAgreed READ termsAndConditionsAgreed WRITE setTermsAndConditionsAgreed NOTIFY termsAndConditionsAgreedChanged)
    Q_PROPERTY(bool orderProcessingContractAgreed READ orderProcessingContractAgreed WRITE setOrderProcessingContractAgreed NOTIFY orderProcessingContractAgreedChanged)
    Q_PROPERTY(int vehicleType READ vehicleType WRITE setVehicleType NOTIFY vehicleTypeChanged)
    Q_PROPERTY(int drivingDirection READ drivingDirection WRITE setDrivingDirection)
    Q_PROPERTY(float rake READ rake WRITE setRake NOTIFY rakeChanged)
    Q_PROPERTY(float fogRake READ fogRake WRITE setFogRake NOTIFY fogRakeChanged)
    Q_PROPERTY(int mountHeight_SAE READ mountHeight_SAE WRITE setMountHeight_SAE NOTIFY mountHeight_SAEChanged)
    Q_PROPERTY(float fogRake_SAE READ fogRake_SAE WRITE setFogRake_SAE NOTIFY fogRake_SAEChanged)
    Q_PROPERTY(int adjustmentProcedure_SAE READ adjustmentProcedure_SAE WRITE setAdjustmentProcedure_SAE NOTIFY adjustmentProcedure_SAEChanged)
    Q_PROPERTY(int displayBrightness READ displayBrightness WRITE setDisplayBrightness NOTIFY displayBrightnessChanged)
    Q_PROPERTY(bool displayTimeout READ displayTimeout WRITE setDisplayTimeout NOTIFY displayTimeoutChanged)
    Q_PROPERTY(bool inactivityShutdown READ inactivityShutdown WRITE setInactivityShutdown NOTIFY inactivityShutdownChanged)
    Q_PROPERTY(int lightUnit READ lightUnit WRITE setLightUnit NOTIFY lightUnitChanged)
    Q_PROPERTY(bool showReportLogo READ showReportLogo WRITE setShowReportLogo NOTIFY showReportLogoChanged)
    Q_PROPERTY(bool showReportImages READ showReportImages WRITE setShowReportImages NOTIFY showReportImagesChanged)
    Q_PROPERTY(int niveauCompensation READ niveauCompensation WRITE setNiveauCompensation NOTIFY niveauCompensationChanged)
    Q_PROPERTY(float niveauPitchInPercent READ niveauPitchInPercent WRITE setNiveauPitchInPercent NOTIFY niveauPitchInPercentChanged)
    Q_PROPERTY(float niveauRollInPercent READ niveauRollInPercent WRITE setNiveauRollInPercent NOTIFY niveauRollInPercentChanged)
    Q_PROPERTY(bool settingsCheckedAtStartup READ settingsCheckedAtStartup WRITE setSettingsCheckedAtStartup NOTIFY settingsCheckedAtStartupChanged)
    Q_PROPERTY(int useDHCP READ useDHCP WRITE setUseDHCP NOTIFY useDHCPChanged)
    Q_PROPERTY(QString ipAddr READ ipAddr WRITE setIpAddr NOTIFY ipAddrChanged)
    Q_PROPERTY(QString netmask READ netmask WRITE setNetmask NOTIFY netmaskChanged)
    Q_PROPERTY(QString stdGateway READ stdGateway WRITE setStdGateway NOTIFY stdGatewayChanged)
    Q_PROPERTY(QString favoredDns READ favoredDns WRITE setFavoredDns NOTIFY favoredDnsServerChanged)
    Q_PROPERTY(QString optionalDns READ optionalDns WRITE setOptionalDns NOTIFY optionalDnsChanged)
    Q_PROPERTY(QString wlanSSID READ wlanSSID WRITE setWlanSSID NOTIFY wlanSSIDChanged)
    Q_PROPERTY(QString wlanEnc READ wlanEnc WRITE setWlanEnc NOTIFY wlanEncChanged)
    Q_PROPERTY(QString wlanPasswd READ wlanPasswd WRITE setWlanPasswd NOTIFY wlanPasswdChanged)
    Q_PROPERTY(QString sftpServer READ sftpServer WRITE setSftpServer NOTIFY sftpServerChanged)
    Q_PROPERTY(QString mailRecipient READ mailRecipient WRITE setMailRecipient NOTIFY mailRecipientChanged)
    Q_PROPERTY(int mailUseCustomSettings READ mailUseCustomSettings WRITE setMailUseCustomSettings NOTIFY mailUseCustomSettingsChanged)
    Q_PROPERTY(QString mailHost READ mailHost WRITE setMailHost NOTIFY mailHostChanged)
    Q_PROPERTY(int mailPort READ mailPort WRITE setMailPort NOTIFY mailPortChanged)
    Q_PROPERTY(QString mailFrom READ mailFrom WRITE setMailFrom NOTIFY mailFromChanged)
    Q_PROPERTY(QString mailUser READ mailUser WRITE setMailUser NOTIFY mailUserChanged)
    Q_PROPERTY(QString mailPW READ mailPW WRITE setMailPW)

public:
    enum NiveauCompensationType_t { Off = 0, Automatic = 1, Manual = 2 };
    Q_ENUM(NiveauCompensationType_t)

    // The layout version that this program writes.
    static const QVersionNumber s_Version;

    explicit Settings(QObject *parent = nullptr);
    ~Settings() override;

    // Points QSettings at the settings file before any QSettings object exists:
    // INI format, "<dir>/Varnel Ostrig Solutions GmbH/VYX-V.ini" with <dir> from
    // VYX_SETTINGS_PATH, or the working directory when it is unset or empty.
    static void configureStore();

    // Loads every group, then migrates a file that held keys; a migrated file
    // is saved whole at once (until that succeeds, every save writes the
    // whole file). A missing file is not written here.
    void initialize();
    // Brings values that older layouts stored differently up to s_Version,
    // in memory. Called by initialize().
    void migrate();

    // 0 when the WLAN settings are complete, else the first missing one:
    // 1 SSID, 2 encryption, 3 passphrase, 4 IP address, 5 netmask, 6 gateway,
    // 7 favoured DNS. SSID and passphrase come from memory, the rest from the
    // file's "network" group; with DHCP the addresses are not checked.
    int checkNetworkSettings() const;
    // The numeric code of a country text ("DE" 10, ...); unknown texts give 7.
    static int countryCode(const QString &country);

    // Reset one group to its defaults and save it; false when not saved.
    bool resetCompanySettings();
    bool resetRegionSettings();
    bool resetVehicleSettings(); // the SAE values stay
    bool resetDeviceSettings();  // the niveau values stay

    // The agreement dates: stored when different, without a signal.
    QDateTime termsAndConditionsDate() const { return m_termsAndConditionsDate; }
    void setTermsAndConditionsDate(const QDateTime &date);
    QDateTime orderProcessingContractDate() const { return m_orderProcessingContractDate; }
    void setOrderProcessingContractDate(const QDateTime &date);

    // The device-user table: six slots; index i of both lists is one user.
    int activeUserId() const { return m_activeUserId; }
    bool stayLoggedIn() const { return m_stayLoggedIn; }
    QString defaultUserPw() const { return m_defaultUserPw; }
    const QVector<QString> &userNames() const { return m_userNames; }
    const QVector<QString> &userPws() const { return m_userPws; }

    // ISettingsWrapper
    std::string getUserName() const override;
    int getFixedInt() const override;
    SettingsData getSettingsData() const override;

    QString companyName() const { return m_companyName.value(); }
    QString companyStreet() const { return m_companyStreet.value(); }
    QString companyZip() const { return m_companyZip.value(); }
    QString companyLocation() const { return m_companyLocation.value(); }
    QString companyPhone() const { return m_companyPhone.value(); }
    QString companyFax() const { return m_companyFax.value(); }
    QString companyEmail() const { return m_companyEmail.value(); }
    QString companyWebsite() const { return m_companyWebsite.value(); }
    QString country() const { return m_country; }
    QString locale() const { return m_locale; }
    QString dateFormat() const { return m_dateFormat; }
    QString timeFormat() const { return m_timeFormat; }
    bool regionDataSetByUser() const { return m_regionDataSetByUser; }
    bool termsAndConditionsAgreed() const { return m_termsAndConditionsAgreed; }
    bool orderProcessingContractAgreed() const { return m_orderProcessingContractAgreed; }
    int vehicleType() const { return m_vehicleType; }
    int drivingDirection() const { return m_drivingDirection; }
    float rake() const { return m_rake; }
    float fogRake() const { return m_fogRake; }
    int mountHeight_SAE() const { return m_mountHeight_SAE; }
    float fogRake_SAE() const { return m_fogRake_SAE; }
    int adjustmentProcedure_SAE() const { return m_adjustmentProcedure_SAE; }
    int displayBrightness() const { return m_displayBrightness; }
    bool displayTimeout() const { return m_displayTimeout; }
    bool inactivityShutdown() const { return m_inactivityShutdown; }
    int lightUnit() const { return m_lightUnit; }
    bool showReportLogo() const { return m_showReportLogo; }
    bool showReportImages() const { return m_showReportImages; }
    int niveauCompensation() const { return m_niveauCompensation; }
    float niveauPitchInPercent() const { return m_niveauPitchInPercent; }
    float niveauRollInPercent() const { return m_niveauRollInPercent; }
    bool settingsCheckedAtStartup() const { return m_settingsCheckedAtStartup; }
    int useDHCP() const override { return m_useDHCP; }
    QString ipAddr() const override { return m_ipAddr; }
    QString netmask() const override { return m_netmask; }
    QString stdGateway() const override { return m_stdGateway; }
    QString favoredDns() const override { return m_favoredDns; }
    QString optionalDns() const override { return m_optionalDns; }
    QString wlanSSID() const override { return m_wlanSSID.value(); }
    QString wlanEnc() const override { return m_wlanEnc; }
    QString wlanPasswd() const { return m_wlanPasswd.value(); }
    QString sftpServer() const override { return m_sftpServer; }
    QString mailRecipient() const { return m_mailRecipient.value(); }
    int mailUseCustomSettings() const { return m_mailUseCustomSettings; }
    QString mailHost() const { return m_mailHost.value(); }
    int mailPort() const { return m_mailPort; }
    QString mailFrom() const { return m_mailFrom.value(); }
    QString mailUser() const { return m_mailUser.value(); }
    QString mailPW() const { return m_mailPW.value(); }

    // True when company name, street, zip, location and phone are all set.
    Q_INVOKABLE bool areCompanySettingsValid() const;
    // The countries of countryCode's table for the region choice, each as
    // {"code": stored code, "name": translated name}, sorted by name in the
    // current locale.
    Q_INVOKABLE QVariantList countries() const;
    // True when checkNetworkSettings() finds nothing missing.
    Q_INVOKABLE bool areNetworkSettingsValid() const;
    // True when the whole text is one mail address (any case).
    Q_INVOKABLE bool isMailAddressValid(const QString &mailAddress) const;

public slots:
    // Enciphered items, drivingDirection and mailPW: stored without a signal.
    void setCompanyName(const QString &value) { m_companyName.setValue(value); }
    void setCompanyStreet(const QString &value) { m_companyStreet.setValue(value); }
    void setCompanyZip(const QString &value) { m_companyZip.setValue(value); }
    void setCompanyLocation(const QString &value) { m_companyLocation.setValue(value); }
    void setCompanyPhone(const QString &value) { m_companyPhone.setValue(value); }
    void setCompanyFax(const QString &value) { m_companyFax.setValue(value); }
    void setCompanyEmail(const QString &value) { m_companyEmail.setValue(value); }
    void setCompanyWebsite(const QString &value) { m_companyWebsite.setValue(value); }
    // As the others, and switches the driving direction to the left for "GB"
    // (any case) and back to the right when leaving "GB", without a signal.
    void setCountry(const QString &value);
    void setLocale(const QString &value);
    void setDateFormat(const QString &value);
    void setTimeFormat(const QString &value);
    void setRegionDataSetByUser(bool value);
    // Stored when different, without a signal.
    void setTermsAndConditionsAgreed(bool value);
    void setOrderProcessingContractAgreed(bool value);
    void setVehicleType(int value);
    void setDrivingDirection(int value) { m_drivingDirection = value; }
    void setRake(float value);
    void setFogRake(float value);
    void setMountHeight_SAE(int value);
    void setFogRake_SAE(float value);
    void setAdjustmentProcedure_SAE(int value);
    void setDisplayBrightness(int value);
    void setDisplayTimeout(bool value);
    void setInactivityShutdown(bool value);
    void setLightUnit(int value);
    void setShowReportLogo(bool value);
    void setShowReportImages(bool value);
    void setNiveauCompensation(int value);
    void setNiveauPitchInPercent(float value);
    void setNiveauRollInPercent(float value);
    void setSettingsCheckedAtStartup(bool value);
    void setUseDHCP(int value);
    void setIpAddr(const QString &value);
    void setNetmask(const QString &value);
    void setStdGateway(const QString &value);
    void setFavoredDns(const QString &value);
    void setOptionalDns(const QString &value);
    void setWlanSSID(const QString &value) { m_wlanSSID.setValue(value); }
    void setWlanEnc(const QString &value);
    void setWlanPasswd(const QString &value) { m_wlanPasswd.setValue(value); }
    void setSftpServer(const QString &value);
    void setMailRecipient(const QString &value) { m_mailRecipient.setValue(value); }
    void setMailUseCustomSettings(int value);
    void setMailHost(const QString &value) { m_mailHost.setValue(value); }
    void setMailPort(int value);
    void setMailFrom(const QString &value) { m_mailFrom.setValue(value); }
    void setMailUser(const QString &value) { m_mailUser.setValue(value); }
    void setMailPW(const QString &value) { m_mailPW.setValue(value); }

    // Set the agreement date to now.
    void setTermsAndConditionsAgreedCurrentDate();
    void setOrderProcessingContractAgreedCurrentDate();

    // The user table: stored without a signal; a uid outside 0..5 changes nothing.
    void setActiveUserId(int uid) { m_activeUserId = uid; }
    void setStayLoggedIn(bool stay) { m_stayLoggedIn = stay; }
    void setDefaultUserPW(const QString &hash) { m_defaultUserPw = hash; }
    void setUserName(int uid, const QString &name);
    void setUserPW(int uid, const QString &hash);

    // One group each. Loads emit no signals; saves write every key of the
    // group and return false when the file keeps what it held.
    bool saveGlobalSettings();
    void loadGlobalSettings();
    bool saveCompanySettings();
    void loadCompanySettings();
    bool saveRegionSettings();
    void loadRegionSettings();
    bool saveVehicleSettings();
    void loadVehicleSettings();
    bool saveDeviceSettings();
    void loadDeviceSettings();
    bool saveUserSettings();
    void loadUserSettings();
    // Both also write the network settings to the WLAN log (a save only
    // once it is written).
    bool saveNetworkSettings();
    void loadNetworkSettings();
    bool saveMailSettings();
    void loadMailSettings();

    // Network values to their defaults (through the setters) and saved;
    // `log` also notes it in the WLAN log. False when not saved.
    bool clearNetworkSettings(bool log);
    // Mail values to their defaults and saved; false when not saved.
    bool clearMailSettings();
    // Every group but the users and "global" to its defaults (niveau and SAE
    // values kept), saved, and the history database deleted; false when a
    // group could not be saved (it keeps its stored values).
    bool factoryReset();
    // Saves every group in one write; false when not saved.
    bool save();

signals:
    void companyNameChanged(QString value);
    void companyStreetChanged(QString value);
    void companyZipChanged(QString value);
    void companyLocationChanged(QString value);
    void companyPhoneChanged(QString value);
    void companyFaxChanged(QString value);
    void companyEmailChanged(QString value);
    void companyWebsiteChanged(QString value);
    void countryChanged(QString value);
    void localeChanged(QString value);
    void dateFormatChanged(QString value);
    void timeFormatChanged(QString value);
    void regionDataSetByUserChanged(bool value);
    void termsAndConditionsAgreedChanged(bool value);
    void orderProcessingContractAgreedChanged(bool value);
    void vehicleTypeChanged(int value);
    void drivingDirectionChanged(int value);
    void rakeChanged(float value);
    void fogRakeChanged(float value);
    void mountHeight_SAEChanged(int value);
    void fogRake_SAEChanged(float value);
    void adjustmentProcedure_SAEChanged(int value);
    void displayBrightnessChanged(int value);
    void displayTimeoutChanged(bool value);
    void inactivityShutdownChanged(bool value);
    void lightUnitChanged(int value);
    void showReportLogoChanged(bool value);
    void showReportImagesChanged(bool value);
    void niveauCompensationChanged(int value);
    void niveauPitchInPercentChanged(float value);
    void niveauRollInPercentChanged(float value);
    void settingsCheckedAtStartupChanged(bool value);
    void useDHCPChanged(int value);
    void ipAddrChanged(QString value);
    void netmaskChanged(QString value);
    void stdGatewayChanged(QString value);
    void favoredDnsServerChanged(QString value);
    void optionalDnsChanged(QString value);
    void wlanSSIDChanged(QString value);
    void wlanEncChanged(QString value);
    void wlanPasswdChanged();
    void sftpServerChanged(QString value);
    void mailRecipientChanged(QString value);
    void mailUseCustomSettingsChanged(int value);
    void mailHostChanged(QString value);
    void mailPortChanged(int value);
    void mailFromChanged(QString value);
    void mailUserChanged(QString value);
    // A save did not reach the file; the views say so.
    void saveFailed();

private:
    // Stores `value` and emits `changed` with it, unless nothing changes.
    template <typename T>
    void assign(T &member, const T &value, void (Settings::*changed)(T));
    // Writes "global/settingsVersion" for the current layout.
    void writeVersion(QSettings &settings) const;
    // Group saves other than "global" also write the version when the file
    // lacks it, so a file never holds cipher texts under a legacy version.
    void ensureVersion(QSettings &settings) const;
    // One stored value of a group and a group's table of them (settings.cpp).
    class Item;
    struct Group;
    // One table per group: key, member and default of each stored value, in
    // the order in which the group's save writes them.
    static const Group &companyGroup();
    static const Group &regionGroup();
    static const Group &vehicleGroup();
    static const Group &deviceGroup();
    static const Group &usersGroup();
    static const Group &networkGroup();
    static const Group &mailGroup();
    // The eight company texts, in file order.
    static const std::array<EncryptedSetting Settings::*, 8> &companyTexts();
    // Reads the group's values from `settings`, without signals.
    void loadGroup(QSettings &settings, const Group &group);
    // Writes every value of the group to `settings` (and the version when
    // the file lacks it).
    void saveGroup(QSettings &settings, const Group &group) const;
    // Group "device", without the key that older versions kept there.
    void writeDevice(QSettings &settings) const;
    // Groups "users" and "userPws" with their arrays.
    void writeUsers(QSettings &settings) const;
    // Reads them as loadUserSettings() does, keeping a slot whose array
    // entry lacks its name; readStoredUsers empties those slots first.
    void readUsers(QSettings &settings);
    void readStoredUsers(QSettings &settings);
    // Every group and the version, as save() writes them; readAll reads
    // them back without signals.
    void writeAll(QSettings &settings) const;
    void readAll(QSettings &settings);
    // Writes the file through `write`; false, logged, when it keeps what it
    // held. Memory stays as it is.
    bool writeFile(const std::function<void(QSettings &)> &write) const;
    // A save: writes the file through `write`; when that fails, reads the
    // values back from the file with `readBack`, emits the change signals
    // of the properties that change back, emits saveFailed() and returns
    // false.
    bool store(const std::function<void(QSettings &)> &write, const std::function<void(QSettings &)> &readBack);
    // store() of one plain group.
    bool storeGroup(const Group &group);
    // Sets the values that `readBack` reads from the file, emitting the
    // change signals of the properties that differ afterwards.
    void revert(const std::function<void(QSettings &)> &readBack);
    // After the network group was written: its WLAN log line and signal.
    void networkSaved();
    // Sets the group's values to their defaults through their setters, so
    // with the setters' signals; values that a reset keeps have no setter.
    void resetGroup(const Group &group);

    ValueCipher m_cipher;
    bool m_termsAndConditionsAgreed = false;
    QDateTime m_termsAndConditionsDate;
    bool m_orderProcessingContractAgreed = false;
    QDateTime m_orderProcessingContractDate;
    QString m_country;
    QString m_locale;
    QString m_dateFormat = QStringLiteral("dd.MM.yyyy");
    QString m_timeFormat = QStringLiteral("hh:mm");
    int m_vehicleType = 1;
    float m_rake = 1.0f;
    int m_mountHeight_SAE = 0;
    float m_fogRake = 2.0f;
    float m_fogRake_SAE = 100.0f;
    int m_drivingDirection = 1;
    int m_displayBrightness = 100;
    int m_adjustmentProcedure_SAE = 0;
    bool m_displayTimeout = true;
    bool m_inactivityShutdown = true;
    int m_lightUnit = 0;
    const int m_fixedInt = 20;
    QVector<QString> m_userNames;
    QVector<QString> m_userPws;
    QString m_defaultUserPw;
    int m_activeUserId = -1;
    bool m_stayLoggedIn = false;
    bool m_regionDataSetByUser = false;
    bool m_settingsCheckedAtStartup = false;
    bool m_showReportLogo = true;
    bool m_showReportImages = true;
    int m_useDHCP = 1;
    QString m_ipAddr;
    QString m_netmask;
    QString m_stdGateway;
    QString m_favoredDns;
    QString m_optionalDns;
    EncryptedSetting m_wlanSSID;
    QString m_wlanEnc;
    EncryptedSetting m_wlanPasswd;
    int m_niveauCompensation = Off;
    float m_niveauPitchInPercent = 0.0f;
    float m_niveauRollInPercent = 0.0f;
    EncryptedSetting m_mailRecipient;
    int m_mailUseCustomSettings = 0;
    EncryptedSetting m_mailHost;
    int m_mailPort = 587;
    EncryptedSetting m_mailFrom;
    EncryptedSetting m_mailUser;
    EncryptedSetting m_mailPW;
    EncryptedSetting m_companyName;
    EncryptedSetting m_companyStreet;
    EncryptedSetting m_companyZip;
    EncryptedSetting m_companyLocation;
    EncryptedSetting m_companyPhone;
    EncryptedSetting m_companyFax;
    EncryptedSetting m_companyEmail;
    EncryptedSetting m_companyWebsite;
    QString m_sftpServer;
    QVersionNumber m_storedVersion;
    // The file still holds an older layout: only a whole file may be written.
    bool m_wholeFileDue = false;
};
