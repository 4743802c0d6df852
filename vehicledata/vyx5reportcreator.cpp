/*
 * Builds the report as an A4 PDF in memory and then writes it to the file. createReport opens
 * writer and painter and lends them, with the record, to the drawing methods through member
 * pointers; drawReport lays out the first page at fixed positions and then hands over to the
 * result pages. The text blocks share one pattern: choose a style, draw a heading, pass a list to
 * drawTextColumn. Text is measured with the painter's current font, so the style call has to come
 * first. startNewPage resets the cursor from which the result pages work downwards.
 */
#include "vyx5reportcreator.h"

#include "measurement.h"
#include "vyx5reportlayout.h"

#include <QColor>
#include <QDebug>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

// Q_INIT_RESOURCE declares the resource's init function in the enclosing
// namespace, so it is called from the global one. The logo lives in this
// library, which a static link would otherwise drop.
static void initReportResources()
{
    Q_INIT_RESOURCE(reportlogo);
}

namespace {

// At this resolution an A4 page is about 2107 by 2982 pixels. The fixed positions in drawReport
// are chosen for that size, so another value would shift every block on the paper.
constexpr int kResolution = 255; // dots per inch of the report's logical pixels
constexpr int kMargin = 150;     // left and right edge of the content
constexpr int kLineStep = 50;    // baseline distance in a column of texts

const char kAccent[] = "#002F79";
const char kBlack[] = "#000000";

// Writes `data` to the file `path`; true only when all of it is there.
bool writeWhole(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // write() returns -1 or a smaller count on failure; flush() pushes out Qt's own buffer so that
    // an error there is noticed too.
    const bool written = file.write(data) == data.size() && file.flush();
    file.close();
    // The size is read after close(), when nothing is left in the file object's buffer. On false,
    // part of the data may remain at `path`.
    return written && file.error() == QFileDevice::NoError && QFileInfo(path).size() == data.size();
}

} // namespace

Vyx5ReportCreator::Vyx5ReportCreator(IToleranceChecker *checker) : toleranceChecker(checker)
{
    // Has to run before drawLogo looks up the picture by its resource path.
    initReportResources();
}

// An incomplete result list still gives a file: the false from drawReport is kept in `complete`
// and returned after the document has been written.
bool Vyx5ReportCreator::createReport(QString fullFileName, Vyx5ReportData reportData)
{
    // Drawn into memory and written in one go: a short write (medium full or
    // pulled) shows only when the file's size is compared with the document.
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&document);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(kResolution);
    const QRect full = pdf.pageLayout().fullRectPixels(kResolution);
    pageWidth = full.width();
    pageHeight = full.height();

    QPainter p;
    bool written = p.begin(&pdf);
    bool complete = true;
    if (written) {
        writer = &pdf;
        painter = &p;
        report = &reportData;
        // Lets all drawing code count in pixels of the full page, whatever area the writer leaves
        // for painting.
        p.setWindow(0, 0, pageWidth, pageHeight);
        complete = drawReport();
        // end() completes the PDF, so the buffer may be read only after it. The pointers are
        // cleared next because they refer to locals of this call.
        written = p.end();
        writer = nullptr;
        painter = nullptr;
        report = nullptr;
    }
    written = written && !document.data().isEmpty() && writeWhole(fullFileName, document.data());
    if (!written) {
        qDebug().noquote() << "Report " + fullFileName + " could not be written. ";
        return false;
    }
    qDebug().noquote() << "Report " + fullFileName + " successfully created. ";
    return complete;
}

bool Vyx5ReportCreator::drawReport()
{
    const int rightColumn = pageWidth / 2 + kMargin;
    drawCompanyBlock(kMargin, 200);
    if (report->showReportLogo)
        drawLogo(rightColumn, 200);
    drawVehicleBlock(kMargin, 730);
    drawPrintDateBlock(rightColumn, 730);
    drawLine(kMargin, 1230, pageWidth - kMargin, 1230);
    drawDeviceBlock(kMargin, 1330);
    drawLine(kMargin, 1630, pageWidth - kMargin, 1630);
    drawResultsOverview(kMargin, 1730);
    drawFooter();
    startNewPage();
    // Entries are read as pre/post pairs, which an odd count cannot form. The report then ends
    // with the page just begun, carrying only its footer.
    if (report->results.size() % 2 != 0) {
        qDebug().noquote() << "Error: measurement list holds unexpected number of entries (multiple of 2)!";
        return false;
    }
    return report->showReportImages ? drawResultPagesWithImages() : drawResultPages();
}

