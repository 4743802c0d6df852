/*
 * Draws reports with Vyx5ReportCreator into real PDF files and reads them back, comparing words,
 * positions, pictures and pixels in the report's own logical pixels. A typical test takes a filled
 * record(), adds headlamps with addPair(), which appends a pre and a post entry, changes the
 * returned post entry, and calls draw(). PdfReader then opens the file with the transform from
 * reportToPoints(), which ties logical positions to the page. The result list holds bare pointers,
 * so m_measurements keeps the entries alive until cleanup(). The parameter file written in init()
 * sets the tolerance windows behind the expected verdicts and frame colours.
 */
#include "debugcapture.h"
#include "measurement.h"
#include "pdfreader.h"
#include "temproot.h"
#include "tolerancechecker.h"
#include "vyx5reportcreator.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrentRun>

#include <cmath>
#include <memory>
#include <vector>

using vyx::test::PdfReader;
using vyx::test::PdfWord;

namespace {

// A4 at 255 dots per inch: 595 points * 255 / 72 gives 2107, and 842 points * 255 / 72 gives 2982.
constexpr int kPageWidth = 2107;
constexpr int kPageHeight = 2982;
// About 2.3 points on paper. Text lines are 50 apart, so a word cannot be taken for one on the
// neighbouring line.
constexpr int kTolerance = 8; // logical pixels
constexpr int kLeft = 150;
// Integer division gives 1053, and the separator below lies at 1018.
constexpr int kRight = kPageWidth / 2; // right headlamp, right half
constexpr int kSeparator = kPageWidth / 2 - 35;

// Windows of the judgement tests: passenger-car low beam (vehicle type 1)
// y_top 0.3, y_bottom 0.5, x 1.0; the narrow one (type 0) x 0.5; fog light
// y_top 1.0, y_bottom 0.5.
const char kParams[] = R"(<?xml version="1.0"?>
<params><measurement><hysteresis
  tolerance_outer_low_beam_pc_narrow_in_percent_x="0.5"
  tolerance_outer_low_beam_pc_narrow_in_percent_y_top="0.2"
  tolerance_outer_low_beam_pc_narrow_in_percent_y_bottom="0.2"
  tolerance_outer_low_beam_pc_in_percent_x="1.0"
  tolerance_outer_low_beam_pc_in_percent_y_top="0.3"
  tolerance_outer_low_beam_pc_in_percent_y_bottom="0.5"
  tolerance_outer_high_beam_in_percent_x="1.0"
  tolerance_outer_high_beam_in_percent_y_top="1.0"
  tolerance_outer_high_beam_in_percent_y_bottom="1.0"
  tolerance_outer_fog_lamp_in_percent_y_top="1.0"
  tolerance_outer_fog_lamp_in_percent_y_bottom="0.5"
  tolerance_outer_vhdg_vw_in_percent_x="0.7"
  tolerance_outer_vhdg_vw_in_percent_y_top="0.3"
  tolerance_outer_vhdg_vw_in_percent_y_bottom="0.3"/></measurement></params>
)";

// Where the report's logical pixels land on the page: a writer set up as the
// report sets up its own.
QTransform reportToPoints()
{
    // Nothing is painted on this writer; it only supplies the page layout. Page size and
    // resolution must equal those of the report, otherwise every expected position in these tests
    // is scaled or shifted.
    QPdfWriter writer(QString{});
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(255);
    return vyx::test::pdfWindowToPoints(writer.pageLayout(), 255, QSize(kPageWidth, kPageHeight));
}

// Arial may be replaced by another installed font. Positions computed from these metrics hold only
// if the report gets the same replacement, which firstPageBlocks checks through the fonts in the
// PDF.
QFont reportFont(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Used to work out where value columns begin and which customer names fit their cell, so it has to
// agree with the report's own measuring.
double textWidth(const QString &text, int pixelSize = 36)
{
    return QFontMetricsF(reportFont(pixelSize)).boundingRect(text).width();
}

bool near(double a, double b)
{
    return std::fabs(a - b) <= kTolerance;
}

// The baseline of a word as pdftotext boxes it: its top plus the ascent.
double baseline(const PdfWord &word, int pixelSize, bool bold = false)
{
    return word.box.top() + QFontMetricsF(reportFont(pixelSize, bold)).ascent();
}

// True when `text` stands as a word on `page` starting at (x, y), y being the
// baseline of a text of `pixelSize`.
bool wordAt(const PdfReader &reader, int page, const QString &text, int x, int y, int pixelSize = 36,
            bool bold = false)
{
    // A word may occur several times, as "Scheinwerfer" does once per headlamp, so one occurrence
    // at the right place is enough. The bold flag only selects the metrics for the ascent; the
    // weight of the printed word is not compared.
    for (const PdfWord &w : reader.find(page, text)) {
        if (near(w.box.left(), x) && near(baseline(w, pixelSize, bold), y))
            return true;
    }
    return false;
}

// The words of `page` on the baseline y (36-pixel texts) between x0 and x1.
QStringList wordsOnLine(const PdfReader &reader, int page, int y, int x0 = 0, int x1 = kPageWidth)
{
    QStringList found;
    for (const PdfWord &w : reader.words(page)) {
        // A word counts by its left edge alone. The lower bound is widened by the tolerance but
        // the upper one is not, so callers who want to leave out a right column pass its x minus
        // the tolerance.
        if (near(baseline(w, 36), y) && w.box.left() >= x0 - kTolerance && w.box.left() < x1)
            found << w.text;
    }
    return found;
}

// The page text with runs of white space made one blank.
QString flatText(const PdfReader &reader, int page)
{
    return reader.pageText(page).simplified();
}

// The dpi must be the one the page image was rendered with, since the logical point is converted
// to pixels of that image.
QColor pixel(const QImage &page, const PdfReader &reader, QPointF logical, int dpi)
{
    return page.pixelColor(reader.toRendered(logical, dpi));
}

// True when a one-pixel line passes within two rendered pixels of `logical`.
bool lineNear(const QImage &page, const PdfReader &reader, QPointF logical, int dpi)
{
    const QPoint centre = reader.toRendered(logical, dpi);
    // The window is five by five rendered pixels. At 150 dpi one of them covers 1.7 logical
    // pixels, so the search reaches about 3.4 to each side. Text is dark as well, so the point
    // must lie clear of words.
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (page.pixelColor(centre + QPoint(dx, dy)).lightness() < 128)
                return true;
        }
    }
    return false;
}

