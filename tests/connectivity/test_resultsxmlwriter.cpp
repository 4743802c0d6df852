// The results file of a workshop order against a file written by hand, with
// xmllint checking every file the writer leaves; the texts of an order as
// they reach the file and the views.

#include "fullmedium.h"
#include "namespaces.h"
#include "orderdata.h"
#include "ordertext.h"
#include "resultsxmlwriter.h"
#include "sampleorder.h"
#include "temproot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <clocale>
#include <cstdio>
#include <unistd.h>

using vyx::orders::orderText;
using vyx::test::sampleOrder;
using vyx::copyText;

namespace {

// The brightness in candela is derived from the lux value with a factor of 625, so a test gives
// one number and can check either unit: 12.345678 lux become 7716.04875 candela.
AsaResultEntry beam(int type, int location, ToleranceValue vertical, ToleranceValue horizontal, double lux)
{
    AsaResultEntry entry;
    entry.beamType = type;
    entry.beamLocation = location;
    entry.vertical = vertical;
    entry.horizontal = horizontal;
    entry.lux = lux;
    entry.candela = lux * 625.0;
    return entry;
}

// Low beam left (its inclination failed), high beam right, fog light left,
// Audi's high-beam assistant right (in arc-minutes, never judged).
QList<AsaResultEntry> sampleResults()
{
    // Each block holds the value, its lower and upper bound and the verdict. The verdict is given
    // by hand and not worked out from the bounds. Values such as 1.239999 and -0.456 are chosen so
    // that cutting after two decimals and rounding give different texts.
    return {beam(1, 0, {12.345678, -0.2, 0.5, false}, {0.1, -0.2, 0.5, true}, 0.875),
            beam(2, 1, {-0.456, -1.0, 0.0, true}, {1.239999, -1.0, 2.0, true}, 12.345678),
            beam(3, 0, {0.3, 0.0, 1.0, true}, {}, 5.0),
            beam(8, 1, {-0.5, -1.5, 1.5, false}, {1.0, -1.5, 1.5, false}, 3.0)};
}

// The fields stay text, as they stand in the file, so that number formats are compared character
// by character.
struct Meas
{
    QString object, title, unit, result, value;
};

// What the file says of its sections and summary.
struct Written
{
    QStringList sections; // OBJECT|TITLE of each section
    // Filled at the start of a SECTION, while `sections` is filled at its TITLE; the two lists
    // share their indexes as long as every section has a title.
    QList<QList<Meas>> meas; // per section
    QString summaryResult, summaryText, regulation, language, customer, registration;
};

// Walks the file once and keeps the names of the open elements in `path`, since names such as
// VALUE and TITLE occur in several places and only the surrounding elements tell them apart. Input
// that is not XML gives a warning and whatever was read up to the error.
Written readBack(const QByteArray &xml)
{
    Written w;
    QXmlStreamReader reader(xml);
    QStringList path;
    QString sectionObject;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString name = reader.name().toString();
            const QXmlStreamAttributes a = reader.attributes();
            // Taken before the element itself is pushed, otherwise it would be its own parent.
            const QString parent = path.isEmpty() ? QString() : path.last();
            path << name;
            if (name == "SECTION") {
                // The OBJECT attribute comes with the start tag but the title only later, so it is
                // kept until the TITLE branch joins the two.
                sectionObject = a.value("OBJECT").toString();
                w.meas.append(QList<Meas>());
            } else if (name == "MEAS" && parent == "STEP") {
                w.meas.last().append(Meas{a.value("OBJECT").toString(), {}, {}, {}, {}});
            } else if (name == "VALUE" && path.contains("STEP")) {
                // Needs a MEAS already opened in this section, because the value is added to the
                // newest one.
                Meas &m = w.meas.last().last();
                m.unit = a.value("UNIT").toString();
                m.result = a.value("RESULT").toString();
                m.value = reader.readElementText();
                // readElementText() has consumed the end tag, so the end-element branch does not
                // see it. Without this the name would stay on the path and every later parent
                // would be wrong.
                path.removeLast();
            } else if (name == "VALUE" && path.contains("SUMMARY")) {
                w.summaryResult = a.value("RESULT").toString();
                w.summaryText = reader.readElementText();
                path.removeLast();
            } else if (name == "TITLE" && parent == "SECTION") {
                w.sections << sectionObject + "|" + reader.readElementText();
                path.removeLast();
            } else if (name == "TITLE" && parent == "MEAS" && path.contains("STEP")) {
                w.meas.last().last().title = reader.readElementText();
                path.removeLast();
            } else if (name == "REGULATION" || name == "LANGUAGE" || name == "REGISTRATION"
                       || (name == "NAME" && parent == "CUSTOMER")) {
                // The text is read once for all four elements; the chained condition then selects
                // the member that receives it. NAME counts only directly below CUSTOMER.
                const QString text = reader.readElementText();
                path.removeLast();
                (name == "REGULATION" ? w.regulation
                 : name == "LANGUAGE" ? w.language
                 : name == "NAME"     ? w.customer
                                      : w.registration) = text;
            }
        } else if (reader.isEndElement()) {
            path.removeLast();
        }
    }
    // The warning also appears when write() returned its failure text instead of a file, which
    // explains the empty fields in the comparison that follows.
    if (reader.hasError())
        qWarning() << "unreadable results file:" << reader.errorString();
    return w;
}

