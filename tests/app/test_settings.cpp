/*
 * Exercises Settings the way program runs do: a test changes an object, saves it, and a second
 * object over the same ini file shows what was really stored. A shared table with one non-default
 * value per property feeds the round-trip, signal, refusal, clearing and reset tests. Helpers
 * watch from outside Settings through signal spies, captured log lines, raw QSettings access and a
 * separate SQL connection. The set-up before each test has to place the store below a temporary
 * root before a Settings object exists, because every default-constructed QSettings depends on
 * that location.
 */
#include "fullmedium.h"
#include "historydatabase.h"
#include "logcapture.h"
#include "namespaces.h"
#include "pwhashcalculator.h"
#include "settings.h"
#include "settingscipher.h"
#include "temproot.h"

#include <QMetaMethod>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <memory>

using vyx::test::LogCapture;
using vyx::test::TempRoot;

namespace {

// One non-default value per property, the group save that stores it ("" for
// none) and whether its setter signals a change.
struct PropertyCase
{
    // Passed to setProperty() and property(), so it has to be the exact name of a declared
    // property of Settings; roundTrip() fails on another name.
    const char *property;
    // Has to differ from the default, which roundTrip() checks first; otherwise a value that was
    // never stored would look like one that came back.
    QVariant value;
    // Called by name through the meta-object system, so it has to name an invokable method without
    // required arguments. It may be empty but not null, since fullSaveKeepsSecretsOutOfTheFile()
    // reads its first character.
    const char *save;
    // The trailing underscore keeps the name clear of Qt's `signals` macro.
    bool signals_;
};

// The table is built on the first call and lives until the program ends, so callers may keep
// references to its entries, as setterSignals() does.
const QVector<PropertyCase> &propertyCases()
{
    // Setting all entries in a row is possible because country goes from DE to FR: neither is
    // Britain, so the setter leaves drivingDirection alone and the 0 from its own entry stands.
    static const QVector<PropertyCase> cases = {
        {"companyName", QStringLiteral("Muster und Soehne GmbH"), "saveCompanySettings", false},
        {"companyStreet", QStringLiteral("Hauptstrasse 1"), "saveCompanySettings", false},
        {"companyZip", QStringLiteral("D-50667"), "saveCompanySettings", false},
        {"companyLocation", QString::fromUtf8("K\xc3\xb6ln"), "saveCompanySettings", false},
        {"companyPhone", QStringLiteral("+49 221 4711"), "saveCompanySettings", false},
        {"companyFax", QStringLiteral("+49 221 4712"), "saveCompanySettings", false},
        {"companyEmail", QStringLiteral("info@muster.example"), "saveCompanySettings", false},
        {"companyWebsite", QStringLiteral("www.muster.example"), "saveCompanySettings", false},
        {"country", QStringLiteral("FR"), "saveRegionSettings", true},
        {"locale", QStringLiteral("fr_FR"), "saveRegionSettings", true},
        {"dateFormat", QStringLiteral("yyyy-MM-dd"), "saveRegionSettings", true},
        {"timeFormat", QStringLiteral("HH:mm:ss"), "saveRegionSettings", true},
        {"regionDataSetByUser", true, "saveRegionSettings", true},
        {"termsAndConditionsAgreed", true, "saveRegionSettings", false},
        {"orderProcessingContractAgreed", true, "saveRegionSettings", false},
        {"vehicleType", 2, "saveVehicleSettings", true},
        {"drivingDirection", 0, "saveVehicleSettings", false},
        {"rake", 1.25f, "saveVehicleSettings", true},
        {"fogRake", 2.75f, "saveVehicleSettings", true},
        {"mountHeight_SAE", 2, "saveVehicleSettings", true},
        {"fogRake_SAE", 120.0f, "saveVehicleSettings", true},
        {"adjustmentProcedure_SAE", 1, "saveVehicleSettings", true},
        {"displayBrightness", 40, "saveDeviceSettings", true},
        {"displayTimeout", false, "saveDeviceSettings", true},
        {"inactivityShutdown", false, "saveDeviceSettings", true},
        {"lightUnit", 1, "saveDeviceSettings", true},
        {"showReportLogo", false, "saveDeviceSettings", true},
        {"showReportImages", false, "saveDeviceSettings", true},
        {"niveauCompensation", int(Settings::Manual), "saveDeviceSettings", true},
        {"niveauPitchInPercent", 1.5f, "saveDeviceSettings", true},
        {"niveauRollInPercent", -0.1f, "saveDeviceSettings", true},
        {"settingsCheckedAtStartup", true, "", true},
        {"useDHCP", 0, "saveNetworkSettings", true},
        {"ipAddr", QStringLiteral("192.168.10.20"), "saveNetworkSettings", true},
        {"netmask", QStringLiteral("255.255.255.0"), "saveNetworkSettings", true},
        {"stdGateway", QStringLiteral("192.168.10.1"), "saveNetworkSettings", true},
        {"favoredDns", QStringLiteral("192.168.10.2"), "saveNetworkSettings", true},
        {"optionalDns", QStringLiteral("9.9.9.9"), "saveNetworkSettings", true},
        {"wlanSSID", QStringLiteral("Werkstatt-WLAN"), "saveNetworkSettings", false},
        {"wlanEnc", QStringLiteral("WPA2"), "saveNetworkSettings", true},
        {"wlanPasswd", QStringLiteral("wlan-geheim-123"), "saveNetworkSettings", false},
        {"sftpServer", QStringLiteral("update.muster.example"), "saveNetworkSettings", true},
        {"mailRecipient", QStringLiteral("chef@muster.example"), "saveMailSettings", false},
        {"mailUseCustomSettings", 1, "saveMailSettings", true},
        {"mailHost", QStringLiteral("smtp.muster.example"), "saveMailSettings", false},
        {"mailPort", 465, "saveMailSettings", true},
        {"mailFrom", QStringLiteral("geraet@muster.example"), "saveMailSettings", false},
        {"mailUser", QStringLiteral("geraet-konto"), "saveMailSettings", false},
        {"mailPW", QStringLiteral("post-geheim-456"), "saveMailSettings", false},
    };
    return cases;
}

// The names are looked up in propertyCases() for their values, so a name added here needs an entry
// there too. wlanEnc is not in the list: checkNetworkSettings() puts it into the file as plain
// text.
const char *const kEncipheredProperties[] = {
    "companyName", "companyStreet", "companyZip", "companyLocation", "companyPhone", "companyFax",
    "companyEmail", "companyWebsite", "wlanSSID", "wlanPasswd", "mailRecipient", "mailHost",
    "mailFrom", "mailUser", "mailPW"};

// Records every signal that Settings itself declares.
class SignalRecorder
{
public:
    // Only emissions after construction are seen. Most tests therefore build the recorder after
    // start(), while loadsEmitNothing() builds it before initialize().
    explicit SignalRecorder(Settings &settings)
    {
        const QMetaObject &meta = Settings::staticMetaObject;
        // Starting at methodOffset() leaves out the signals inherited from QObject, such as
        // destroyed().
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
            if (meta.method(i).methodType() == QMetaMethod::Signal)
                m_spies.emplace_back(std::make_unique<QSignalSpy>(&settings, meta.method(i)));
    }
    // "name(args)" of every emission so far, in no particular order.
    QStringList emitted() const
    {
        // The list is grouped by signal and repeats a name for each emission, so comparing it with
        // an expected list checks the number of emissions as well as their kind. Where several
        // signals are expected, the caller has to sort it first.
        QStringList names;
        for (const auto &spy : m_spies)
            for (int i = 0; i < spy->count(); ++i)
                names << QString::fromLatin1(spy->signal());
        return names;
    }
    // Gives the arguments of the latest emission, or an empty list when the signal was not
    // emitted. The '(' added to the name makes the comparison cover the whole name, so a longer
    // name with the same beginning does not match.
    QVariantList arguments(const QByteArray &name) const
    {
        for (const auto &spy : m_spies)
            if (spy->signal().startsWith(name + '(') && spy->count() > 0)
                return spy->last();
        return {};
    }
    int count() const { return emitted().size(); }

private:
    // Held by pointer because a QSignalSpy is a QObject and can be neither copied nor moved when
    // the vector grows.
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

// Keeps the captured lines that begin with "Settings:", in their order, so a test can compare the
// complete sequence without lines from elsewhere disturbing it. rfind() with position 0 can match
// only at the very start of a line.
QStringList settingsLogLines()
{
    QStringList lines;
    for (const std::string &line : LogCapture::lines())
        if (line.rfind("Settings:", 0) == 0)
            lines << QString::fromStdString(line);
    return lines;
}

// Runs statements on a connection of its own to `file`; the values of the
// last statement's first row, or an empty list on any failure.
QStringList sql(const QString &file, const QStringList &statements)
{
    QStringList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test"));
        db.setDatabaseName(file);
        if (!db.open())
            return {};
        // One query object runs all statements in turn, so after the loop it holds the result of
        // the last one.
        QSqlQuery query(db);
        for (const QString &statement : statements)
            if (!query.exec(statement))
                return {};
        // A last statement that is no SELECT yields the same empty list as a failure. A caller
        // that wants to know whether its statements worked ends them with a SELECT, as
        // factoryReset() does with "SELECT 1". Numbers come back as text, for example "0".
        if (query.isSelect() && query.next())
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
    }
    // Has to follow the block above, whose end destroys db and query: Qt warns about a connection
    // that is removed while still in use, and its queries stop working.
    QSqlDatabase::removeDatabase(QStringLiteral("test"));
    return values;
}

// Produces what Settings itself would have stored, so tests can lay out a file by hand and expect
// the plain text back from start().
QString encipher(const QString &plain)
{
    return vyx::test::settingsCipher().encryptToText(plain);
}

// A text of `length` characters that compresses badly, so that it makes
// an enciphered value as long as a plain one.
QString varied(int length)
{
    QString text;
    // The fixed start value gives the same text on every run, and a shorter text is the beginning
    // of a longer one.
    quint32 state = 1;
    for (int i = 0; i < length; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which is well defined and intended here.
        state = state * 1103515245u + 12345u;
        // Uses the upper 16 bits and maps them to the 90 characters from '!' to 'z', so no blank
        // or control character occurs. The first state is 1103527590; shifted by 16 that is 16838,
        // modulo 90 it is 8, and '!' + 8 is ')'.
        text += QChar(u'!' + (state >> 16) % 90);
    }
    return text;
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name with
// _data appended. init() and cleanup() run around every single row, so rows share neither files
// nor captured log lines.
class TestSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempRoot> m_root;

    // Spelled out by hand, so it has to stay in step with the folder and file name that
    // configureStore() leads to; otherwise the byte comparisons would look at a different file
    // from the one Settings writes.
    QString iniPath() const
    {
        return QString::fromStdString(m_root->path()) + QStringLiteral("/settings/Varnel Ostrig Solutions GmbH/VYX-V.ini");
    }
    // The raw text, past QSettings and its parsing. A file that does not exist has to come out as
    // empty text too, which missingOrEmptyFile() relies on.
    QString iniText() const { return QString::fromStdString(vyx::test::readFile(iniPath().toStdString())); }
    QString wifiLog() const
    {
        return QString::fromStdString(vyx::test::readFile(m_root->file("/mnt/sdcard/.vyx5/log/wifi.log")));
    }

    // One program start: a new object over the file as it stands.
    static std::unique_ptr<Settings> start()
    {
        // Construction and loading are two steps. A test that must hear what loading emits cannot
        // use this helper and puts its recorder between the two.
        auto settings = std::make_unique<Settings>();
        settings->initialize();
        return settings;
    }

private slots:
    void init()
    {
        m_root = std::make_unique<TempRoot>();
        // The card holds the WLAN log and the history database.
        m_root->markMounted("/mnt/sdcard");
        // Has to be set before configureStore(), which takes the folder from it.
        qputenv("VYX_SETTINGS_PATH", QByteArray::fromStdString(m_root->path() + "/settings"));
        Settings::configureStore();
        // Drops what was logged up to here, since several tests compare the complete list of
        // lines.
        LogCapture::clear();
    }

    void cleanup()
    {
        // Without this, the assignment in init() would construct the next root while the old one
        // still exists.
        m_root.reset();
        qunsetenv("VYX_SETTINGS_PATH");
    }

    void storeLocation_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("file");
        // QSettings reports an absolute name, so the expected path is built from the current
        // directory in absolute form.
        const QString inWorkingDir = QDir::current().absoluteFilePath("Varnel Ostrig Solutions GmbH/VYX-V.ini");
        QTest::newRow("unset: working directory") << false << QString() << inWorkingDir;
        // An empty value simply put in front of the rest would give a path directly below "/". The
        // row demands that empty counts the same as unset.
        QTest::newRow("empty: working directory, not the root") << true << QString() << inWorkingDir;
        QTest::newRow("set") << true << "/data/cfg" << "/data/cfg/Varnel Ostrig Solutions GmbH/VYX-V.ini";
    }