// Colours equal but for the JPEG coding of an embedded picture.
bool similar(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8
        && std::abs(a.blue() - b.blue()) <= 8;
}

} // namespace

class TestReportCreator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row as well as each plain test, so no row
    // sees files or measurements of another.
    void init();
    void cleanup();

    void firstPageBlocks();
    void firstPageVariants_data();
    void firstPageVariants();
    void resultsOverview_data();
    void resultsOverview();
    void paginationWithoutPictures_data();
    void paginationWithoutPictures();
    void paginationWithPictures_data();
    void paginationWithPictures();
    void storedCalibrationBlock();
    void picturesPlacedAtTheirSize_data();
    void picturesPlacedAtTheirSize();
    void judgementsAgreeWithTheChecker_data();
    void judgementsAgreeWithTheChecker();
    void formats_data();
    void formats();
    void frameColours();
    void oddListGivesEmptySecondPage();
    void misalignedPairIsSkipped();
    void unwritableFileFails();
    void drawsOnPoolThread();

private:
    // A record with every first-page field set and no results.
    Vyx5ReportData record() const;
    // Appends the pre and post entry of one headlamp; the post entry is returned.
    Measurement *addPair(Vyx5ReportData &r, int beamType, int location, const QImage &picture = QImage());
    // Draws `r` into a fresh file; `ok` receives createReport's result.
    QString draw(const Vyx5ReportData &r, bool *ok = nullptr);

    std::unique_ptr<vyx::test::TempRoot> m_root;
    std::unique_ptr<ToleranceChecker> m_checker;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Owns the entries that the result lists point to. The unique_ptr keeps each address fixed
    // while the vector grows.
    std::vector<std::unique_ptr<Measurement>> m_measurements;
    // Makes file names distinct when a test draws more than once. It is not reset between tests,
    // which does no harm because the directory is new each time.
    int m_files = 0;
};