// The measurements of a section as "OBJECT:TITLE:UNIT:RESULT" joined by "|".
QString measList(const QList<Meas> &meas)
{
    // The measured value is left out, so tests that care about it look at Meas::value themselves.
    QStringList items;
    for (const Meas &m : meas)
        items << QStringList{m.object, m.title, m.unit, m.result}.join(':');
    return items.join('|');
}

} // namespace

// Lets a test table hold lists of results in a column. The macro specialises a Qt template and
// therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<AsaResultEntry>)

class TestResultsXmlWriter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order of their declaration, and a slot ending in _data fills
    // the table for the one without that ending.
    void matchesTheHandWrittenFile();
    void beamTypes_data();
    void beamTypes();
    void brightnessInTheChosenUnit();
    void summary_data();
    void summary();
    void countryNames_data();
    void countryNames();
    void numbersIgnoreTheLocale();
    void englishTexts();
    void unwritableFolderFails();
    void refusedWriteKeepsTheLastFile_data();
    void refusedWriteKeepsTheLastFile();
    void orderBytesBecomeWellFormedText();
    void orderTexts_data();
    void orderTexts();

private:
    // Writes the file, checks it with xmllint and returns its bytes.
    QByteArray write(const OrderData &order, const QList<AsaResultEntry> &results);

    // One folder serves all tests of the run, so each test that needs more than results.xml uses a
    // name of its own in it: "locales", "log" or "card".
    QTemporaryDir m_dir;
};