// Sizes are in pixels, not points, so that text keeps its proportion to the pixel positions of the
// layout.
void Vyx5ReportCreator::setReportFont(int pixelSize, bool bold, bool underline, bool accent)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setUnderline(underline);
    painter->setFont(font);
    painter->setPen(QColor(accent ? kAccent : kBlack));
}

void Vyx5ReportCreator::setBlockHeadingStyle()
{
    setReportFont(44, false, false, true);
}

void Vyx5ReportCreator::setLabelStyle()
{
    setReportFont(36, false, false, true);
}

void Vyx5ReportCreator::setValueStyle()
{
    setReportFont(36, false, false, false);
}

// Works on its own copy of `texts`, so cutting does not touch the caller's strings. An empty text
// still takes its row: three texts give a height of 150 even if one is blank.
QSize Vyx5ReportCreator::drawTextColumn(QStringList texts, bool vertical, int x, int y, int cellWidth)
{
    const auto width = [this](const QString &text) {
        return painter->boundingRect(QRect(), Qt::AlignLeft, text).width();
    };
    int widest = 0;
    int height = 0;
    for (QString &text : texts) {
        // Cut whole words from the end; a single word too wide vanishes.
        while (width(text) > cellWidth) {
            // Without a blank lastIndexOf gives -1, which becomes length 0. Each pass shortens the
            // text, and the empty text of width 0 ends the loop, so `cellWidth` must not be
            // negative.
            const int blank = text.lastIndexOf(QLatin1Char(' '));
            text.truncate(std::max(blank, 0));
        }
        painter->drawText(x, y, text);
        widest = std::max(widest, width(text));
        if (vertical) {
            y += kLineStep;
            height += kLineStep;
        } else {
            x += cellWidth;
        }
    }
    return QSize(widest, height);
}

// Uses the pen left by the last style call, so the colour of a line depends on what was drawn
// before it.
void Vyx5ReportCreator::drawLine(int x1, int y1, int x2, int y2)
{
    painter->drawLine(x1, y1, x2, y2);
}

void Vyx5ReportCreator::drawCompanyBlock(int x, int y)
{
    const ReportCompanyData &c = report->company;
    const QString separator = QStringLiteral(": ");
    setBlockHeadingStyle();
    painter->drawText(x, y, tr("Firmendaten"));
    setValueStyle();
    // Starting at the left margin and at most half a page wide, the texts end where drawReport
    // places the logo, at half the page plus the margin.
    drawTextColumn({c.companyName, c.companyStreet, c.companyZip + QLatin1Char(' ') + c.companyLocation,
                    tr("Tel.") + separator + c.companyPhone, tr("Fax") + separator + c.companyFax,
                    tr("E-Mail") + separator + c.companyEmail, tr("Web") + separator + c.companyWebsite},
                   true, x, y + 100, pageWidth / 2);
}

void Vyx5ReportCreator::drawLogo(int x, int y)
{
    // A missing picture is skipped silently and does not make the report incomplete. A picture of
    // 1000 by 400 is drawn 200 by 80.
    const QImage logo(QStringLiteral("://QXD_Logo_Big"));
    if (logo.isNull())
        return;
    // One fifth of the picture's own size.
    const int right = int(x + 0.2 * logo.width());
    const int bottom = int(y + 0.2 * logo.height());
    painter->drawImage(QRect(x, y, right - x, bottom - y), logo);
}