void TestReportCreator::init()
{
    m_root = std::make_unique<vyx::test::TempRoot>();
    // Written before the checker is made, so that the parameters are in place whenever it reads
    // them.
    m_root->write("/vyx/imageprocessing/params.xml", kParams);
    m_checker = std::make_unique<ToleranceChecker>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestReportCreator::cleanup()
{
    // Releases in the reverse order of use: the checker goes before the directory tree that holds
    // its parameters.
    m_measurements.clear();
    m_dir.reset();
    m_checker.reset();
    m_root.reset();
}

Vyx5ReportData TestReportCreator::record() const
{
    Vyx5ReportData r;
    r.company = {"Autohaus Beispiel", "Hauptstraße 5", "12345", "Musterstadt", "0123 4567", "0123 4568",
                 "info@beispiel.test", "www.beispiel.test"};
    r.device = {"Varnel Ostrig Solutions GmbH", "VYX-V", "1234567", "5.1.0"};
    r.vehicle = {"Anna Schmidt", "AB-CD 123", "WVWZZZ1JZXW000001", "Volkswagen", "Golf", "2015", "85", "1598", ""};
    r.testData.vehicleType = 1;
    // Stored positive but applied as a downward slope: 1.2 stands for a nominal -1.2. With 0.3
    // above and 0.5 below, the low-beam window of vehicle type 1 runs from -1.7 to -0.9.
    r.testData.rake = 1.2;
    r.testData.fogRake = 1.0;
    r.testData.distance = 65;
    r.testData.country = QStringLiteral("DE");
    r.measurementTimeText = QStringLiteral("08.12.2026 14:05");
    r.printDate = QStringLiteral("09.12.2026");
    return r;
}

Measurement *TestReportCreator::addPair(Vyx5ReportData &r, int beamType, int location, const QImage &picture)
{
    // The first pass makes the pre entry and the second the post entry, with equal values. Reports
    // rely on this order and on the even count. A caller that alters the returned entry leaves the
    // pre entry as set here.
    for (int i = 0; i < 2; ++i) {
        m_measurements.push_back(std::make_unique<Measurement>(beamType, location));
        Measurement *m = m_measurements.back().get();
        // Inside every window of the parameter file.
        m->setPitch(beamType == Measurement::LowBeam ? -1.2 : 0.0);
        m->setLux(20.0);
        m->setImage(picture);
        r.results.append(m);
    }
    return r.results.last();
}

QString TestReportCreator::draw(const Vyx5ReportData &r, bool *ok)
{
    const QString file = m_dir->filePath(QStringLiteral("report%1.pdf").arg(++m_files));
    // Each call gets a new creator, while the checker is borrowed from the fixture and outlives
    // it.
    Vyx5ReportCreator creator(m_checker.get());
    const bool result = creator.createReport(file, r);
    if (ok)
        *ok = result;
    return file;
}

void TestReportCreator::firstPageBlocks()
{
    Vyx5ReportData r = record();
    addPair(r, Measurement::LowBeam, Measurement::LeftBeam);
    vyx::test::DebugCapture log;
    bool ok = false;
    // The report is drawn while the reader's arguments are evaluated, so ok is meaningful only
    // after this line, and the log capture has to be set up before it.
    const PdfReader pdf(draw(r, &ok), reportToPoints());
    QVERIFY(ok);
    QVERIFY(log.contains(QStringLiteral(" successfully created. ")));
    QCOMPARE(pdf.pageSize(), QStringLiteral("595 x 842 pts (A4)"));
    QVERIFY2(pdf.fonts().contains(QStringLiteral("LiberationSans")),
             "Arial must come out as Liberation Sans (package fonts-liberation2)");

    const int right = kPageWidth / 2 + kLeft;
    // Block headings, 44 pixels.
    QVERIFY(wordAt(pdf, 1, "Firmendaten", kLeft, 200, 44));
    QVERIFY(wordAt(pdf, 1, "Kunden-", kLeft, 730, 44));
    QVERIFY(wordAt(pdf, 1, "Ausdruckdatum", right, 730, 44));
    QVERIFY(wordAt(pdf, 1, "Nachweis", kLeft, 1330, 44));
    QVERIFY(wordAt(pdf, 1, "Messergebnisse", kLeft, 1730, 44));
    // Company block: seven lines 50 apart.
    const int column = right - kTolerance;
    // Line n of the company block has its baseline at 300 + 50 * n: the name at 300, postcode and
    // town at 400, the web address as the seventh line at 600.
    QCOMPARE(wordsOnLine(pdf, 1, 300, kLeft, column), QStringList({"Autohaus", "Beispiel"}));
    QCOMPARE(wordsOnLine(pdf, 1, 400, kLeft, column), QStringList({"12345", "Musterstadt"}));
    QCOMPARE(wordsOnLine(pdf, 1, 600, kLeft, column), QStringList({"Web:", "www.beispiel.test"}));
    // Customer block: values right of the widest label.
    const double valueX = kLeft + textWidth("Kundenname:") + 30;
    QVERIFY(wordAt(pdf, 1, "Kundenname:", kLeft, 830));
    QVERIFY(wordAt(pdf, 1, "Anna", valueX, 830));
    QVERIFY(wordAt(pdf, 1, "Volkswagen", valueX, 880));
    QVERIFY(wordAt(pdf, 1, "geprüft:", kLeft, 1080));
    QVERIFY(wordAt(pdf, 1, "09.12.2026", right, 830));
    // Device block.
    QVERIFY(wordAt(pdf, 1, "Marke/Typ:", kLeft, 1430));
    // In this block "Software-Version:" is the label that sets the value column, so its width is
    // used instead.
    QVERIFY(wordAt(pdf, 1, "Varnel", kLeft + textWidth("Software-Version:") + 30, 1430));
    QVERIFY(flatText(pdf, 1).contains("Marke/Typ: Varnel Ostrig Solutions GmbH / VYX-V"));
    QVERIFY(wordAt(pdf, 1, "1234567", kLeft + textWidth("Software-Version:") + 30, 1480));
    // Footer.
    QVERIFY(wordAt(pdf, 1, "Varnel", kLeft, kPageHeight - 150));
    QVERIFY(wordAt(pdf, 1, "-1-", kPageWidth / 2 - 45, kPageHeight - 150));
    QVERIFY(wordAt(pdf, 1, "VYX-V", kPageWidth - 255, kPageHeight - 150));

    // The two lines across the page, and the footer line.
    const int dpi = 150;
    const QImage page = pdf.render(1, dpi);
    QVERIFY(!page.isNull());
    for (int y : {1230, 1630, kPageHeight - 200})
        QVERIFY2(lineNear(page, pdf, QPointF(kPageWidth / 2, y), dpi), qPrintable(QString::number(y)));
}

void TestReportCreator::firstPageVariants_data()
{
    QTest::addColumn<bool>("logo");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("yearLabel");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("customerShown"); // "?": the words that fit

    // The form of the year decides the label: a full date is shown as first registration, a bare
    // year as year of construction.
    QTest::newRow("logo, first registration, operator")
        << true << "01.02.2015" << "Erstzulassung:" << "Max Prüfer" << "0123 4567" << "Anna Schmidt"
        << "Anna Schmidt";
    QTest::newRow("no logo, year, no operator, no phone")
        << false << "2015" << "Baujahr:" << "" << "" << "Anna Schmidt" << "Anna Schmidt";
    // Wider than the 500-pixel cell: whole words go from the end.
    QTest::newRow("long customer") << false << "2015" << "Baujahr:" << "" << "1"
                                   << "Autohaus Sonnenschein Nutzfahrzeuge Vertriebsgesellschaft mbH" << "?";
    // One word wider than the cell vanishes.
    QTest::newRow("over-wide word") << false << "2015" << "Baujahr:" << "" << "1"
                                    << "Kraftfahrzeugreparaturwerkstattgesellschaft" << "";
}

void TestReportCreator::firstPageVariants()
{
    QFETCH(bool, logo);
    QFETCH(QString, year);
    QFETCH(QString, yearLabel);
    QFETCH(QString, operatorName);
    QFETCH(QString, phone);
    QFETCH(QString, customer);
    QFETCH(QString, customerShown);
    // The number of words that fit depends on the installed font, so the expectation is measured
    // at run time instead of being written into the data row.
    if (customerShown == "?") {
        // The longest run of whole words that fits the 500-pixel cell; the
        // cut must not hinge on a pixel or two of font metrics.
        const QStringList words = customer.split(' ');
        customerShown.clear();
        for (int n = 1; n <= words.size(); ++n) {
            const QString prefix = words.mid(0, n).join(' ');
            const double width = textWidth(prefix);
            // Each prefix must miss the limit by more than 10 pixels. Otherwise a small difference
            // between this measurement and the report's could change which word is cut.
            QVERIFY(std::fabs(width - 500) > 10);
            if (width < 500)
                customerShown = prefix;
        }
        // The row is useful only if at least two words remain and at least one is dropped.
        QVERIFY(customerShown.contains(' '));
        QVERIFY(customerShown != customer);
    }

    Vyx5ReportData r = record();
    r.showReportLogo = logo;
    r.vehicle.year = year;
    r.vehicle.operatorName = operatorName;
    r.vehicle.customer = customer;
    r.company.companyPhone = phone;
    const PdfReader pdf(draw(r), reportToPoints());

    const int right = kPageWidth / 2 + kLeft;
    const QVector<vyx::test::PdfPicture> pictures = pdf.pictures();
    if (logo) {
        QCOMPARE(pictures.size(), 1);
        // One fifth of 3090 by 1026 is 618 by 205, the area sampled below.
        QCOMPARE(pictures.at(0).width, 3090);
        QCOMPARE(pictures.at(0).height, 1026);
    } else {
        QVERIFY(pictures.isEmpty());
    }
    // The logo's place, one fifth of its size, white without it.
    const int dpi = 72;
    const QImage page = pdf.render(1, dpi);
    bool white = true;
    // Samples every tenth logical pixel. A single coloured sample is enough to show the logo,
    // while its absence needs each sample to be white.
    for (int y = 200; y < 200 + 205; y += 10) {
        for (int x = right; x < right + 618; x += 10)
            white = white && pixel(page, pdf, QPointF(x, y), dpi) == Qt::white;
    }
    QCOMPARE(white, !logo);

    const int labelsY = 830;
    QVERIFY(wordAt(pdf, 1, yearLabel, kLeft, labelsY + 3 * 50));
    // Begins 200 to the right of the label's start, so the label itself is left out and only the
    // customer's name is compared.
    const QStringList shown = wordsOnLine(pdf, 1, labelsY, kLeft + 200, right - kTolerance);
    QCOMPARE(shown.join(' '), customerShown);
    // The operator is a seventh value line without label.
    const QStringList seventh = wordsOnLine(pdf, 1, labelsY + 6 * 50, kLeft, right - kTolerance);
    QCOMPARE(seventh.join(' '), operatorName);
    // With no phone number the label still stands alone, and trimming removes the blank after
    // "Tel.:".
    QCOMPARE(wordsOnLine(pdf, 1, 450, kLeft, right - kTolerance).join(' '), QString("Tel.: " + phone).trimmed());
}

void TestReportCreator::resultsOverview_data()
{
    QTest::addColumn<QList<int>>("beamTypes"); // one left headlamp pair each
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("one kind twice") << QList<int>{1, 1} << QStringList{"Abblendlicht"};
    QTest::newRow("three kinds") << QList<int>{1, 2, 3} << QStringList{"Abblendlicht", "Fernlicht", "Nebellicht"};
    QTest::newRow("assistants, maker untranslated")
        << QList<int>{8, 16} << QStringList{"Fernlichtassistent Audi", "Fernlichtassistent Peugeot & Renault"};
    // Type 17 has no text and takes up no line either, so the high beam moves up to the first
    // position.
    QTest::newRow("unknown type writes nothing") << QList<int>{17, 2} << QStringList{"Fernlicht"};
}

void TestReportCreator::resultsOverview()
{
    QFETCH(QList<int>, beamTypes);
    QFETCH(QStringList, lines);
    Vyx5ReportData r = record();
    for (int type : beamTypes)
        addPair(r, type, Measurement::LeftBeam);
    const PdfReader pdf(draw(r), reportToPoints());
    for (int n = 0; n < lines.size(); ++n)
        QCOMPARE(wordsOnLine(pdf, 1, 1830 + 100 * n).join(' '), lines.at(n));
    // The line after the last expected one must be empty. For three kinds the texts stand at 1830,
    // 1930 and 2030, and 2130 is checked here.
    QVERIFY(wordsOnLine(pdf, 1, 1830 + 100 * lines.size()).isEmpty());
}

void TestReportCreator::paginationWithoutPictures_data()
{
    QTest::addColumn<QList<int>>("beamTypes"); // left and right headlamp each
    QTest::addColumn<int>("pages");

    // Page 1 is the overview and page 2 takes up to four kinds. Each further kind adds one page,
    // so five kinds need 3 pages and six need 4.
    QTest::newRow("low and high beam") << QList<int>{1, 2} << 2;
    QTest::newRow("five kinds") << QList<int>{1, 2, 3, 5, 6} << 3;
    QTest::newRow("six kinds") << QList<int>{1, 2, 3, 5, 6, 7} << 4;
}

void TestReportCreator::paginationWithoutPictures()
{
    QFETCH(QList<int>, beamTypes);
    QFETCH(int, pages);
    Vyx5ReportData r = record();
    for (int type : beamTypes) {
        addPair(r, type, Measurement::LeftBeam);
        addPair(r, type, Measurement::RightBeam);
    }
    bool ok = false;
    const PdfReader pdf(draw(r, &ok), reportToPoints());
    QVERIFY(ok);
    QCOMPARE(pdf.pageCount(), pages);
    QVERIFY(pdf.pictures().isEmpty());
    for (int p = 2; p <= pages; ++p)
        QVERIFY(wordAt(pdf, p, QStringLiteral("-%1-").arg(p), kPageWidth / 2 - 45, kPageHeight - 150));

    // Page 2: the low-beam heading with its conditions, both headlamps side
    // by side, then a line 175 plus the taller table (four rows) below the
    // headlamp line, and the high-beam heading 125 below that.
    QVERIFY(wordAt(pdf, 2, "Messergebnisse", kLeft, 200, 44, true));
    QVERIFY(wordAt(pdf, 2, "Prüfnorm:", kLeft, 300));
    QVERIFY(wordAt(pdf, 2, "Scheinwerfer", kLeft, 400));
    QVERIFY(wordAt(pdf, 2, "Scheinwerfer", kRight, 400));
    QVERIFY(wordAt(pdf, 2, "Istwerte", kLeft, 500));
    QVERIFY(wordAt(pdf, 2, "Vorher", kRight + 333, 500));
    // Gives 775. The next heading then stands at 900 and its conditions at 1000.
    const int line = 400 + 175 + 4 * 50;
    const int dpi = 150;
    const QImage page = pdf.render(2, dpi);
    QVERIFY(lineNear(page, pdf, QPointF(600, line), dpi));
    // Shows that the line is not merely some dark area: 20 logical pixels are about 12 rendered
    // ones at 150 dpi, far beyond the reach of lineNear.
    QVERIFY(!lineNear(page, pdf, QPointF(600, line - 20), dpi));
    QVERIFY(wordAt(pdf, 2, "Messergebnisse", kLeft, line + 125, 44, true));
    QVERIFY(wordAt(pdf, 2, "Prüfnorm:", kLeft, line + 125 + 100));
    QVERIFY(flatText(pdf, 2).contains("Messergebnisse Fernlicht Prüfnorm: ECE Lux, Minimum: 48"));
    // The separator between the headlamps.
    QVERIFY(lineNear(page, pdf, QPointF(kSeparator, 600), dpi));

    // Four beam kinds share page 2; every further kind opens a page.
    const QStringList assistants = {"Volkswagen", "BMW", "Mercedes"};
    for (int kind = 3; kind < beamTypes.size(); ++kind) {
        // Index 3 is the fourth kind and still on page 2; index 4 gives page 3 and index 5 page 4.
        // Such a kind stands at the top of its page, where the heading is back at 200.
        const int p = kind < 4 ? 2 : kind - 1;
        QVERIFY(flatText(pdf, p).contains("Messergebnisse Fernlichtassistent " + assistants.at(kind - 3)));
        if (p > 2)
            QVERIFY(wordAt(pdf, p, "Messergebnisse", kLeft, 200, 44, true));
    }
}

void TestReportCreator::paginationWithPictures_data()
{
    QTest::addColumn<QList<int>>("headlamps"); // beam type * 10 + location
    QTest::addColumn<QStringList>("page2");
    QTest::addColumn<QStringList>("page3");

    QTest::newRow("low left and right, high left")
        << QList<int>{10, 11, 20} << QStringList{"Abblendlicht", "links", "rechts"}
        << QStringList{"Fernlicht", "links"};
    // A single low-beam headlamp leaves space on page 2, yet the high beam still begins on page 3:
    // with pictures, a page is not shared by two kinds here.
    QTest::newRow("low left, high left and right")
        << QList<int>{10, 20, 21} << QStringList{"Abblendlicht", "links"}
        << QStringList{"Fernlicht", "links", "rechts"};
}

void TestReportCreator::paginationWithPictures()
{
    QFETCH(QList<int>, headlamps);
    QFETCH(QStringList, page2);
    QFETCH(QStringList, page3);
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    Vyx5ReportData r = record();
    r.showReportImages = 1;
    for (int h : headlamps)
        addPair(r, h / 10, h % 10, picture);
    bool ok = false;
    const PdfReader pdf(draw(r, &ok), reportToPoints());
    QVERIFY(ok);
    QCOMPARE(pdf.pageCount(), 3);
    QVERIFY(wordAt(pdf, 3, "-3-", kPageWidth / 2 - 45, kPageHeight - 150));
    // Which words of the headings and headlamp lines stand on a page.
    const auto headings = [&pdf](int page) {
        QStringList found;
        for (const PdfWord &w : pdf.words(page)) {
            if (QStringList{"Abblendlicht", "Fernlicht", "links", "rechts"}.contains(w.text))
                found << w.text;
        }
        return found;
    };
    QCOMPARE(headings(2), page2);
    QCOMPARE(headings(3), page3);
    // Pre and post picture of every headlamp, at their own size.
    const QVector<vyx::test::PdfPicture> pictures = pdf.pictures();
    // Three headlamps give six pictures, counted over the whole document. An unchanged 640 by 480
    // means that scaling happens in the placement and not in the stored data.
    QCOMPARE(pictures.size(), 2 * headlamps.size());
    for (const vyx::test::PdfPicture &p : pictures)
        QCOMPARE(QSize(p.width, p.height), QSize(640, 480));
}

void TestReportCreator::storedCalibrationBlock()
{
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    Vyx5ReportData r = record();
    r.showReportImages = 1;
    // This beam type gets a block of its own: one picture and one result column without verdicts.
    // Both entries carry a picture, so finding just one shows that the pre picture is left out.
    Measurement *post = addPair(r, Measurement::AfsVhdgAudi, Measurement::LeftBeam, picture);
    post->setYaw(1.0);
    post->setPitch(-0.5);
    const PdfReader pdf(draw(r), reportToPoints());

    QVERIFY(flatText(pdf, 2).contains("Messergebnisse Fernlichtassistent Audi"));
    QVERIFY(wordAt(pdf, 2, "Gespeicherte", kLeft, 300, 36, true));
    // The post picture alone at x 150; its table below it, one column.
    QCOMPARE(pdf.pictures().size(), 1);
    // Gives 1223: the heading at 300, the picture's top at 500, its height of 623, and 100 of
    // space before the table.
    const int table = 300 + 100 + 100 + 623 + 100;
    QVERIFY(wordAt(pdf, 2, "Ergebnis", 690, table));
    // Percent values are shown as angles in minutes here. A slope of 1.0 % is about 0.573 degrees,
    // or 34 minutes, and -0.5 % is about -17.
    QVERIFY(wordAt(pdf, 2, "+34'", 690, table + 50));
    QVERIFY(wordAt(pdf, 2, "-17'", 690, table + 100));
    const QString text = flatText(pdf, 2);
    QVERIFY(!text.contains("Vorher"));
    QVERIFY(!text.contains("i.O."));
    const int dpi = 255;
    const QImage page = pdf.render(2, dpi);
    // Three pixels left of the picture lies in the outer half of its frame, which is blue for
    // stored values instead of the green or red of a verdict.
    QCOMPARE(pixel(page, pdf, QPointF(kLeft - 3, 500 + 300), dpi), QColor("#0000FF"));
    // No separator beside the table.
    for (int y = table - 50; y < table + 100; y += 5)
        QVERIFY(!lineNear(page, pdf, QPointF(kSeparator, y), dpi));
}

void TestReportCreator::picturesPlacedAtTheirSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("placedHeight");
    // The picture is scaled to a width of 830 with its proportions kept: 830 * 480 / 640 = 622.5,
    // rounded to 623, and 830 * 341 / 501 = 564.9, rounded to 565.
    QTest::newRow("camera") << QSize(640, 480) << 623;
    QTest::newRow("stored") << QSize(501, 341) << 565;
}

