#pragma once
// Draws one test report as an A4 PDF: the first page with the workshop,
// vehicle and device blocks and an overview of the measured beams, then the
// result pages, beam kind by beam kind, judged by the tolerance checker. One
// creator draws one document; it shares nothing, so each report may be drawn
// on its own pool thread.

#include "toleranceresult.h"
#include "vyx5reportdata.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class IToleranceChecker;
class Measurement;
class QPainter;
class QPdfWriter;
class QRect;

class Vyx5ReportCreator : public QObject
{
    Q_OBJECT

public:
    // `checker` judges every value and gives the window texts; not owned.
    explicit Vyx5ReportCreator(IToleranceChecker *checker);

public slots:
    // Writes the report of `reportData` to `fullFileName`. True when the file
    // was written in full: the painter began and ended without error and
    // the whole non-empty document reached the file, and every result entry found its place (an odd count
    // or a pair of two different headlamps is reported as false, though the
    // rest of the document is drawn).
    bool createReport(QString fullFileName, Vyx5ReportData reportData);

private:
    // First page (vyx5reportcreator.cpp), then the result pages; false when
    // an entry of the results found no place.
    bool drawReport();
    // Pixel size, weight bold (75) or normal (50), underline; pen "#002F79"
    // with `accent`, else black, one pixel wide (used for lines as well).
    void setReportFont(int pixelSize, bool bold, bool underline, bool accent);
    void setBlockHeadingStyle();
    void setLabelStyle();
    void setValueStyle();
    // Draws `texts` one below another 50 apart (`vertical`) or one cell width
    // apart, each cut at its last blank while wider than `cellWidth`. Returns
    // the widest text drawn and the height used (0 when horizontal).
    QSize drawTextColumn(QStringList texts, bool vertical, int x, int y, int cellWidth);
    void drawLine(int x1, int y1, int x2, int y2);
    void drawCompanyBlock(int x, int y);
    void drawLogo(int x, int y);
    void drawVehicleBlock(int x, int y);
    void drawPrintDateBlock(int x, int y);
    void drawDeviceBlock(int x, int y);
    void drawResultsOverview(int x, int y);
    void drawFooter();
    // Next page with its footer; the cursor at (150, 200).
    void startNewPage();

    // Result pages (vyx5reportcreator_results.cpp). Both return false when a
    // pair of entries was skipped.
    bool drawResultPages();
    bool drawResultPagesWithImages();
    // Calls `draw` with the position k, the pre and the post entry of each
    // headlamp (the entries at k and k + 1, k even) until it returns false.
    // A pair of two different headlamps is skipped with a debug line; then
    // the result is false.
    using HeadlampDrawer = std::function<bool(int k, const Measurement &pre, const Measurement &post)>;
    bool forEachHeadlamp(const HeadlampDrawer &draw);
    // "Scheinwerfer links" or "Scheinwerfer rechts" in value style.
    void drawHeadlampLine(const Measurement &pre, int x, int y);
    // Section heading of the beam kind of `pre` with its test conditions at
    // y; returns the height used.
    int drawSectionHeading(const ReportTestData &testData, const Measurement &pre, int y);
    // The window of `beamType` for `vehicleType`: "± 0.5" or "+ [ -0.5 | +1.0 ]".
    QString toleranceText(int vehicleType, int beamType, bool vertical) const;
    // Table of one headlamp beside the other; returns its label column height.
    int drawResultTable(const Measurement &pre, const Measurement &post, int x, int y);
    // Pictures and table of one headlamp at y; returns the height used.
    int drawResultTableWithImages(const Measurement &pre, const Measurement &post, int y);
    // The picture of `entry` scaled into `rect`, framed in its verdict colour.
    void drawFramedImage(const Measurement &entry, const QRect &rect);
    // The vertical and horizontal check of `entry`; a high limit still at
    // the smallest normal double means the beam has no window there.
    struct Judgement
    {
        ToleranceValue vertical;
        ToleranceValue horizontal;
    };
    Judgement judge(const Measurement &entry) const;
    int drawRowLabels(int beamType, int x, int y, int cellWidth);
    void drawMeasuredValues(const Measurement &entry, int x, int y, int cellWidth);
    void drawJudgements(const Measurement &post, int x, int y, int cellWidth);
    // The single cell `header` in label style.
    void drawHeader(const QString &header, int x, int y, int cellWidth);
    // "Manuell" in label style in place of a table; returns its height.
    int drawManual(int x, int y, int cellWidth);

    IToleranceChecker *toleranceChecker;
    qint32 pageHeight = 0;
    qint32 pageWidth = 0;
    qint32 cursorX = 0;
    qint32 cursorY = 0;
    qint32 pageNumber = 1;
    qint32 minimumLux = 48;

    // Valid while createReport draws.
    QPdfWriter *writer = nullptr;
    QPainter *painter = nullptr;
    const Vyx5ReportData *report = nullptr;
};