// A failure comes back as text in place of the file's bytes. No caller has to check it first: such
// text is not XML and makes the comparison fail.
QByteArray TestResultsXmlWriter::write(const OrderData &order, const QList<AsaResultEntry> &results)
{
    const QString path = m_dir.filePath("results.xml");
    // A file left by an earlier test could otherwise be read back as the result of this one.
    QFile::remove(path);
    ResultsXmlWriter writer;
    if (!writer.writeResultsXml(order, results, "54  - 1.2.3.4", "1234", path.toStdString()))
        return "not written";
    QProcess lint;
    // With --noout xmllint prints just its complaints and ends with a non-zero code if the file is
    // not well-formed. A missing xmllint also ends in the failure branch, then with no message
    // behind the colon.
    lint.start("xmllint", {"--noout", path});
    if (!lint.waitForFinished(20000) || lint.exitCode() != 0)
        return "xmllint: " + lint.readAllStandardError();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void TestResultsXmlWriter::matchesTheHandWrittenFile()
{
    QByteArray written = write(sampleOrder(), sampleResults());
    // The time of writing differs in each run, so it is replaced by placeholders. If the comment's
    // format changes, the pattern no longer matches and the comparison shows the raw text.
    const QRegularExpression created(
            R"(<!-- created \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d with DUVED Version 2\.1 -->)");
    const QString normalised = QString::fromUtf8(written).replace(
            created, "<!-- created DD.MM.YYYY hh:mm:ss with DUVED Version 2.1 -->");
    QFile golden(QFINDTESTDATA("data/results_golden.xml"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QString expected = QString::fromUtf8(golden.readAll());
    // Split at line ends so that a difference is reported with the index of its line and not as
    // two whole files. Empty parts are kept, so a missing last newline counts too.
    QCOMPARE(normalised.split('\n'), expected.split('\n'));
}

void TestResultsXmlWriter::beamTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("meas");

    // The parts follow the order in which the writer puts them, and the last number of each is the
    // RESULT: 1 for a passed block, 0 for an illumination, which has no verdict.
    const QString lowBeam = "ALIGNMENT:Asymmetrie:%:1|ALIGNMENT:Neigung:%:1|ILLUMINATION:Blendwert:LUX:0";
    const QString assistant = "ALIGNMENT:Horizontal, x-Achse:%:1|ALIGNMENT:Vertikal, y-Achse:%:1";
    const QString horizontalOnly = "ALIGNMENT:Horizontal, x-Achse:%:1";
    // These types are given in arc-minutes, with ' as the unit, and carry RESULT 0 even though
    // beamTypes() passes in blocks marked as passed.
    const QString arcMinutes = "ALIGNMENT:Horizontal, x-Achse:':0|ALIGNMENT:Vertikal, y-Achse:':0";
    // Types outside the known ones, 0 here and 17 in the last row, still give a section, with a
    // general title and measurements without titles.
    QTest::newRow("0") << 0 << 0 << "LOW_BEAM|Nicht spezifizierter Scheinwerfertyp links"
                       << "ALIGNMENT::%:1|ALIGNMENT::%:1";
    QTest::newRow("1") << 1 << 1 << "LOW_BEAM|Abblendlicht rechts" << lowBeam;
    QTest::newRow("2") << 2 << 0 << "HIGH_BEAM|Fernlicht links"
                       << "ALIGNMENT:Horizontal:%:1|ALIGNMENT:Vertikal:%:1|ILLUMINATION:Lichtstärke:LUX:0";
    QTest::newRow("3") << 3 << 1 << "FOG_BEAM|Nebellicht rechts" << "ALIGNMENT:Vertikal:%:1";
    QTest::newRow("4") << 4 << 0 << "LOW_BEAM|Abblendlicht links" << lowBeam;
    QTest::newRow("5") << 5 << 0 << "LOW_BEAM|Fernlichtassistent Volkswagen links" << assistant;
    QTest::newRow("6") << 6 << 0 << "LOW_BEAM|Fernlichtassistent BMW links" << horizontalOnly;
    QTest::newRow("7") << 7 << 0 << "LOW_BEAM|Fernlichtassistent Mercedes links" << assistant;
    QTest::newRow("8") << 8 << 0 << "LOW_BEAM|Fernlichtassistent Audi links" << arcMinutes;
    QTest::newRow("9") << 9 << 0 << "LOW_BEAM|Fernlichtassistent BMW Light Spot links" << assistant;
    QTest::newRow("10") << 10 << 0 << "LOW_BEAM|Abblendlicht links" << lowBeam;
    QTest::newRow("11") << 11 << 0 << "LOW_BEAM|Abblendlicht links" << lowBeam;
    QTest::newRow("12") << 12 << 0 << "LOW_BEAM|Fernlichtassistent Audi links" << arcMinutes;
    QTest::newRow("13") << 13 << 0 << "LOW_BEAM|Fernlichtassistent Ford links" << horizontalOnly;
    QTest::newRow("14") << 14 << 0 << "LOW_BEAM|Fernlichtassistent Ford links" << horizontalOnly;
    QTest::newRow("15") << 15 << 0 << "LOW_BEAM|Fernlichtassistent Tesla links" << assistant;
    // The ampersand has to be escaped in the file; the reader turns it back, so the plain title is
    // expected here.
    QTest::newRow("16") << 16 << 1 << "LOW_BEAM|Fernlichtassistent Peugeot & Renault rechts" << horizontalOnly;
    // Location 2 is written as "links" like 0; in this table only location 1 gives "rechts".
    QTest::newRow("17") << 17 << 2 << "LOW_BEAM|Nicht spezifizierter Scheinwerfertyp links"
                        << "ALIGNMENT::%:1|ALIGNMENT::%:1";
}

void TestResultsXmlWriter::beamTypes()
{
    QFETCH(int, type);
    QFETCH(int, location);
    QFETCH(QString, section);
    QFETCH(QString, meas);

    // One entry with both blocks passed, so the type and location alone decide what is written.
    const Written w = readBack(write(sampleOrder(), {beam(type, location, {0.1, 0, 1, true}, {0.1, 0, 1, true}, 1)}));
    QCOMPARE(w.sections, QStringList{section});
    // value(0) gives an empty list when no section was read, so a failed write ends in a
    // comparison and not in an access beyond the end.
    QCOMPARE(measList(w.meas.value(0)), meas);
    for (const Meas &m : w.meas.value(0))
        QVERIFY(!m.value.isEmpty());
}

void TestResultsXmlWriter::brightnessInTheChosenUnit()
{
    OrderData order = sampleOrder();
    order.settings.lightUnitIsLux = false;
    const Written w = readBack(write(order, {beam(2, 1, {}, {}, 12.345678)}));
    // The illumination follows the two alignment blocks of a high beam, which puts it at index 2.
    const Meas illumination = w.meas.value(0).value(2);
    QCOMPARE(illumination.object, QString("ILLUMINATION"));
    QCOMPARE(illumination.unit, QString("CD"));
    // 12.345678 * 625 = 7716.04875, which is cut after two decimals; rounding would give 7716.05.
    QCOMPARE(illumination.value, QString("7716.04"));
}

void TestResultsXmlWriter::summary_data()
{
    QTest::addColumn<QList<AsaResultEntry>>("results");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("text");

    const ToleranceValue in{0.1, -1, 1, true};
    const ToleranceValue out{2.0, -1, 1, false};
    QTest::newRow("all passed") << QList<AsaResultEntry>{beam(1, 0, in, in, 1), beam(3, 1, in, out, 1)} << "1"
                                << "bestanden";
    // Types 8 and 12 have both blocks marked as failed, yet the order passes because their
    // measurements are not judged.
    QTest::newRow("only unjudged types") << QList<AsaResultEntry>{beam(8, 0, out, out, 1), beam(12, 1, out, out, 1)}
                                         << "1" << "bestanden";
    // A high beam writes its horizontal block, so this single failed verdict turns the summary
    // from 1 to 3.
    QTest::newRow("one block failed") << QList<AsaResultEntry>{beam(1, 0, in, in, 1), beam(2, 1, in, out, 1)}
                                      << "3" << "nicht bestanden";
}

// A fog light's horizontal block is not written, so it cannot fail the test.
void TestResultsXmlWriter::summary()
{
    QFETCH(QList<AsaResultEntry>, results);
    QFETCH(QString, result);
    QFETCH(QString, text);

    const Written w = readBack(write(sampleOrder(), results));
    QCOMPARE(w.summaryResult, result);
    QCOMPARE(w.summaryText, text);
}

void TestResultsXmlWriter::countryNames_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "AMERICAN";
    QTest::newRow("7") << 7 << "ENGLISH";
    QTest::newRow("10") << 10 << "GERMAN";
    // The highest code with a name of its own; 24, 99 and the negative code below fall back to
    // GERMAN.
    QTest::newRow("23") << 23 << "TURKISH";
    QTest::newRow("24") << 24 << "GERMAN";
    QTest::newRow("99") << 99 << "GERMAN";
    QTest::newRow("-1") << -1 << "GERMAN";
}

void TestResultsXmlWriter::countryNames()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    OrderData order = sampleOrder();
    // Both codes get the same value, so REGULATION and LANGUAGE must show the same name.
    order.settings.countryCode = code;
    order.settings.countryCode2 = code;
    const Written w = readBack(write(order, sampleResults()));
    QCOMPARE(w.regulation, name);
    QCOMPARE(w.language, name);
}