void TestReportCreator::picturesPlacedAtTheirSize()
{
    QFETCH(QSize, size);
    QFETCH(int, placedHeight);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    Vyx5ReportData r = record();
    r.showReportImages = 1;
    addPair(r, Measurement::LowBeam, Measurement::LeftBeam, picture);
    const PdfReader pdf(draw(r), reportToPoints());
    // At the report's own 255 dpi one rendered pixel matches one logical pixel, so a thin frame
    // keeps its pure colour and can be compared exactly.
    const int dpi = 255;
    const QImage page = pdf.render(2, dpi);
    // The pre picture at (150, 500), 830 wide; the outer half of the green
    // frame around it, the picture over the inner half.
    const int top = 500;
    const QColor green("#00FF00");
    QCOMPARE(pixel(page, pdf, QPointF(kLeft + 415, top - 3), dpi), green);
    QCOMPARE(pixel(page, pdf, QPointF(kLeft + 415, top + placedHeight + 3), dpi), green);
    QCOMPARE(pixel(page, pdf, QPointF(kLeft + 830 + 3, top + placedHeight / 2), dpi), green);
    // Four pixels inside the edge the picture must cover the frame. Its grey may differ slightly
    // from the original through lossy coding, hence the looser comparison.
    QVERIFY(similar(pixel(page, pdf, QPointF(kLeft + 415, top + placedHeight - 4), dpi), Qt::gray));
    // Bounds the frame from outside: 12 pixels below the picture the paper is white again.
    QCOMPARE(pixel(page, pdf, QPointF(kLeft + 415, top + placedHeight + 12), dpi), QColor(Qt::white));
    // The table starts 100 below the picture.
    QVERIFY(wordAt(pdf, 2, "Vorher", 490, top + placedHeight + 100));
}