void Vyx5ReportCreator::drawVehicleBlock(int x, int y)
{
    const ReportVehicleData &v = report->vehicle;
    const QString colon = QStringLiteral(":");
    setBlockHeadingStyle();
    painter->drawText(x, y, tr("Kunden- und Fahrzeugdaten"));
    // A year of ten characters is the full date of first registration.
    const QString yearLabel = v.year.size() == 10 ? tr("Erstzulassung") : tr("Baujahr");
    setLabelStyle();
    // The widest label decides where the values begin, so the columns stay apart when translated
    // labels are longer.
    const QSize labels = drawTextColumn({tr("Kundenname") + colon, tr("Fahrzeugtyp") + colon, tr("VIN") + colon,
                                         yearLabel + colon, tr("Kennzeichen") + colon, tr("geprüft") + colon},
                                        true, x, y + 100, 500);
    QStringList values = {v.customer,         v.maker + QLatin1Char(' ') + v.type, v.vehicleIdNumber, v.year,
                          v.licensePlate, report->measurementTimeText};
    // The operator becomes a seventh line directly below the test time, without a label of its
    // own.
    if (!v.operatorName.isEmpty())
        values << v.operatorName;
    setValueStyle();
    drawTextColumn(values, true, x + labels.width() + 30, y + 100, 500);
}

void Vyx5ReportCreator::drawPrintDateBlock(int x, int y)
{
    setBlockHeadingStyle();
    painter->drawText(x, y, tr("Ausdruckdatum"));
    setValueStyle();
    drawTextColumn({report->printDate}, true, x, y + 100, 500);
}

void Vyx5ReportCreator::drawDeviceBlock(int x, int y)
{
    const ReportDeviceData &d = report->device;
    const QString colon = QStringLiteral(":");
    setBlockHeadingStyle();
    painter->drawText(x, y, tr("Nachweis über die Prüfung der Scheinwerfereinstellung"));
    setLabelStyle();
    const QSize labels = drawTextColumn(
        {tr("Marke/Typ") + colon, tr("Seriennummer") + colon, tr("Software-Version") + colon}, true, x, y + 100, 500);
    setValueStyle();
    drawTextColumn({d.maker + QStringLiteral(" / ") + d.type, d.serialNumber, d.softwareVersion}, true,
                   x + labels.width() + 30, y + 100, 700);
}

void Vyx5ReportCreator::drawResultsOverview(int x, int y)
{
    setBlockHeadingStyle();
    painter->drawText(x, y, tr("Messergebnisse"));
    setValueStyle();
    // One line per beam kind: each pair's pre entry stands at an even position.
    int lastType = Measurement::UnspecifiedBeam;
    int line = 0;
    // Only the type drawn last is remembered, so the list must be sorted by beam type or a kind
    // would appear twice. Kinds without a name take no line: three named kinds stand at y + 100, y
    // + 200 and y + 300.
    for (int k = 0; k < report->results.size(); k += 2) {
        const int type = report->results.at(k)->beamType();
        const vyx::report::BeamLayout &layout = vyx::report::beamLayout(type);
        if (type == lastType || !layout.name)
            continue;
        painter->drawText(x, y + 100 + 100 * line, tr(layout.name) + QLatin1String(layout.maker));
        lastType = type;
        ++line;
    }
}

// Positions count from the page's bottom edge. The page number is centred by a fixed shift of 45,
// not by measuring it.
void Vyx5ReportCreator::drawFooter()
{
    const int baseline = pageHeight - 150;
    drawLine(kMargin, pageHeight - 200, pageWidth - kMargin, pageHeight - 200);
    setValueStyle();
    painter->drawText(kMargin, baseline, report->device.maker);
    painter->drawText(pageWidth / 2 - 45, baseline, QStringLiteral("-%1-").arg(pageNumber));
    painter->drawText(pageWidth - 255, baseline, report->device.type);
}

void Vyx5ReportCreator::startNewPage()
{
    // Counted before drawFooter prints it. The number starts at 1 and is not set back by
    // createReport, hence one creator for each document.
    ++pageNumber;
    // This also drops the window set for the previous page, so it has to be set again before the
    // footer is drawn.
    painter->resetTransform();
    writer->newPage();
    painter->setWindow(0, 0, pageWidth, pageHeight);
    drawFooter();
    cursorY = 200;
    cursorX = kMargin;
}