    void storeLocation()
    {
        QFETCH(bool, set);
        QFETCH(QString, value);
        QFETCH(QString, file);
        // init() has already set the variable, so the unset case has to remove it actively.
        if (set)
            qputenv("VYX_SETTINGS_PATH", value.toUtf8());
        else
            qunsetenv("VYX_SETTINGS_PATH");
        // Replaces the location chosen in init(). It does not leak into the next row, because
        // init() calls this again with its own folder.
        Settings::configureStore();
        // Only asks for the name; nothing is written, so "/data/cfg" need not exist.
        QCOMPARE(QSettings().fileName(), file);
    }

    void missingOrEmptyFile_data()
    {
        QTest::addColumn<bool>("emptyFileExists");
        QTest::newRow("missing") << false;
        QTest::newRow("empty") << true;
    }

    void missingOrEmptyFile()
    {
        QFETCH(bool, emptyFileExists);
        if (emptyFileExists)
            m_root->write("/settings/Varnel Ostrig Solutions GmbH/VYX-V.ini", "");

        auto settings = start();
        // The exact list also shows that no migration step ran: a file without content is a first
        // start, even though its version is reported as missing just like that of a legacy file.
        QCOMPARE(settingsLogLines(), QStringList({QStringLiteral("Settings: Version read: missing, old legacy version."),
                                                  QStringLiteral("Settings: Initial settings created.")}));
        // start() alone writes nothing. The defaults exist only in memory until the first save, so
        // a missing file stays missing and an empty one stays empty.
        QCOMPARE(QFileInfo::exists(iniPath()), emptyFileExists);
        QCOMPARE(iniText(), QString());

        QCOMPARE(settings->country(), QStringLiteral("DE"));
        QCOMPARE(settings->locale(), QStringLiteral("de_DE"));
        QCOMPARE(settings->drivingDirection(), 1);
        QCOMPARE(settings->rake(), 1.0f);
        QCOMPARE(settings->fogRake_SAE(), 100.0f);
        QCOMPARE(settings->displayTimeout(), true);
        QCOMPARE(settings->useDHCP(), 1);
        QCOMPARE(settings->ipAddr(), QStringLiteral("0.0.0.0"));
        QCOMPARE(settings->mailHost(), QStringLiteral("smtp."));
        QCOMPARE(settings->mailPort(), 587);
        QCOMPARE(settings->activeUserId(), -1);
        QCOMPARE(settings->defaultUserPw(), PwHashCalculator::defaultEmptyPasswordHash());
        // The user table has six slots from the beginning, all of them with empty names.
        QCOMPARE(settings->userNames(), QVector<QString>(6));

        settings->save();
        QSettings file;
        // One full save creates all groups, including "global" with the settings version that
        // later starts decide by.
        QCOMPARE(file.childGroups(), QStringList({"company", "device", "global", "mail", "network", "region", "userPws",
                                                  "users", "vehicle"}));
        QCOMPARE(file.value("global/settingsVersion").toString(), QStringLiteral("1.7"));
        // The value types that files on devices already hold.
        for (const char *key : {"vehicle/rake", "vehicle/fogRake", "vehicle/fogRakeSAE", "device/niveauPitchInPercent",
                                "device/niveauRollInPercent"})
            QVERIFY2(file.value(key).userType() == QMetaType::Float, key);
        // QSettings writes these values, and the floats above, in a tagged form that keeps the
        // type. A double would go into the ini file as bare text and come back as a QString.
        for (const char *key : {"region/termsAndConditionsDate", "region/orderProcessingContractDate"})
            QVERIFY2(file.value(key).userType() == QMetaType::QDateTime, key);
    }