void TestReportCreator::judgementsAgreeWithTheChecker_data()
{
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("yaw");
    QTest::addColumn<QString>("vertical");
    QTest::addColumn<QString>("horizontal");
    QTest::addColumn<QString>("yawText");

    // Rake 1.2: the window is -1.7 to -0.9; a value on a limit is out.
    QTest::newRow("on the upper limit") << -0.900 << 0.25 << "n.i.O." << "i.O." << "+0.25%";
    // Zero is printed without a sign, whereas positive values carry a plus.
    QTest::newRow("inside") << -1.000 << 0.0 << "i.O." << "i.O." << "0.00%";
    // Both values sit on a limit: -1.2 - 0.5 = -1.7 for the pitch and 1.0 for the yaw.
    QTest::newRow("on the lower limit") << -1.700 << 1.0 << "n.i.O." << "n.i.O." << "+1.00%";
}

void TestReportCreator::judgementsAgreeWithTheChecker()
{
    QFETCH(double, pitch);
    QFETCH(double, yaw);
    QFETCH(QString, vertical);
    QFETCH(QString, horizontal);
    QFETCH(QString, yawText);
    Vyx5ReportData r = record();
    Measurement *post = addPair(r, Measurement::LowBeam, Measurement::LeftBeam);
    post->setPitch(pitch);
    post->setYaw(yaw);
    const PdfReader pdf(draw(r), reportToPoints());

    QVERIFY(flatText(pdf, 2).contains("Neigung: -1.2 + [ -0.5 | +0.3 ]% Asymmetrie: 0 ± 1.0 %"));
    // Left headlamp table at (150, 500): rows Asymmetrie (550), Neigung (600).
    QVERIFY(wordAt(pdf, 2, "Neigung:", kLeft, 600));
    QVERIFY(wordAt(pdf, 2, yawText, kLeft + 513, 550));
    QVERIFY(wordAt(pdf, 2, horizontal, kLeft + 693, 550));
    QVERIFY(wordAt(pdf, 2, vertical, kLeft + 693, 600));
    // The same verdicts as the checker's own.
    ToleranceValue v{pitch, 0, 0, false};
    ToleranceValue h{yaw, 0, 0, false};
    // Vehicle type 1, rake 1.2 and fog rake 1.0 repeat the values set in record(). If those
    // change, these must follow, or the two sides judge against different windows.
    m_checker->checkVertical(&v, Measurement::LowBeam, 1, 1.2, 1.0);
    m_checker->checkHorizontal(&h, Measurement::LowBeam, false, 1);
    QCOMPARE(vertical, v.passed ? "i.O." : "n.i.O.");
    QCOMPARE(horizontal, h.passed ? "i.O." : "n.i.O.");
}

