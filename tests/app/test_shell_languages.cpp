// Language list, translator switching and legal texts of the application
// object, in a working directory with fixture translation files.

#include "settings.h"
#include "stringmodel.h"
#include "temproot.h"
#include "vyx5gui.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QQmlContext>
#include <QTest>
#include <QTranslator>

#include <unistd.h>

namespace {

// The German source text of the shut-down view and its English translation.
const char *const context = "Vyx5Shutdown";
const char *const german = "Das Gerät wird ausgeschaltet.";
const char *const english = "The device is switching off.";

// With no installed translator holding the entry, translate() hands back the source string, so
// German appears both for a German translation and for none. English appears only while an English
// translator is installed, which makes it the telling result.
QString shutdownText()
{
    return QCoreApplication::translate(context, german);
}

} // namespace

// The cases share one application object, one settings object and one language list, all borrowed
// from main(). QTest runs the slots in declaration order, so a case that alters the list must put
// it back for those after it.
class TestShellLanguages : public QObject
{
    Q_OBJECT

public:
    TestShellLanguages(Vyx5Gui *app, Settings *settings, StringModel *languages)
        : m_app(app), m_settings(settings), m_languages(languages) {}

private slots:
    void languageListFromFileNames();
    void switchingReplacesTheTranslators();
    void rowOutsideTheListChangesNothing_data();
    void rowOutsideTheListChangesNothing();
    void legalTextsFollowTheStoredLocale_data();
    void legalTextsFollowTheStoredLocale();

private:
    // Gives -1 for an id that is not listed, and setLanguage() would then get a row outside the
    // list.
    int rowOf(const QString &id) const { return m_languages->rowOfId(id); }

    Vyx5Gui *m_app;
    Settings *m_settings;
    StringModel *m_languages;
};

void TestShellLanguages::languageListFromFileNames()
{
    // Sorted by file name without regard to case; only vyx5_<ll>_<CC[C]>.qm counts.
    const QList<QPair<QString, QString>> expected = {
        {"de_DE", "Deutsch"}, {"en_GB", "English"}, {"pt_BR", QLocale("pt_BR").nativeLanguageName()}};
    QCOMPARE(m_languages->rowCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        QCOMPARE(m_languages->id(row), expected.at(row).first);
        QCOMPARE(m_languages->get(row), expected.at(row).second);
        QCOMPARE(m_languages->data(m_languages->index(row, 0), Qt::DisplayRole).toString(), expected.at(row).second);
        QCOMPARE(rowOf(expected.at(row).first), row);
    }
    QCOMPARE(rowOf("fr_FR"), -1);
    // Row 3 is one past the last of the three rows (0 to 2). Lookups outside the range give an
    // empty string.
    QCOMPARE(m_languages->id(3), QString());
    QCOMPARE(m_languages->get(-1), QString());

    // A new file appears in the list once it is rebuilt.
    QVERIFY(QFile::copy("i18n/vyx5_en_GB.qm", "i18n/vyx5_fr_FR.qm"));
    // The copy holds English texts under a French name, so the label "français" checked below can
    // only come from the file name.
    m_app->updateTranslations();
    QCOMPARE(m_languages->rowCount(), 4);
    QCOMPARE(m_languages->get(rowOf("fr_FR")), QString("français"));
    QVERIFY(QFile::remove("i18n/vyx5_fr_FR.qm"));
    // Back to three rows: rowOutsideTheListChangesNothing relies on row 3 being past the end.
    m_app->updateTranslations();
    QCOMPARE(m_languages->rowCount(), 3);
}

void TestShellLanguages::switchingReplacesTheTranslators()
{
    m_app->setLanguage(rowOf("en_GB"));
    // The repeated call makes a translator replace one for the same language, so a leftover would
    // show in the child count below.
    m_app->setLanguage(rowOf("en_GB"));
    QCOMPARE(QLocale().name(), QString("en_GB"));
    QCOMPARE(shutdownText(), QString::fromUtf8(english));
    // One translator per slot exists; the replaced ones are gone.
    QCOMPARE(m_app->findChildren<QTranslator *>().size(), 2);

    // Had a second English translator stayed installed, the text would stay English.
    m_app->setLanguage(rowOf("de_DE"));
    QCOMPARE(QLocale().name(), QString("de_DE"));
    QCOMPARE(shutdownText(), QString::fromUtf8(german));
    QCOMPARE(m_app->findChildren<QTranslator *>().size(), 2);
}