    // Rows are named after the property, so a failure names the value at once.
    // setterSignals_data() uses the same rows.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("save");
        for (const PropertyCase &c : propertyCases())
            QTest::newRow(c.property) << QByteArray(c.property) << c.value << QByteArray(c.save);
    }

    // Set, save the one group, start again: the value is back (or, when it is
    // not stored, the default is).
    void roundTrip()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, save);
        // Declared outside the block because it is needed after the first object is gone: for a
        // property that no group stores it is the expected value after the restart.
        QVariant initial;
        {
            auto settings = start();
            initial = settings->property(property);
            // Guards the table: if the value were the default, the final comparison would hold
            // even without anything being stored.
            QVERIFY(initial != value);
            // setProperty() returns true only for a declared property that accepts the value. An
            // unknown name would become a dynamic property, give false and stop the test here.
            QVERIFY(settings->setProperty(property, value));
            QCOMPARE(settings->property(property), value);
            // invokeMethod() returns false when no such method exists, so a misspelt save name
            // fails here and not as a puzzling wrong value below.
            if (!save.isEmpty())
                QVERIFY(QMetaObject::invokeMethod(settings.get(), save.constData()));
        }
        auto settings = start();
        // For example, displayBrightness set to 40 is 40 again, while settingsCheckedAtStartup,
        // which has no group save, is back at its initial value.
        QCOMPARE(settings->property(property), save.isEmpty() ? initial : value);
    }

    // Values without a property, and the user table as arrays of six.
    void roundTripOfTheOtherValues()
    {
        const QDateTime terms(QDate(2024, 5, 17), QTime(9, 30, 15));
        const QDateTime contract(QDate(2025, 1, 2), QTime(23, 59, 0));
        {
            auto settings = start();
            settings->setTermsAndConditionsDate(terms);
            settings->setOrderProcessingContractDate(contract);
            // The two dates belong to the region group; the active user, the login flag, the
            // default password and the user table go into the file with saveUserSettings() below.
            settings->saveRegionSettings();
            settings->setActiveUserId(3);
            settings->setStayLoggedIn(true);
            settings->setDefaultUserPW(QStringLiteral("d3f4"));
            settings->setUserName(0, QStringLiteral("Anna"));
            settings->setUserPW(0, QStringLiteral("a1"));
            settings->setUserName(5, QStringLiteral("Zoe"));
            settings->setUserPW(5, QStringLiteral("z6"));
            // Valid slots are 0 to 5. An index just outside on either side has to be dropped
            // without touching a neighbour, which the comparison of all six slots shows.
            settings->setUserName(6, QStringLiteral("ignored"));
            settings->setUserName(-1, QStringLiteral("ignored"));
            settings->setUserPW(6, QStringLiteral("ignored"));
            settings->saveUserSettings();
        }
        auto settings = start();
        QCOMPARE(settings->termsAndConditionsDate(), terms);
        QCOMPARE(settings->orderProcessingContractDate(), contract);
        QCOMPARE(settings->activeUserId(), 3);
        QCOMPARE(settings->stayLoggedIn(), true);
        QCOMPARE(settings->defaultUserPw(), QStringLiteral("d3f4"));
        QCOMPARE(settings->userNames(), QVector<QString>({"Anna", "", "", "", "", "Zoe"}));
        QCOMPARE(settings->userPws(), QVector<QString>({"a1", "", "", "", "", "z6"}));

        QSettings file;
        // beginReadArray() returns the stored size. All six slots are written although only 0 and
        // 5 are filled, so a slot's number is also its place in the file.
        QCOMPARE(file.beginReadArray("users/user"), 6);
        // Has to close the first array before the second is opened; otherwise "userPws/pw" would
        // be looked up inside "users/user".
        file.endArray();
        QCOMPARE(file.beginReadArray("userPws/pw"), 6);
        file.endArray();
    }

    // Every value through save(); the file holds none of the enciphered texts.
    void fullSaveKeepsSecretsOutOfTheFile()
    {
        {
            auto settings = start();
            for (const PropertyCase &c : propertyCases())
                settings->setProperty(c.property, c.value);
            settings->save();
        }
        const QString text = iniText();
        for (const char *name : kEncipheredProperties) {
            for (const PropertyCase &c : propertyCases())
                if (qstrcmp(c.property, name) == 0)
                    QVERIFY2(!text.contains(c.value.toString()), name);
        }
        auto settings = start();
        // An entry with an empty save name is skipped, because save() does not bring it back
        // either.
        for (const PropertyCase &c : propertyCases())
            if (*c.save)
                QVERIFY2(settings->property(c.property) == c.value, c.property);
    }

    void setterSignals_data() { roundTrip_data(); }

    // Kind by kind: a change emits its own signal once, the same value nothing;
    // the enciphered texts, the agreements, drivingDirection and mailPW never.
    void setterSignals()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        // The rows carry no signals_ column, so the entry is found again by its name. The result
        // needs no check against end(), as the rows were made from this same table.
        const PropertyCase &c = *std::find_if(propertyCases().begin(), propertyCases().end(),
                                             [&](const PropertyCase &p) { return property == p.property; });
        auto settings = start();
        SignalRecorder recorder(*settings);
        settings->setProperty(property, value);
        // The second call with the same value must stay silent; the single expected entry below
        // would otherwise appear twice.
        settings->setProperty(property, value);
        // Having a signal is not the same as emitting it from the setter:
        // clearNetworkAndMailSettings() sees wlanPasswdChanged(), yet setting wlanPasswd has to be
        // silent here.
        if (!c.signals_) {
            QCOMPARE(recorder.emitted(), QStringList());
            return;
        }
        const QMetaProperty meta = Settings::staticMetaObject.property(Settings::staticMetaObject.indexOfProperty(property));
        // The expected name comes from the property's NOTIFY declaration. Comparing the whole list
        // also rules out that the setter sets off a signal of some other property.
        QCOMPARE(recorder.emitted(), QStringList(QString::fromLatin1(meta.notifySignal().methodSignature())));
        // The signal has to carry exactly one argument, the new value.
        QCOMPARE(recorder.arguments(meta.notifySignal().name()), QVariantList({value}));
    }

    void loadsEmitNothing()
    {
        {
            // The file has to hold values other than the defaults; otherwise loading would change
            // nothing and the silence would prove nothing.
            auto settings = start();
            for (const PropertyCase &c : propertyCases())
                settings->setProperty(c.property, c.value);
            settings->save();
        }
        // Built directly and not by start(), so that the recorder is already listening when
        // initialize() loads the file.
        Settings settings;
        SignalRecorder recorder(settings);
        settings.initialize();
        QCOMPARE(recorder.emitted(), QStringList());
    }

    void countryDrivesTheDrivingDirection()
    {
        auto settings = start();
        SignalRecorder recorder(*settings);
        // Lower case counts as Britain here, and the direction goes from its default 1 to 0.
        settings->setCountry(QStringLiteral("gb"));
        QCOMPARE(settings->drivingDirection(), 0);
        // A direction chosen by hand stays until the country text really changes.
        settings->setDrivingDirection(1);
        settings->setCountry(QStringLiteral("gb")); // same value: nothing happens
        QCOMPARE(settings->drivingDirection(), 1);
        settings->setCountry(QStringLiteral("GB")); // another text, still Britain
        QCOMPARE(settings->drivingDirection(), 0);
        // Leaving Britain sets the direction back to 1.
        settings->setCountry(QStringLiteral("FR"));
        QCOMPARE(settings->drivingDirection(), 1);
        settings->setDrivingDirection(0);
        settings->setCountry(QStringLiteral("IT")); // not leaving Britain: kept
        QCOMPARE(settings->drivingDirection(), 0);
        // Five calls, of which one repeats the same text, give four signals. The changes of
        // direction that come with them, and those made by hand, emit nothing.
        QCOMPARE(recorder.emitted(), QStringList(QVector<QString>(4, QStringLiteral("countryChanged(QString)")).toList()));
    }

    void migration_data()
    {
        QTest::addColumn<QString>("version"); // null: no key
        QTest::addColumn<bool>("textsEnciphered");
        QTest::addColumn<bool>("passwordsEnciphered");
        QTest::addColumn<QStringList>("log");
        // Lists the expected steps from the given minor number up to 7: steps(4) gives the four
        // lines for 1.4 to 1.7, steps(0) gives eight.
        const auto steps = [](int from) {
            QStringList lines;
            for (int minor = from; minor <= 7; ++minor)
                lines << QStringLiteral("Settings: Migration step to version 1.%1").arg(minor);
            return lines;
        };
        const QString ours = QStringLiteral("Settings: Our version 1.7");
        // A missing version is treated as 0.0, so every step runs.
        const QStringList legacy = QStringList{"Settings: Version read: missing, old legacy version.", ours,
                                               "Settings: Migrate version 0.0 to version 1.7"}
                                   + steps(0);
        QTest::newRow("no version") << QString() << false << false << legacy;
        // Earlier firmware enciphered these but wrote the version only with group "global".
        QTest::newRow("no version, texts enciphered") << QString() << true << false << legacy;
        // The migration has to recognise texts that are already enciphered; enciphering them once
        // more would make the next start return cipher text.
        QTest::newRow("no version, all enciphered") << QString() << true << true << legacy;
        // In a file of this version the passwords are cipher already while the other texts are
        // still plain, so both forms have to be handled in one run.
        QTest::newRow("1.3") << QStringLiteral("1.3") << false << true
                             << (QStringList{"Settings: Version read: 1.3", ours,
                                             "Settings: Migrate version 1.3 to version 1.7"}
                                 + steps(4));
        QTest::newRow("1.7") << QStringLiteral("1.7") << true << true
                             << QStringList{"Settings: Version read: 1.7", ours,
                                            "Settings: Version is up to date. Migration aborted!"};
        // A file with a newer version is read as it is: no step runs, and the version in it is
        // kept.
        QTest::newRow("1.9") << QStringLiteral("1.9") << true << true
                             << QStringList{"Settings: Version read: 1.9", ours,
                                            "Settings: Unknown newer version read, downgrade scenario? Migration aborted!"};
        // A version that cannot be parsed is printed as nothing, hence the two blanks in the
        // second line, and is migrated from the first step on.
        QTest::newRow("abc") << QStringLiteral("abc") << false << false
                             << (QStringList{"Settings: Version read: ", ours,
                                             "Settings: Migrate version  to version 1.7"}
                                 + steps(0));
    }

    // Whatever form the file holds its texts in, they come out plain; a
    // migrated file is rewritten at once and starts up to date afterwards.
    void migration()
    {
        QFETCH(QString, version);
        QFETCH(bool, textsEnciphered);
        QFETCH(bool, passwordsEnciphered);
        QFETCH(QStringList, log);
        const auto stored = [](const QString &plain, bool enciphered) { return enciphered ? encipher(plain) : plain; };
        {
            QSettings file;
            // Tests for null, not for empty: a null version means that the key is absent from the
            // file.
            if (!version.isNull())
                file.setValue("global/settingsVersion", version);
            file.setValue("network/wlanSSID", stored("Werkstatt", textsEnciphered));
            file.setValue("network/wlanPasswd", stored("wlan-pw", passwordsEnciphered));
            file.setValue("mail/mailPW", stored("mail-pw", passwordsEnciphered));
            file.setValue("mail/mailHost", stored("smtp.muster.example", textsEnciphered));
            file.setValue("company/name", stored("Muster GmbH", textsEnciphered));
            // Differs from the default true, so that the step to version 1.0 becomes visible
            // below.
            file.setValue("device/displayTimeout", false);
        }
        // Without a migration the log has three lines; with one it has three plus the steps, seven
        // for "1.3" and eleven for the legacy rows.
        const bool migrated = log.size() > 3;
        {
            auto settings = start();
            QCOMPARE(settingsLogLines(), log);
            QCOMPARE(settings->wlanSSID(), QStringLiteral("Werkstatt"));
            QCOMPARE(settings->wlanPasswd(), QStringLiteral("wlan-pw"));
            QCOMPARE(settings->mailPW(), QStringLiteral("mail-pw"));
            QCOMPARE(settings->mailHost(), QStringLiteral("smtp.muster.example"));
            QCOMPARE(settings->companyName(), QStringLiteral("Muster GmbH"));
            QCOMPARE(settings->companyStreet(), QString()); // missing: the default
            // Only the step to version 1.0 puts the value back to true. "1.3" starts at step 1.4
            // and therefore keeps the stored false, as do "1.7" and "1.9".
            QCOMPARE(settings->displayTimeout(), log.contains("Settings: Migration step to version 1.0"));
        }
        // Read before any save() of the test, so the enciphered form must come from the start
        // itself.
        const QString text = iniText();
        QVERIFY(!text.contains("Werkstatt") && !text.contains("wlan-pw") && !text.contains("Muster GmbH"));
        QCOMPARE(QSettings().value("global/settingsVersion").toString(), migrated ? QStringLiteral("1.7") : version);

        // The message looked for below must come from the second start, not from the first.
        LogCapture::clear();
        auto settings = start();
        QCOMPARE(settings->wlanSSID(), QStringLiteral("Werkstatt"));
        QCOMPARE(settings->wlanPasswd(), QStringLiteral("wlan-pw"));
        QCOMPARE(settings->companyName(), QStringLiteral("Muster GmbH"));
        if (migrated)
            QVERIFY(LogCapture::contains("Settings: Version is up to date. Migration aborted!"));
        settings->save();
        // save() writes 1.7, except over a newer version, which stays 1.9.
        QCOMPARE(QSettings().value("global/settingsVersion").toString(), version == "1.9" ? version : QStringLiteral("1.7"));
    }

    void singleGroupSaveSurvivesACrash_data()
    {
        QTest::addColumn<QByteArray>("save");
        QTest::addColumn<QByteArray>("property");
        // These three groups are the ones that hold enciphered texts, and so the ones in which a
        // wrongly assumed legacy file would do damage.
        QTest::newRow("company") << QByteArray("saveCompanySettings") << QByteArray("companyName");
        QTest::newRow("network") << QByteArray("saveNetworkSettings") << QByteArray("wlanPasswd");
        QTest::newRow("mail") << QByteArray("saveMailSettings") << QByteArray("mailUser");
    }

    // A fresh device saves one group and loses power: the next start must not
    // take the cipher texts for plain values of a legacy file.
    void singleGroupSaveSurvivesACrash()
    {
        QFETCH(QByteArray, save);
        QFETCH(QByteArray, property);
        {
            auto settings = start();
            settings->setProperty(property, QStringLiteral("kept-value"));
            QVERIFY(QMetaObject::invokeMethod(settings.get(), save.constData()));
        } // no save() at shut-down
        auto settings = start();
        QCOMPARE(settings->property(property).toString(), QStringLiteral("kept-value"));
        // The save of one group has to write the version along with it. Without it the next start
        // would find no version and run all migration steps over a file that is already in the
        // current form.
        QCOMPARE(QSettings().value("global/settingsVersion").toString(), QStringLiteral("1.7"));
    }

    void refusedSave_data()
    {
        QTest::addColumn<QByteArray>("save");
        QTest::addColumn<QByteArray>("property"); // empty: a user is added
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("fullCard"); // else a file-size limit just above the file's size
        // The table's "fr_FR" has 5 characters and the new value 60, so the file would grow by far
        // more than the 8 bytes the limit leaves.
        QTest::newRow("region, size limit") << QByteArray("saveRegionSettings") << QByteArray("locale")
                                            << QVariant(varied(60)) << false;
        QTest::newRow("users, size limit") << QByteArray("saveUserSettings") << QByteArray() << QVariant() << false;
        QTest::newRow("company, full card") << QByteArray("saveCompanySettings") << QByteArray("companyName")
                                            << QVariant(varied(200)) << true;
        // Replacing 465 by 25 makes the file no longer, so it is not growth that the card refuses:
        // with one page free there is no room for another complete copy of a file above 4096
        // bytes.
        QTest::newRow("all groups, full card") << QByteArray("save") << QByteArray("mailPort") << QVariant(25) << true;
    }

    // A save that the card or the limit cuts short changes nothing in the
    // file, says so and brings back what the file holds, with the change
    // signal of the value that changes back.
    void refusedSave()
    {
        QFETCH(QByteArray, save);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(bool, fullCard);
        const QString folder = QFileInfo(iniPath()).path();
        // Declared before the Settings objects, so it is destroyed after them.
        std::unique_ptr<vyx::test::SmallMedium> card;
        // Has to come before the first save, so that the file under test is written to the folder
        // prepared here.
        VYX_SMALL_CARD(card, folder.toStdString(), fullCard);
        {
            auto settings = start();
            for (const PropertyCase &c : propertyCases())
                settings->setProperty(c.property, c.value);
            // More than the one page that the full card leaves free.
            settings->setCompanyWebsite(varied(3000));
            settings->setUserName(0, QStringLiteral("Anna"));
            settings->setUserPW(0, PwHashCalculator::emptyPasswordHash("Anna"));
            QVERIFY(settings->save());
        }
        const QByteArray before = QByteArray::fromStdString(vyx::test::readFile(iniPath().toStdString()));
        // Guards the set-up: a file of 4096 bytes or less would fit into the space left free, and
        // the save would not be refused.
        QVERIFY(before.size() > 4096);

        auto settings = start();
        QSignalSpy failed(settings.get(), &Settings::saveFailed);
        std::unique_ptr<QSignalSpy> changed;
        // The user table has no properties and so no change signal to watch; `changed` stays null
        // for this row.
        if (property.isEmpty()) {
            settings->setUserName(1, varied(25));
            settings->setUserPW(1, PwHashCalculator::emptyPasswordHash(varied(25)));
        } else {
            const QMetaProperty meta =
                Settings::staticMetaObject.property(Settings::staticMetaObject.indexOfProperty(property));
            changed = std::make_unique<QSignalSpy>(settings.get(), meta.notifySignal());
            settings->setProperty(property, value);
            // Drops the setter's own signal, so the one counted at the end can only come from the
            // value changing back. For companyName the setter emits nothing and there is nothing
            // to drop.
            changed->clear();
        }
        LogCapture::clear();
        // Starts as true, so a call that did not deliver its result would fail the check below.
        bool saved = true;
        if (fullCard) {
            // The card is filled only now, because the save above and the start needed the space.
            QVERIFY(card->fill(4096));
            QVERIFY(QMetaObject::invokeMethod(settings.get(), save.constData(), Q_RETURN_ARG(bool, saved)));
        } else {
            // The limit lies 8 bytes above the present size and ends with this block, so it does
            // not affect the reads that follow.
            vyx::test::FileSizeLimit limit(before.size() + 8);
            QVERIFY(limit.ok());
            QVERIFY(QMetaObject::invokeMethod(settings.get(), save.constData(), Q_RETURN_ARG(bool, saved)));
        }
        QVERIFY(!saved);
        QCOMPARE(failed.count(), 1);
        // Compared byte by byte: a file that is merely still readable would not be enough.
        QCOMPARE(QByteArray::fromStdString(vyx::test::readFile(iniPath().toStdString())), before);
        // Hidden files are listed too, so a half-written temporary file left beside the ini file
        // would be noticed. ".filler" is what took up the space on the card.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 fullCard ? QStringList({".filler", "VYX-V.ini"}) : QStringList("VYX-V.ini"));
        QCOMPARE(settingsLogLines().filter("Settings: not saved, the file keeps what it held: ").size(), 1);

        // What the views show is what the file holds.
        auto stored = start();
        const QMetaObject &meta = Settings::staticMetaObject;
        // Starting at propertyOffset() leaves out QObject's objectName. All properties are
        // compared, not just the changed one, since a refused save must not disturb the others.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            QVERIFY2(settings->property(meta.property(i).name()) == stored->property(meta.property(i).name()),
                     meta.property(i).name());
        QCOMPARE(settings->userNames(), stored->userNames());
        QCOMPARE(settings->userPws(), stored->userPws());
        if (changed) {
            // Exactly one signal, carrying the value from the file: for mailPort 465, after 25 had
            // been set.
            QCOMPARE(changed->count(), 1);
            QCOMPARE(changed->first().value(0), stored->property(property));
        }
    }

    // A legacy file whose rewrite after the migration the card refused keeps
    // its older layout: later saves write the whole file, and a refused one
    // reads it back migrated, never taking its plain texts for cipher.
    void refusedMigrationWrite()
    {
        {
            // A version 1.3 layout: the company name is plain, the WLAN passphrase already
            // enciphered.
            QSettings file;
            file.setValue("global/settingsVersion", "1.3");
            file.setValue("company/name", "Muster GmbH");
            file.setValue("network/wlanPasswd", encipher("wlan-pw"));
        }
        // Declared outside the block, because the same object has to go on after the limit is
        // lifted.
        std::unique_ptr<Settings> settings;
        {
            // Sixteen bytes are too few for the settings, so both the rewrite during start() and
            // the explicit save are refused.
            vyx::test::FileSizeLimit limit(16);
            QVERIFY(limit.ok());
            settings = start();
            settings->setCompanyStreet(QStringLiteral("Hauptstrasse 1"));
            QVERIFY(!settings->saveCompanySettings());
        }
        // The file still has its plain text, while the object below already works with migrated
        // values.
        QCOMPARE(QSettings().value("company/name").toString(), QStringLiteral("Muster GmbH"));
        QCOMPARE(settings->companyName(), QStringLiteral("Muster GmbH"));
        QCOMPARE(settings->wlanPasswd(), QStringLiteral("wlan-pw"));

        // Asks for one group only, yet the whole file must be rewritten: version 1.7 beside texts
        // still in the old form would make the next start read plain text as cipher.
        QVERIFY(settings->saveCompanySettings());
        QCOMPARE(QSettings().value("global/settingsVersion").toString(), QStringLiteral("1.7"));
        settings = start();
        QCOMPARE(settings->companyName(), QStringLiteral("Muster GmbH"));
        // The street was dropped when its save was refused and the file was read back, so the
        // later save had nothing to store for it.
        QCOMPARE(settings->companyStreet(), QString());
        QCOMPARE(settings->wlanPasswd(), QStringLiteral("wlan-pw"));
    }

    void userArrays()
    {
        {
            QSettings file;
            file.setValue("global/settingsVersion", "1.7");
            file.beginWriteArray("users/user");
            // Entries 6 and 7 have no slot and must be ignored.
            for (int i = 0; i < 8; ++i) { // more than the six slots
                file.setArrayIndex(i);
                if (i != 4) // entry 4 without a name key
                    file.setValue("userName", i == 2 ? QString() : QStringLiteral("user%1").arg(i));
            }
            file.endArray();
            file.beginWriteArray("userPws/pw");
            // Only slots 0 and 1 get a stored password, so the named slots 3 and 5 show what is
            // put in its place.
            for (int i = 0; i < 2; ++i) {
                file.setArrayIndex(i);
                file.setValue("userPw", QStringLiteral("hash%1").arg(i));
            }
            file.endArray();
        }
        auto settings = start();
        QCOMPARE(settings->userNames(), QVector<QString>({"user0", "user1", "", "user3", "", "user5"}));
        // A named slot without a stored password gets the hash of an empty password for that name;
        // a slot without a name gets an empty text. Slots 3 and 5 are the first case, 2 and 4 the
        // second.
        QCOMPARE(settings->userPws(),
                 QVector<QString>({"hash0", "hash1", "", PwHashCalculator::emptyPasswordHash("user3"), "",
                                   PwHashCalculator::emptyPasswordHash("user5")}));

        // A later load leaves a slot whose entry has no name as it is.
        settings->setUserName(4, QStringLiteral("typed"));
        settings->loadUserSettings();
        QCOMPARE(settings->userNames()[4], QStringLiteral("typed"));
        // The name typed into slot 4 survives the load, and as the file holds no password for it,
        // the slot now gets the hash that belongs to "typed".
        QCOMPARE(settings->userPws()[4], PwHashCalculator::emptyPasswordHash("typed"));
    }

    void checkNetworkSettings_data()
    {
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<QString>("passwd");
        QTest::addColumn<QVariantMap>("file");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("debug");
        const QVariantMap fixed = {{"wlanEnc", "WPA2"},         {"useDHCP", 0},
                                   {"ipAddr", "10.1.2.3"},      {"netmask", "255.0.0.0"},
                                   {"stdGateway", "10.0.0.1"},  {"favoredDns", "10.0.0.2"},
                                   {"optionalDns", "0.0.0.0"}};
        // The complete static set with some keys changed, or removed (invalid value).
        const auto with = [&](const QVariantMap &changes) {
            QVariantMap map = fixed;
            for (auto it = changes.begin(); it != changes.end(); ++it) {
                if (it.value().isValid())
                    map[it.key()] = it.value();
                else
                    map.remove(it.key());
            }
            return map;
        };
        QTest::newRow("no SSID") << "" << "pw" << fixed << 1 << "wifi settings not ok: missing SSID";
        // An invalid QVariant makes with() remove the key, so this row tests an absent key, not an
        // empty one.
        QTest::newRow("no encryption in the file") << "W" << "pw" << with({{"wlanEnc", QVariant()}}) << 2
                                                   << "wifi settings not ok: missing encryption";
        QTest::newRow("no password") << "W" << "" << fixed << 3 << "wifi settings not ok: missing password";
        QTest::newRow("DHCP skips the addresses") << "W" << "pw" << with({{"useDHCP", 1}, {"ipAddr", "0.0.0.0"}})
                                                  << 0 << "wifi settings all ok, dhcp on";
        // The file holds the encryption alone. An absent useDHCP counts as 1, so the absent
        // addresses do not matter either.
        QTest::newRow("missing useDHCP is DHCP") << "W" << "pw" << QVariantMap{{"wlanEnc", "WEP"}} << 0
                                                 << "wifi settings all ok, dhcp on";
        QTest::newRow("static, complete") << "W" << "pw" << fixed << 0 << "wifi settings all ok";
        QTest::newRow("IP 0.0.0.0") << "W" << "pw" << with({{"ipAddr", "0.0.0.0"}}) << 4
                                    << "ip settings not ok: missing IP address";
        QTest::newRow("IP missing") << "W" << "pw" << with({{"ipAddr", QVariant()}}) << 4 << "ip settings not ok: missing IP address";
        QTest::newRow("IP empty") << "W" << "pw" << with({{"ipAddr", ""}}) << 4 << "ip settings not ok: missing IP address";
        QTest::newRow("netmask 0.0.0.0") << "W" << "pw" << with({{"netmask", "0.0.0.0"}}) << 5
                                         << "ip settings not ok: missing Netmask";
        QTest::newRow("netmask empty") << "W" << "pw" << with({{"netmask", ""}}) << 5 << "ip settings not ok: missing Netmask";
        QTest::newRow("gateway 0.0.0.0") << "W" << "pw" << with({{"stdGateway", "0.0.0.0"}}) << 6
                                         << "ip settings not ok: standard Gateway";
        QTest::newRow("gateway empty") << "W" << "pw" << with({{"stdGateway", ""}}) << 6
                                       << "ip settings not ok: standard Gateway";
        QTest::newRow("DNS 0.0.0.0") << "W" << "pw" << with({{"favoredDns", "0.0.0.0"}}) << 7
                                     << "ip settings not ok: missing favored DNS";
        QTest::newRow("DNS empty") << "W" << "pw" << with({{"favoredDns", ""}}) << 7
                                   << "ip settings not ok: missing favored DNS";
    }

    // SSID and passphrase from memory, everything else from the file: memory
    // holds the opposite of the file for each of those.
    void checkNetworkSettings()
    {
        QFETCH(QString, ssid);
        QFETCH(QString, passwd);
        QFETCH(QVariantMap, file);
        QFETCH(int, code);
        QFETCH(QString, debug);
        {
            QSettings raw;
            // Marks the file as current, so the two enciphered texts are read as such and no
            // migration rewrites the file.
            raw.setValue("global/settingsVersion", "1.7");
            // The opposite of what memory will hold: an empty SSID in the row puts "W" into the
            // file. A check that read the file would then miss the expected code 1.
            raw.setValue("network/wlanSSID", encipher(ssid.isEmpty() ? "W" : QString()));
            raw.setValue("network/wlanPasswd", encipher(passwd.isEmpty() ? "pw" : QString()));
            for (auto it = file.begin(); it != file.end(); ++it)
                raw.setValue("network/" + it.key(), it.value());
        }
        auto settings = start();
        settings->setWlanSSID(ssid);
        settings->setWlanPasswd(passwd);
        // Memory gets an encryption only when the file has none, so a check that looked at memory
        // would give the wrong code in every row that gets this far.
        settings->setWlanEnc(file.value("wlanEnc").toString().isEmpty() ? "WPA2" : "");
        // The default 1 in the lookup repeats the rule that an absent key means DHCP; memory then
        // gets 0.
        settings->setUseDHCP(file.value("useDHCP", 1).toInt() == 1 ? 0 : 1);
        settings->setIpAddr("0.0.0.0");
        settings->setNetmask("0.0.0.0");
        settings->setStdGateway("0.0.0.0");
        settings->setFavoredDns("0.0.0.0");
        QTest::ignoreMessage(QtDebugMsg, debug.toUtf8().constData());
        QCOMPARE(settings->checkNetworkSettings(), code);
        // One ignoreMessage() covers one message, and the test fails if it does not appear. It is
        // needed again because areNetworkSettingsValid() runs the check, and prints, a second
        // time.
        QTest::ignoreMessage(QtDebugMsg, debug.toUtf8().constData());
        QCOMPARE(settings->areNetworkSettingsValid(), code == 0);
    }

    void mailAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "info@muster.example" << true;
        QTest::newRow("any case, signs") << "Max.M_u%s+t-er@Sub.Muster-Firma.DE" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no domain dot") << "info@muster" << false;
        // The last part of the domain needs at least two letters.
        QTest::newRow("one-letter top level") << "info@muster.d" << false;
        QTest::newRow("blank inside") << "in fo@muster.de" << false;
        // In Perl-style patterns `$` also matches just before a final line end, so this row passes
        // only with a stricter end of pattern.
        QTest::newRow("trailing line end") << "info@muster.de\n" << false;
        QTest::newRow("second line") << "info@muster.de\nx@y.de" << false;
        QTest::newRow("leading line end") << "\ninfo@muster.de" << false;
        QTest::newRow("two at signs") << "a@b@muster.de" << false;
    }

    void mailAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        // A temporary object without initialize() is enough, since the check depends on the
        // argument alone.
        QCOMPARE(Settings().isMailAddressValid(address), valid);
    }

    void recordForTheWorkshopNetwork()
    {
        auto settings = start();
        // Taken through the same translation as in Settings, so the test does not depend on the
        // language.
        const std::string standard = Settings::tr("Standard").toStdString();
        // On a fresh start the active user is -1, outside the table, which yields the standard
        // name.
        QCOMPARE(settings->getUserName(), standard);
        settings->setUserName(2, QString::fromUtf8("J\xc3\xbcrgen"));
        settings->setActiveUserId(2);
        QCOMPARE(settings->getUserName(), std::string("J\xc3\xbcrgen"));
        settings->setActiveUserId(1); // an empty slot is still that user
        QCOMPARE(settings->getUserName(), std::string());
        // The first index past the six slots, which again yields the standard name. It stays
        // active, so data.userName below is the standard name too.
        settings->setActiveUserId(6);
        QCOMPARE(settings->getUserName(), standard);
        QCOMPARE(settings->getFixedInt(), 20);

        settings->setCompanyName(QStringLiteral("Muster"));
        settings->setCompanyFax(QStringLiteral("0221"));
        settings->setCountry(QStringLiteral("SE"));
        settings->setTimeFormat(QStringLiteral("HH:mm"));
        settings->setRake(1.5f);
        settings->setFogRake_SAE(110.0f);
        settings->setAdjustmentProcedure_SAE(1);
        settings->setLightUnit(1);
        const SettingsData data = settings->getSettingsData();
        QCOMPARE(data.companyName, std::string("Muster"));
        QCOMPARE(data.companyFax, std::string("0221"));
        QCOMPARE(data.userName, standard);
        QCOMPARE(data.extraText, std::string());
        // The date format was not set and is the default; it is joined to the time format with one
        // blank.
        QCOMPARE(data.dateTimeFormat, std::string("dd.MM.yyyy HH:mm"));
        QCOMPARE(data.countryCode, 22);
        QCOMPARE(data.countryCode2, 22);
        // 1.5 and, below, 110 are exact as float, so widening them to double leaves no difference.
        QCOMPARE(data.rake, 1.5);
        QCOMPARE(data.fogRake_SAE, 110.0);
        QCOMPARE(data.adjustmentProcedure_SAE, 1);
        QCOMPARE(data.lightUnitIsLux, false);
        QCOMPARE(data.spareNumber, 0);
    }

    void countryCodes()
    {
        // The lookup respects case, unlike the driving direction in setCountry(): "de" is not DE.
        // Unknown and empty texts give 7, the code of GB, so a 7 alone does not tell that the
        // country was recognised.
        const QVector<QPair<QString, int>> codes = {
            {"US", 0}, {"CZ", 4}, {"DK", 5}, {"NL", 6}, {"GB", 7}, {"FI", 8}, {"FR", 9}, {"DE", 10},
            {"HU", 13}, {"IT", 14}, {"NO", 15}, {"PL", 16}, {"PT", 17}, {"RO", 18}, {"ES", 21}, {"SE", 22},
            {"TR", 23}, {"de", 7}, {"AT", 7}, {"", 7}};
        for (const auto &[country, code] : codes)
            QVERIFY2(Settings::countryCode(country) == code, qPrintable(country));
    }

    void companySettingsValidity()
    {
        Settings settings;
        // Each pass first checks the incomplete state and then fills one more field. The result
        // must be invalid with zero to four fields set, so each of the five is shown to be
        // required when its turn comes.
        for (const char *name : {"companyName", "companyStreet", "companyZip", "companyLocation", "companyPhone"}) {
            QVERIFY(!settings.areCompanySettingsValid());
            settings.setProperty(name, QStringLiteral("x"));
        }
        QVERIFY(settings.areCompanySettingsValid()); // fax, email and website are optional
    }

    void clearNetworkAndMailSettings_data()
    {
        QTest::addColumn<bool>("log");
        QTest::newRow("with log line") << true;
        QTest::newRow("without") << false;
    }

    void clearNetworkAndMailSettings()
    {
        QFETCH(bool, log);
        auto settings = start();
        for (const PropertyCase &c : propertyCases())
            settings->setProperty(c.property, c.value);
        settings->save();
        // Built after the values are set and saved, so it records only what the two clear calls
        // emit.
        SignalRecorder recorder(*settings);
        settings->clearNetworkSettings(log);
        settings->clearMailSettings();

        // The argument decides only about this line; the clearing itself is the same in both rows.
        QCOMPARE(wifiLog().contains(" OKAY Clear network settings\n"), log);
        QVERIFY(wifiLog().endsWith(" OKAY Setting: Save SSID: '' Using DHCP\n"));
        QStringList emitted = recorder.emitted();
        // emitted() groups by signal, not alphabetically, so the list is sorted before the
        // comparison.
        emitted.sort();
        // Each signal appears once. The enciphered texts are cleared without a signal, except for
        // the passphrase, whose signal carries no argument and so does not pass the value on.
        QCOMPARE(emitted, QStringList({"favoredDnsServerChanged(QString)", "ipAddrChanged(QString)",
                                       "mailPortChanged(int)", "mailUseCustomSettingsChanged(int)",
                                       "netmaskChanged(QString)", "optionalDnsChanged(QString)",
                                       "sftpServerChanged(QString)", "stdGatewayChanged(QString)",
                                       "useDHCPChanged(int)", "wlanEncChanged(QString)", "wlanPasswdChanged()"}));

        // No save is called after the clearing, so a second object can show the cleared values
        // only if the clear methods store them themselves.
        auto restarted = start();
        for (Settings *s : {settings.get(), restarted.get()}) {
            QCOMPARE(s->useDHCP(), 1);
            for (const QString &address : {s->ipAddr(), s->netmask(), s->stdGateway(), s->favoredDns(), s->optionalDns()})
                QCOMPARE(address, QStringLiteral("0.0.0.0"));
            // The joined text is empty only if each of the four parts is.
            QCOMPARE(s->wlanSSID() + s->wlanEnc() + s->wlanPasswd() + s->sftpServer(), QString());
            QCOMPARE(s->mailHost(), QStringLiteral("smtp."));
            QCOMPARE(s->mailPort(), 587);
            QCOMPARE(s->mailUseCustomSettings(), 0);
            QCOMPARE(s->mailRecipient() + s->mailFrom() + s->mailUser() + s->mailPW(), QString());
            // The other groups must come through the clearing unchanged.
            QCOMPARE(s->companyName(), QStringLiteral("Muster und Soehne GmbH"));
        }
    }

    void deviceSaveDropsTheObsoleteKey()
    {
        {
            QSettings file;
            // With the current version no migration runs, so the old key can be removed only by
            // saveDeviceSettings().
            file.setValue("global/settingsVersion", "1.7");
            file.setValue("device/drivingBrightness", 80);
        }
        start()->saveDeviceSettings();
        QSettings file;
        QVERIFY(!file.contains("device/drivingBrightness"));
        QVERIFY(file.contains("device/displayBrightness"));
    }

    void factoryReset()
    {
        // The history database as the program opens it, with a measured vehicle.
        const QString models = QString::fromStdString(m_root->path()) + "/models.sqlite";
        // The closing SELECT makes sql() return "1" when all the statements have worked.
        QVERIFY(sql(models, {"CREATE TABLE make (id INTEGER PRIMARY KEY, name TEXT, type TEXT)",
                             "CREATE TABLE model (id INTEGER PRIMARY KEY, id_make INT, id_series INT, type TEXT, "
                             "name TEXT, engine_code TEXT, fuel_type TEXT, kw INTEGER, ccm INTEGER, year_from TEXT, "
                             "year_to TEXT, hasAFS INT)",
                             "SELECT 1"}) == QStringList("1"));
        HistoryDatabase history;
        QVERIFY(history.init(HistoryDatabase::kDefaultFile, models));
        QSqlQuery insert(HistoryDatabase::database());
        QVERIFY(insert.exec("INSERT INTO carhistory (id_model, id_make, id_series, name, licenseplate) "
                            "VALUES (12, 3, 7, 'Ada', 'K-AB 12')"));
        // Refers to the row inserted just before, which has id 1 as the first one in a new table.
        QVERIFY(insert.exec("INSERT INTO measurements (id_carhistory, norm) VALUES (1, 1)"));
        // Ends the statement, so it does not hold on to the database when the reset replaces it.
        insert.finish();
        const QString historyFile = QString::fromStdString(m_root->file(HistoryDatabase::kDefaultFile));
        // Read over a second connection, so the row is known to be in the file before the reset
        // has to remove it.
        QCOMPARE(sql(historyFile, {"SELECT count(*) FROM carhistory"}), QStringList("1"));

        // Filled from the first start, before anything is changed, and used as the expected values
        // after the reset.
        QVariantMap defaults;
        {
            auto settings = start();
            for (const PropertyCase &c : propertyCases())
                defaults[c.property] = settings->property(c.property);
            for (const PropertyCase &c : propertyCases())
                settings->setProperty(c.property, c.value);
            // Britain brings driving direction 0, so the reset has to restore the direction along
            // with the country.
            settings->setCountry(QStringLiteral("GB"));
            settings->setTermsAndConditionsAgreedCurrentDate();
            settings->setUserName(0, QStringLiteral("Anna"));
            settings->setUserPW(0, QStringLiteral("a1"));
            settings->setActiveUserId(0);
            // Writes the changed values to the file first, so the reset has to undo them there and
            // not just in memory.
            settings->save();
            settings->factoryReset();
            // The flag belongs to the running program and is not stored: the reset leaves it true,
            // and the next start has it back at its default.
            QCOMPARE(settings->settingsCheckedAtStartup(), true);
        }
        const QString log = wifiLog();
        const int reset = log.indexOf(QStringLiteral(" OKAY Factory reset of settings\n"));
        // Above 0, not just found: the save before the reset has already written to the log.
        QVERIFY(reset > 0);
        // The search begins at the reset line, because a save line after it is what shows that the
        // cleared network settings were stored.
        QVERIFY(log.indexOf(QStringLiteral(" OKAY Setting: Save SSID: '' Using DHCP\n"), reset) > reset);
        // The reset clears the network settings without the separate line, as
        // clearNetworkSettings(false) does.
        QVERIFY(!log.contains(QStringLiteral("Clear network settings")));

        auto settings = start();
        for (const PropertyCase &c : propertyCases()) {
            const QByteArray name(c.property);
            // Six entries outlive a reset: the three whose names end in "_SAE" and the three that
            // begin with "niveau". All others have to be back at their defaults.
            const bool kept = name.endsWith("_SAE") || name.startsWith("niveau");
            QVERIFY2(settings->property(c.property) == (kept ? c.value : defaults[c.property]), c.property);
        }
        QCOMPARE(settings->drivingDirection(), 1);
        QCOMPARE(settings->termsAndConditionsDate(), QDateTime());
        // The user table and the active user are no part of the reset either.
        QCOMPARE(settings->userNames()[0], QStringLiteral("Anna"));
        QCOMPARE(settings->userPws()[0], QStringLiteral("a1"));
        QCOMPARE(settings->activeUserId(), 0);
        QCOMPARE(QSettings().value("global/settingsVersion").toString(), QStringLiteral("1.7"));

        // None of the old rows: a new database of the current schema.
        QCOMPARE(sql(historyFile, {"SELECT (SELECT count(*) FROM carhistory), (SELECT count(*) FROM measurements), "
                                   "(SELECT max(schemaversion) FROM vyx)"}),
                 QStringList({"0", "0", "2"}));
    }
};

// Creates a main() with a QCoreApplication, so the test runs without a display. The include after
// it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