void TestReportCreator::formats_data()
{
    QTest::addColumn<int>("beamType");
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<int>("norm");
    QTest::addColumn<QString>("country");
    QTest::addColumn<int>("lightUnit");
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("lux");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("absent");

    QTest::newRow("percent") << 1 << 1 << 0 << "DE" << 0 << -0.3 << 12.3 << false << QStringList{"-0.30%", "12.30 Lux"} << "";
    // 1.6 lux comes out as 1000 candela, a factor of 625. The blank in the absent text matters: it
    // matches a value such as "20.00 Lux " but not a condition such as "Lux, Minimum".
    QTest::newRow("candela") << 2 << 1 << 0 << "DE" << 1 << 0.0 << 1.6 << false << QStringList{"1000 cd"} << "Lux ";
    QTest::newRow("norm ECE") << 1 << 1 << 0 << "DE" << 0 << 0.0 << 1.0 << false << QStringList{"Prüfnorm: ECE"}
                              << "Abstand";
    QTest::newRow("norm SAE") << 3 << 1 << 1 << "DE" << 0 << 0.0 << 1.0 << false << QStringList{"Prüfnorm: SAE"} << "ECE";
    QTest::newRow("minimum lux") << 2 << 1 << 0 << "DE" << 0 << 0.0 << 1.0 << false
                                 << QStringList{"Prüfnorm: ECE Lux, Minimum: 48"} << "";
    QTest::newRow("distance FR") << 1 << 1 << 0 << "FR" << 0 << 0.0 << 1.0 << false
                                 << QStringList{"Abstand zum Boden in cm: 65"} << "";
    QTest::newRow("distance IT") << 2 << 1 << 0 << "IT" << 0 << 0.0 << 1.0 << false
                                 << QStringList{"Abstand zum Boden in cm: 65"} << "";
    QTest::newRow("distance CH") << 3 << 1 << 0 << "CH" << 0 << 0.0 << 1.0 << false
                                 << QStringList{"Abstand zum Boden in cm: 65"} << "";
    // The country code is compared with its case: "FR" brings the distance to the ground, "fr"
    // does not.
    QTest::newRow("no distance fr") << 1 << 1 << 0 << "fr" << 0 << 0.0 << 1.0 << false << QStringList{"Prüfnorm"} << "Abstand";
    // Vehicle type 0 uses the narrow horizontal limit of 0.5. Equal limits to both sides are
    // written with a plus-minus sign, unequal ones as a bracketed pair.
    QTest::newRow("equal limits") << 1 << 0 << 0 << "DE" << 0 << 0.0 << 1.0 << false << QStringList{"Asymmetrie: 0 ± 0.5 %"}
                                  << "";
    // Fog light takes its nominal slope from fogRake, here 1.0, and its own limits of 0.5 below
    // and 1.0 above.
    QTest::newRow("fog window") << 3 << 1 << 0 << "DE" << 0 << 0.0 << 1.0 << false
                                << QStringList{"Neigung: -1.0 + [ -0.5 | +1.0 ]%"} << "";
    // A manual entry shows a word in place of its numbers, so the pitch of -0.3 must not appear.
    QTest::newRow("manual") << 1 << 1 << 0 << "DE" << 0 << -0.3 << 12.3 << true << QStringList{"Manuell"} << "-0.30%";
    // This beam type prints no conditions at all, even for a country that otherwise asks for the
    // distance.
    QTest::newRow("assistant without conditions")
        << 5 << 1 << 0 << "FR" << 0 << 0.0 << 1.0 << false << QStringList{"Messergebnisse Fernlichtassistent Volkswagen"}
        << "Prüfnorm";
}