// A QCoreApplication takes the numeric locale of the environment, where
// printf writes "1,23" for German.
void TestResultsXmlWriter::numbersIgnoreTheLocale()
{
    // The German locale is built in the test's own folder, so the machine needs localedef but not
    // the installed locale.
    const QString locales = m_dir.filePath("locales");
    QDir().mkpath(locales);
    QCOMPARE(QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", locales + "/de_DE.UTF-8"}), 0);
    // glibc looks for locales in LOCPATH, so it must be set before setlocale() asks for the new
    // one.
    qputenv("LOCPATH", locales.toLocal8Bit());
    // Copied into a string because a later setlocale() call may overwrite the text that the
    // pointer refers to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    QVERIFY(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"));
    // Shows that the comma is really in force during the write; otherwise the test would pass
    // without testing anything.
    char german[16];
    std::snprintf(german, sizeof german, "%f", 1.5);
    const Written w = readBack(write(sampleOrder(), sampleResults()));
    // Restored before the comparisons: a failed QCOMPARE returns from the function and would leave
    // the German locale to the tests after it.
    std::setlocale(LC_NUMERIC, previous.c_str());
    qunsetenv("LOCPATH");
    QCOMPARE(QString(german), QString("1,500000"));
    QCOMPARE(w.meas.value(1).value(0).value, QString("1.23"));
    // -0.456 is cut towards zero to -0.45; rounding would give -0.46.
    QCOMPARE(w.meas.value(1).value(1).value, QString("-0.45"));
}

// The program's English translation covers every translated text.
void TestResultsXmlWriter::englishTexts()
{
    QTranslator english;
    QVERIFY(english.load(qEnvironmentVariable("VYX_BINARY_DIR") + "/i18n/vyx5_en_GB.qm"));
    QCoreApplication::installTranslator(&english);
    OrderData order = sampleOrder();
    order.settings.lightUnitIsLux = false;
    const Written w = readBack(write(order, sampleResults()));
    // Removed as soon as the file is written, so that the German texts are back for the tests that
    // follow.
    QCoreApplication::removeTranslator(&english);
    // Only the titles are translated; the OBJECT names in front of them are part of the file
    // format and stay.
    QCOMPARE(w.sections, QStringList({"LOW_BEAM|Low beam left", "HIGH_BEAM|High beam right", "FOG_BEAM|Fog light left",
                                      "LOW_BEAM|High-beam assistant Audi right"}));
    QCOMPARE(measList(w.meas.value(1)),
             QString("ALIGNMENT:Horizontal:%:1|ALIGNMENT:Vertical:%:1|ILLUMINATION:Luminous intensity:CD:0"));
    QCOMPARE(measList(w.meas.value(3)), QString("ALIGNMENT:Horizontal, x-axis:':0|ALIGNMENT:Vertical, y-axis:':0"));
    QCOMPARE(measList(w.meas.value(0)).section('|', 0, 0), QString("ALIGNMENT:Asymmetry:%:1"));
    QCOMPARE(w.summaryText, QString("failed"));
}

void TestResultsXmlWriter::unwritableFolderFails()
{
    // A regular file stands where the folder should be. Unlike missing permissions, this also
    // stops a test run as root.
    QFile blocker(m_dir.filePath("log"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::string path = m_dir.filePath("log/results.xml").toStdString();

    // Standard output into a file for the call.
    QFile out(m_dir.filePath("stdout.txt"));
    QVERIFY(out.open(QIODevice::ReadWrite));
    // Text still buffered belongs to the real output and must leave before the descriptor is
    // switched. The same holds in reverse after the call, where the writer's message would
    // otherwise miss the file.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(out.handle(), STDOUT_FILENO);
    ResultsXmlWriter writer;
    const bool written = writer.writeResultsXml(sampleOrder(), sampleResults(), "1", "2", path);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);

    QVERIFY(!written);
    // The duplicated descriptor shares its position with the file, which now stands behind the
    // message.
    out.seek(0);
    QCOMPARE(out.readAll(), QByteArray("Error, saving xml file\n"));
    QVERIFY(!QFile::exists(QString::fromStdString(path)));
    // The writer must not have replaced the file in its way with a folder.
    QVERIFY(QFileInfo(blocker.fileName()).isFile());
}

void TestResultsXmlWriter::refusedWriteKeepsTheLastFile_data()
{
    QTest::addColumn<bool>("fullCard"); // else a file-size limit just above the last file's size
    QTest::newRow("size limit") << false;
    QTest::newRow("full card") << true;
}

// The file of the last order stays whole when the next one does not fit.
void TestResultsXmlWriter::refusedWriteKeepsTheLastFile()
{
    QFETCH(bool, fullCard);
    const QString folder = m_dir.filePath("card");
    QVERIFY(QDir().mkpath(folder));
    std::unique_ptr<vyx::test::SmallMedium> card;
    VYX_SMALL_CARD(card, folder.toStdString(), fullCard);
    const std::string path = folder.toStdString() + "/results.xml";
    // Eight entries make the file longer than 4096 bytes, which is checked below; the refused
    // write uses sixteen and so needs clearly more room.
    const QList<AsaResultEntry> results = sampleResults() + sampleResults();
    ResultsXmlWriter writer;
    QVERIFY(writer.writeResultsXml(sampleOrder(), results, "1", "2", path));
    const std::string before = vyx::test::readFile(path);
    QVERIFY(before.size() > 4096);

    bool written = true;
    if (fullCard) {
        QVERIFY(card->fill(4096));
        written = writer.writeResultsXml(sampleOrder(), results + results, "1", "2", path);
    } else {
        // Eight bytes above the last file's size, so a file of the same length would fit but the
        // one with twice the entries does not.
        vyx::test::FileSizeLimit limit(before.size() + 8);
        QVERIFY(limit.ok());
        written = writer.writeResultsXml(sampleOrder(), results + results, "1", "2", path);
    }
    QVERIFY(!written);
    QCOMPARE(vyx::test::readFile(path), before);
    // Hidden files are listed as well, so a temporary file left behind by the refused write would
    // show.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             fullCard ? QStringList({".filler", "results.xml"}) : QStringList("results.xml"));
}

// Latin-1 and control bytes from the network manager, and UTF-8 cut by a
// fixed-width field, still give a file that the workshop can read.
void TestResultsXmlWriter::orderBytesBecomeWellFormedText()
{
    OrderData order = sampleOrder();
    copyText(order.firstName, "J\xc3\xbcrgen \xc3");    // UTF-8 cut inside its last character
    copyText(order.lastName, "M\xfcller");                // ISO-8859-1
    // The literal is split after \x01 because the letters A and B are hexadecimal digits and would
    // be read as part of the escape.
    copyText(order.licencePlate, "B-\x01" "AB\x1b 123"); // control bytes
    const QByteArray xml = write(order, sampleResults());
    // On failure the text from write() becomes the message, so xmllint's complaint is visible in
    // the test's output.
    QVERIFY2(!xml.startsWith("xmllint") && !xml.startsWith("not written"), xml.constData());
    const Written w = readBack(xml);
    // Two spaces: one ends the first name after its cut character was dropped, the other separates
    // it from the last name.
    QCOMPARE(w.customer, QString::fromUtf8("Jürgen  Müller"));
    QCOMPARE(w.registration, QString("B-AB 123"));
}

void TestResultsXmlWriter::orderTexts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ascii") << QByteArray("B-AB 123") << "B-AB 123";
    QTest::newRow("utf-8") << QByteArray("Gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x9a\x97")
                           << QString::fromUtf8("Größe € \xf0\x9f\x9a\x97");
    // An incomplete character at the very end counts as cut off and is dropped; the rest is still
    // read as UTF-8.
    QTest::newRow("cut after lead byte") << QByteArray("Ma\xc3") << "Ma";
    QTest::newRow("cut in three bytes") << QByteArray("x\xe2\x82") << "x";
    QTest::newRow("cut in four bytes") << QByteArray("x\xf0\x9f\x9a") << "x";
    QTest::newRow("latin-1") << QByteArray("Stra\xdf" "e") << QString::fromUtf8("Straße");
    // A wrong byte that is no cut end makes the whole text Latin-1, so the valid pair c3 a4 in
    // front also becomes two characters.
    QTest::newRow("invalid before the end") << QByteArray("\xc3\xa4\xff") << QString::fromUtf8("Ã¤ÿ");
    QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf") << QString::fromUtf8("aÀ¯");
    // UTF-8 does not allow encoded surrogates, so the three bytes are read as three Latin-1
    // characters.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QString::fromUtf8("í\xc2\xa0\xc2\x80");
    // Tab, line feed, carriage return and 7f stay, as XML 1.0 allows them; 01 is removed.
    QTest::newRow("controls") << QByteArray("a\x01\tb\nc\rd\x7f") << "a\tb\nc\rd\x7f";
    QTest::newRow("latin-1 with control") << QByteArray("\xe4\x02") << QString::fromUtf8("ä");
    // U+FFFF is valid UTF-8 but not allowed in XML, so it is dropped without switching to Latin-1.
    QTest::newRow("noncharacter") << QByteArray("a\xef\xbf\xbf" "b") << "ab";
    QTest::newRow("empty") << QByteArray("") << "";
    // Kept wherever it stands, so the text read back from the file is the same.
    QTest::newRow("leading byte-order mark") << QByteArray("\xef\xbb\xbf" "A") << QString(QChar(0xFEFF)) + "A";
}

void TestResultsXmlWriter::orderTexts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(orderText(bytes.constData()), text);
    // The variant for std::string must give the same text, encoded as UTF-8.
    QCOMPARE(QByteArray::fromStdString(vyx::orders::orderTextUtf8(bytes.toStdString())), text.toUtf8());
    // Converting a converted text changes nothing: "Ã¤ÿ", once written as UTF-8, is valid and is
    // not read as Latin-1 again.
    QCOMPARE(orderText(text.toUtf8().constData()), text);
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestResultsXmlWriter)
#include "test_resultsxmlwriter.moc"