void TestShellLanguages::rowOutsideTheListChangesNothing_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("negative") << -1;
    // Rows 0, 1 and 2 are de_DE, en_GB and pt_BR, so 3 is the first invalid one.
    QTest::newRow("one past the end") << 3;
    QTest::newRow("far beyond") << 1000;
}

void TestShellLanguages::rowOutsideTheListChangesNothing()
{
    QFETCH(int, row);
    // Start from English, because a lost translator would go unnoticed with German, the source
    // language.
    m_app->setLanguage(rowOf("en_GB"));
    m_app->setLanguage(row);
    QCOMPARE(QLocale().name(), QString("en_GB"));
    QCOMPARE(shutdownText(), QString::fromUtf8(english));
}

void TestShellLanguages::legalTextsFollowTheStoredLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("terms");
    QTest::addColumn<QString>("contract");
    QTest::newRow("both texts in the locale") << "fr_FR" << "fr_FR" << "fr_FR";
    // Each text falls back to en_GB on its own: for da_DK the contract stays Danish while the
    // terms turn English.
    QTest::newRow("contract only: terms fall back") << "da_DK" << "en_GB" << "da_DK";
    QTest::newRow("neither text") << "ja_JP" << "en_GB" << "en_GB";
    QTest::newRow("no locale stored") << "" << "en_GB" << "en_GB";
}

void TestShellLanguages::legalTextsFollowTheStoredLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, terms);
    QFETCH(QString, contract);
    // The application object already exists here, so the getters have to follow the locale stored
    // now, not the one at start-up.
    m_settings->setLocale(locale);
    QVERIFY(m_app->getTermsAndConditions().contains("Terms and conditions (" + terms + ")"));
    QVERIFY(m_app->getOrderProcessingContract().contains("Order-processing contract (" + contract + ")"));
}

// A hand-written main() is needed because the test object takes constructor arguments. The locals
// are destroyed in reverse order, so the application goes before the settings it points to.
int main(int argc, char **argv)
{
    vyx::test::TempRoot root;
    qputenv("VYX_SETTINGS_PATH", QByteArray::fromStdString(root.path()));
    // Fixture translation files in the working directory's i18n/.
    const QString work = QString::fromStdString(root.mkdir("/work"));
    const QString built = qEnvironmentVariable("VYX_BINARY_DIR") + "/i18n/";
    QDir().mkpath(work + "/i18n");
    for (const char *name : {"vyx5_en_GB.qm", "vyx5_de_DE.qm"})
        QFile::copy(built + name, work + "/i18n/" + name);
    // Only one pt_BR row may result from these names. The others lack a country, have a wrong
    // ending or a lower-case country, or, like xx_XX, fit the pattern without naming a real
    // locale.
    for (const char *name : {"VYX5_PT_BR.qm", "vyx5_pt_BR.qm", "readme.qm", "vyx5_de.qm",
                                "vyx5_it_IT.qm.bak", "vyx5_xx_XX.qm", "vyx5_de_de.qm"}) {
        // Opening for writing is enough to create an empty file, and the destructor closes it on
        // each pass.
        QFile file(work + "/i18n/" + name);
        file.open(QIODevice::WriteOnly);
    }
    // Must come before the application is built and the tests run, as they use relative i18n/
    // paths.
    if (chdir(work.toLocal8Bit().constData()) != 0)
        return 2;

    Settings::configureStore();
    Settings settings(nullptr);
    settings.initialize();
    Vyx5Gui app(argc, argv, &settings);
    // The search takes a direct child of any name. The application keeps ownership of the model.
    auto *languages = qobject_cast<StringModel *>(
        app.findChild<StringModel *>(QString(), Qt::FindDirectChildrenOnly));
    if (!languages)
        return 3;
    TestShellLanguages test(&app, &settings, languages);
    return QTest::qExec(&test, argc, argv);
}

#include "test_shell_languages.moc"