void TestReportCreator::formats()
{
    QFETCH(int, beamType);
    QFETCH(int, vehicleType);
    QFETCH(int, norm);
    QFETCH(QString, country);
    QFETCH(int, lightUnit);
    QFETCH(double, pitch);
    QFETCH(double, lux);
    QFETCH(bool, manual);
    QFETCH(QStringList, expected);
    QFETCH(QString, absent);
    Vyx5ReportData r = record();
    r.testData.vehicleType = vehicleType;
    r.testData.norm = norm;
    r.testData.country = country;
    r.lightUnit = lightUnit;
    // Only the post entry takes the row's values. The pre entry keeps 20 lux and its own pitch, so
    // its numbers appear in the page text too.
    Measurement *post = addPair(r, beamType, Measurement::LeftBeam);
    post->setPitch(pitch);
    post->setLux(lux);
    post->setIsManual(manual);
    const PdfReader pdf(draw(r), reportToPoints());
    const QString text = flatText(pdf, 2);
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable(e + " in " + text));
    if (!absent.isEmpty())
        QVERIFY2(!text.contains(absent), qPrintable(text));
}

void TestReportCreator::frameColours()
{
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    Vyx5ReportData r = record();
    r.showReportImages = 1;
    addPair(r, Measurement::LowBeam, Measurement::LeftBeam, picture);
    // Puts the post pitch on the upper limit of -0.9, which counts as outside. The pre entry stays
    // at -1.2 and passes, so the two frames of this headlamp must differ in colour.
    addPair(r, Measurement::LowBeam, Measurement::RightBeam, picture)->setPitch(-0.900);
    const PdfReader pdf(draw(r), reportToPoints());
    const int dpi = 255;
    const QImage page = pdf.render(2, dpi);
    // Left headlamp: pictures at y 500; right headlamp's block below it:
    // table (4 rows) 100 below the picture, then 100 further on.
    const int leftTop = 500;
    // Gives 1623. The last 100 is the distance from the headlamp line to its picture, the same as
    // from 400 to 500 for the left one.
    const int rightTop = leftTop + 623 + 100 + 200 + 100 + 100;
    // The outer half of each frame, left of the picture.
    QCOMPARE(pixel(page, pdf, QPointF(kLeft - 3, leftTop + 300), dpi), QColor("#00FF00"));
    // The left half shows the pre picture and the right half the post picture, so the failed post
    // entry shows as red at the right of the lower row.
    QCOMPARE(pixel(page, pdf, QPointF(kRight - 3, leftTop + 300), dpi), QColor("#00FF00"));
    QCOMPARE(pixel(page, pdf, QPointF(kLeft - 3, rightTop + 300), dpi), QColor("#00FF00"));
    QCOMPARE(pixel(page, pdf, QPointF(kRight - 3, rightTop + 300), dpi), QColor("#FF0000"));
}

void TestReportCreator::oddListGivesEmptySecondPage()
{
    Vyx5ReportData r = record();
    addPair(r, Measurement::LowBeam, Measurement::LeftBeam);
    m_measurements.push_back(std::make_unique<Measurement>(Measurement::HighBeam, Measurement::LeftBeam));
    r.results.append(m_measurements.back().get());
    vyx::test::DebugCapture log;
    // Starts as true, so that the check below proves the call reported the failure.
    bool ok = true;
    const QString file = draw(r, &ok);
    QVERIFY(!ok);
    QVERIFY(log.hasLine("Error: measurement list holds unexpected number of entries (multiple of 2)!"));
    // The file is still complete and readable after the error: the first page plus a second one
    // that carries nothing but the footer.
    const PdfReader pdf(file, reportToPoints());
    QCOMPARE(pdf.pageCount(), 2);
    QCOMPARE(flatText(pdf, 2), QStringLiteral("Varnel Ostrig Solutions GmbH -2- VYX-V"));
}

void TestReportCreator::misalignedPairIsSkipped()
{
    Vyx5ReportData r = record();
    addPair(r, Measurement::LowBeam, Measurement::LeftBeam);
    // After both removals the list holds low left pre, low right pre, high left pre and high left
    // post. Four is even, so the count alone raises no error, but entries 0 and 1 belong to
    // different headlamps. Removed entries are still owned by m_measurements.
    r.results.removeLast();
    addPair(r, Measurement::LowBeam, Measurement::RightBeam);
    r.results.removeLast(); // low left pre, low right pre
    addPair(r, Measurement::HighBeam, Measurement::LeftBeam);
    QCOMPARE(r.results.size(), 4);
    vyx::test::DebugCapture log;
    bool ok = true;
    const PdfReader pdf(draw(r, &ok), reportToPoints());
    // The result is false although the intact high-beam pair is still drawn, so callers cannot
    // take false to mean that no report exists.
    QVERIFY(!ok);
    QVERIFY(log.contains("entries 0 and 1"));
    const QString text = flatText(pdf, 2);
    QVERIFY(text.contains("Messergebnisse Fernlicht"));
    QVERIFY(!text.contains("Messergebnisse Abblendlicht"));
}

void TestReportCreator::unwritableFileFails()
{
    Vyx5ReportData r = record();
    addPair(r, Measurement::LowBeam, Measurement::LeftBeam);
    // The subdirectory is never created, so the file cannot be opened for writing. draw() is
    // bypassed because it chooses a name in the existing directory.
    const QString file = m_dir->filePath("missing/report.pdf");
    Vyx5ReportCreator creator(m_checker.get());
    vyx::test::DebugCapture log;
    QVERIFY(!creator.createReport(file, r));
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!log.contains("successfully created"));
    QVERIFY(log.contains(file));
}

void TestReportCreator::drawsOnPoolThread()
{
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    Vyx5ReportData r = record();
    r.showReportImages = 1;
    r.showReportLogo = 1;
    addPair(r, Measurement::LowBeam, Measurement::LeftBeam, picture);
    addPair(r, Measurement::LowBeam, Measurement::RightBeam, picture);
    const QString file = m_dir->filePath("pool.pdf");
    IToleranceChecker *checker = m_checker.get();
    // As the report manager calls it: a creator on the worker's stack.
    QFuture<bool> done = QtConcurrent::run([checker, file, r] {
        Vyx5ReportCreator creator(checker);
        return creator.createReport(file, r);
    });
    QVERIFY(done.result());
    const PdfReader pdf(file, reportToPoints());
    QCOMPARE(pdf.pageCount(), 2);
    // Two headlamps with a pre and a post picture each make four, and the logo is the fifth.
    QCOMPARE(pdf.pictures().size(), 5);
}

// Fonts and painting need a GUI application object, so the guiless variant of this macro would not
// do here.
QTEST_MAIN(TestReportCreator)
#include "test_reportcreator.moc"
