// The result pages of the report: one section per beam kind, each headlamp's
// values before and after adjustment with their judgement.

#include "itolerancechecker.h"
#include "measurement.h"
#include "slope.h"
#include "vyx5reportcreator.h"
#include "vyx5reportlayout.h"

#include <QColor>
#include <QDebug>
#include <QPainter>
#include <QPen>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using vyx::report::BeamLayout;
using vyx::report::beamLayout;

namespace {

constexpr int kMargin = 150;
// Must differ from every real beam type; otherwise the first section would get no heading.
constexpr int kNoBeamType = 255; // before the first section
constexpr double kPictureWidth = 830.0;
// A check leaves the limits of a beam without a window untouched.
constexpr double kLimitNotSet = std::numeric_limits<double>::min();

// "+" for a positive value, the value, the unit: "+0.25%", "-0.30%".
QString signedText(double value, int decimals, const QString &unit)
{
    // The sign follows the unrounded value, so 0.004 with two decimals reads "+0.00%", while an
    // exact zero has no sign. Filling all three places in one call keeps a "%" in the unit from
    // being taken for a place marker.
    return QStringLiteral("%1%2%3").arg(value > 0 ? QStringLiteral("+") : QString(),
                                         QString::number(value, 'f', decimals), unit);
}

} // namespace

// Both kinds of result page run through this loop, so they skip the same pairs. A skipped pair
// never reaches `draw` and therefore leaves cursor, section count and last beam type unchanged. An
// empty list gives true.
bool Vyx5ReportCreator::forEachHeadlamp(const HeadlampDrawer &draw)
{
    const QList<Measurement *> &results = report->results;
    bool complete = true;
    for (int k = 0; k + 1 < results.size(); k += 2) {
        const Measurement &pre = *results.at(k);
        const Measurement &post = *results.at(k + 1);
        if (pre.beamType() != post.beamType() || pre.beamLocation() != post.beamLocation()) {
            qDebug().noquote() << QStringLiteral("Skipped the result entries %1 and %2: not the pair of one headlamp.")
                                      .arg(k)
                                      .arg(k + 1);
            complete = false;
            continue;
        }
        // Stopping early is the drawer's way of saying it has finished; it does not make the
        // result false.
        if (!draw(k, pre, post))
            break;
    }
    return complete;
}

void Vyx5ReportCreator::drawHeadlampLine(const Measurement &pre, int x, int y)
{
    setValueStyle();
    painter->drawText(x, y,
                      pre.beamLocation() == Measurement::RightBeam ? tr("Scheinwerfer rechts") : tr("Scheinwerfer links"));
}

// Relies on the results being sorted by beam type: a change of type opens a section, and a type
// coming back later would open another. The cursor stays on the headlamp line for the whole
// section and moves on only when the next one begins.
bool Vyx5ReportCreator::drawResultPages()
{
    const int separatorX = pageWidth / 2 - 35;
    int sections = 0;
    int lastType = kNoBeamType;
    int tallest = 0;
    return forEachHeadlamp([&](int, const Measurement &pre, const Measurement &post) {
        if (pre.beamType() != lastType) {
            // Four sections share page 2; the count never resets, so every
            // later beam kind begins a page of its own.
            ++sections;
            if (sections > 4) {
                startNewPage();
            } else if (sections > 1) {
                // Steps past the headlamp line (100) and the taller table, then leaves a gap of
                // 75. With the cursor at 400 and a table of 250 the line lies at 825 and the next
                // heading at 950.
                const int line = cursorY + 100 + tallest + 75;
                drawLine(kMargin, line, pageWidth - kMargin, line);
                cursorX = kMargin;
                cursorY = line + 125;
            }
            cursorY += drawSectionHeading(report->testData, pre, cursorY);
            tallest = 0;
        }
        // Left and right headlamp side by side: the cursor stays on the line.
        cursorX = pre.beamLocation() == Measurement::RightBeam ? pageWidth / 2 : kMargin;
        drawHeadlampLine(pre, cursorX, cursorY);
        const int height = drawResultTable(pre, post, cursorX, cursorY + 100);
        // Drawn for each headlamp from the same starting point, so with two of them the longer
        // line covers the shorter.
        drawLine(separatorX, cursorY + 50, separatorX, cursorY + 100 + height);
        // The two tables can differ in height: a manual one takes 50, a full one 50 for each
        // label. The next section must clear the taller.
        tallest = std::max(tallest, height);
        lastType = pre.beamType();
        return true;
    });
}

// Here headlamps stand one below another, at most two to a page. `blocks` counts those on the
// current page, and the cursor moves down after each part drawn.
bool Vyx5ReportCreator::drawResultPagesWithImages()
{
    const QList<Measurement *> &results = report->results;
    const int separatorX = pageWidth / 2 - 35;
    int blocks = 0;
    int lastType = kNoBeamType;
    return forEachHeadlamp([&](int k, const Measurement &pre, const Measurement &post) {
        if (pre.beamType() != lastType) {
            if (blocks != 0) {
                cursorY -= 25;
                drawLine(kMargin, cursorY, pageWidth - kMargin, cursorY);
                cursorY += 125;
            }
            cursorY += drawSectionHeading(report->testData, pre, cursorY);
        }
        drawHeadlampLine(pre, kMargin, cursorY);
        cursorY += 100;
        const int height = drawResultTableWithImages(pre, post, cursorY);
        if (!beamLayout(pre.beamType()).singleColumn)
            drawLine(separatorX, cursorY - 50, separatorX, cursorY + height);
        ++blocks;
        cursorY += height;
        // Nothing follows, so stop before the code below could start a page that would hold only a
        // footer.
        if (k + 2 >= results.size())
            return false;
        // Two blocks fill a page; and the two headlamps of the next beam kind
        // are not split over two pages.
        if (blocks == 2 || (k + 4 < results.size() && results.at(k + 2)->beamType() == results.at(k + 4)->beamType()))
            blocks = 0;
        // Kept across a page change, so a beam kind that continues on the next page does not get
        // its heading again. With one headlamp of a first kind and two of a second, the types at k
        // + 2 and k + 4 match and the pair moves together to a fresh page.
        lastType = pre.beamType();
        if (blocks == 0)
            startNewPage();
        else
            cursorY += 100;
        return true;
    });
}

// The height depends on the layout: 100 for the heading alone, another 100 for the calibration
// line and another 100 for the row of conditions.
int Vyx5ReportCreator::drawSectionHeading(const ReportTestData &testData, const Measurement &pre, int y)
{
    using vyx::report::Conditions;
    const int type = pre.beamType();
    const BeamLayout &layout = beamLayout(type);
    const QString colon = QStringLiteral(":");
    // "-1.2 + [ -0.5 | +0.3 ]%": a rake lies below the horizon.
    const auto inclination = [&](double rake) {
        // A rake of 1.2 with equal limits of 0.5 gives "-1.2 ± 0.5%". The window text brings its
        // own signs.
        return QStringLiteral("%1%2%").arg(rake > 0 ? QStringLiteral("-") : QString(),
                                           QString::number(rake, 'f', 1) + QLatin1Char(' ')
                                               + toleranceText(testData.vehicleType, type, true));
    };
    QVector<std::pair<QString, QString>> pairs;
    if (layout.testConditions)
        pairs.append({tr("Prüfnorm") + colon, testData.norm != 0 ? QStringLiteral("SAE") : QStringLiteral("ECE")});
    switch (layout.conditions) {
    case Conditions::LowBeam:
        pairs.append({tr("Neigung") + colon, inclination(testData.rake)});
        pairs.append({tr("Asymmetrie") + colon,
                      QStringLiteral("0 ") + toleranceText(testData.vehicleType, type, false) + QStringLiteral(" %")});
        break;
    case Conditions::HighBeam:
        pairs.append({tr("Lux, Minimum") + colon, QString::number(minimumLux)});
        break;
    case Conditions::FogLight:
        pairs.append({tr("Neigung") + colon, inclination(testData.fogRake)});
        break;
    case Conditions::None:
        break;
    }

    setReportFont(44, true, true, true);
    painter->drawText(kMargin, y, tr(layout.heading) + QLatin1String(layout.maker));
    int next = y + 100;
    if (layout.singleColumn) {
        setReportFont(36, true, false, true);
        painter->drawText(kMargin, y + 100, tr("Gespeicherte Kalibrierung"));
        next = y + 200;
    }
    // The pairs collected above are dropped for a layout without test conditions.
    if (!layout.testConditions)
        return next - y;
    const QString &country = testData.country;
    // For these three regions the headlamp height is added as the last pair of the row.
    if (country == QLatin1String("FR") || country == QLatin1String("IT") || country == QLatin1String("CH"))
        pairs.append({tr("Abstand zum Boden in cm") + colon, QString::number(testData.distance)});

    const auto width = [this](const QString &text) {
        return painter->boundingRect(QRect(), Qt::AlignLeft, text).width();
    };
    int x = kMargin;
    for (const auto &[label, value] : pairs) {
        setLabelStyle();
        painter->drawText(x, next, label);
        // Each text is measured in the style it was drawn with, and the next begins behind it: 30
        // after a label, 60 after a value. The row is neither cut nor wrapped.
        x += width(label) + 30;
        setValueStyle();
        painter->drawText(x, next, value);
        x += width(value) + 60;
    }
    next += 100;
    return next - y;
}

QString Vyx5ReportCreator::toleranceText(int vehicleType, int beamType, bool vertical) const
{
    // The checker leaves both untouched for a beam type without a window.
    double lower = 0.0;
    double upper = 0.0;
    toleranceChecker->getTolerances(beamType, vehicleType, vertical, lower, upper);
    // The limits are compared before rounding, so 0.50 and 0.52 are written as "+ [ -0.5 | +0.5 ]"
    // and not as "± 0.5". Both are handled as amounts, since the minus sign is part of the text.
    // Without a window the result is "± 0.0".
    if (lower == upper)
        return QStringLiteral("± ") + QString::number(lower, 'f', 1);
    return QStringLiteral("+ [ -%1 | +%2 ]").arg(QString::number(lower, 'f', 1), QString::number(upper, 'f', 1));
}

// The post entry alone decides whether the table is replaced by the manual note. Label column and
// value columns are drawn separately and line up because both step down by the same 50.
int Vyx5ReportCreator::drawResultTable(const Measurement &pre, const Measurement &post, int x, int y)
{
    if (post.isManual())
        return drawManual(x, y, 333);
    const int height = drawRowLabels(pre.beamType(), x, y, 333);
    // These layouts show the final values only, without the earlier ones and without verdicts.
    if (beamLayout(pre.beamType()).singleColumn) {
        drawHeader(tr("Ergebnis"), x + 513, y, 180);
        // Values begin one row below the header, because the first label stands on the header's
        // row.
        drawMeasuredValues(post, x + 513, y + 50, 180);
        return height;
    }
    drawHeader(tr("Vorher"), x + 333, y, 180);
    drawMeasuredValues(pre, x + 333, y + 50, 180);
    drawHeader(tr("Nachher"), x + 513, y, 180);
    drawMeasuredValues(post, x + 513, y + 50, 180);
    drawHeader(tr("Ergebnis"), x + 693, y, 180);
    drawJudgements(post, x + 693, y + 50, 180);
    return height;
}

// Pictures come first, and the tables start 100 below them. Without any picture the tables still
// keep that gap from y. Pre goes to the left half and post to the right, except in a single-column
// layout, where post takes the left side.
int Vyx5ReportCreator::drawResultTableWithImages(const Measurement &pre, const Measurement &post, int y)
{
    const int type = pre.beamType();
    const bool singleColumn = beamLayout(type).singleColumn;
    const int right = pageWidth / 2;
    int pictureHeight = 0;
    const auto place = [&](const Measurement &entry, int x) {
        const QImage &image = entry.image();
        // Keeps the proportions: 640 by 480 becomes 830 by 623, with 622.5 rounded up. Null images
        // must be kept out by the caller, as their width of 0 would be the divisor.
        pictureHeight = int(std::lround(kPictureWidth / image.width() * image.height()));
        drawFramedImage(entry, QRect(x, y, int(kPictureWidth), pictureHeight));
    };
    if (!singleColumn && !pre.image().isNull())
        place(pre, kMargin);
    if (!post.image().isNull())
        place(post, singleColumn ? kMargin : right);

    const int table = y + pictureHeight + 100;
    int height = 0;
    if (singleColumn && !post.isManual()) {
        height = drawRowLabels(type, kMargin, table, 340);
        drawHeader(tr("Ergebnis"), 690, table, 200);
        drawMeasuredValues(post, 690, table + 50, 200);
    } else if (singleColumn) {
        height = drawManual(kMargin, table, 340);
        drawHeader(tr("Nachher"), 490, table, 200);
    } else if (!post.isManual()) {
        drawRowLabels(type, kMargin, table, 340);
        drawHeader(tr("Vorher"), 490, table, 200);
        drawMeasuredValues(pre, 490, table + 50, 200);
        height = drawRowLabels(type, right, table, 340);
        drawHeader(tr("Nachher"), right + 340, table, 200);
        drawMeasuredValues(post, right + 340, table + 50, 200);
        drawHeader(tr("Ergebnis"), right + 540, table, 200);
        drawJudgements(post, right + 540, table + 50, 200);
    } else {
        drawManual(kMargin, table, 340);
        drawHeader(tr("Vorher"), 490, table, 200);
        height = drawManual(right, table, 340);
        drawHeader(tr("Nachher"), right + 340, table, 200);
    }
    // Measured from y, so the caller can add it to its cursor: a picture of 623 and a table of 250
    // give 973.
    return table + height - y;
}

// Shared by the picture frame and the verdict column, so both rest on the same checks and the same
// nominal inclinations.
Vyx5ReportCreator::Judgement Vyx5ReportCreator::judge(const Measurement &entry) const
{
    const ReportTestData &testData = report->testData;
    Judgement j;
    j.vertical.value = entry.pitch();
    j.horizontal.value = entry.yaw();
    // Set before the checks run, so that a limit still holding this value afterwards shows that
    // the checker found no window.
    j.vertical.highLimit = kLimitNotSet;
    j.horizontal.highLimit = kLimitNotSet;
    toleranceChecker->checkVertical(&j.vertical, entry.beamType(), testData.vehicleType, testData.rake,
                                    testData.fogRake);
    toleranceChecker->checkHorizontal(&j.horizontal, entry.beamType(), entry.beamLocation() == Measurement::RightBeam,
                                      testData.vehicleType);
    return j;
}

void Vyx5ReportCreator::drawFramedImage(const Measurement &entry, const QRect &rect)
{
    const Judgement j = judge(entry);
    // An exact comparison is right here, since the value is either the very one stored by judge or
    // one written by the checker.
    const bool verticalSet = j.vertical.highLimit != kLimitNotSet;
    const bool horizontalSet = j.horizontal.highLimit != kLimitNotSet;
    // Blue: nothing to judge; red: a window was missed; green: all met.
    const char *colour = "#00FF00";
    if (!verticalSet && !horizontalSet)
        colour = "#0000FF";
    else if ((verticalSet && !j.vertical.passed) || (horizontalSet && !j.horizontal.passed))
        colour = "#FF0000";
    // The pen is centred on the outline, so 5 of its 10 units fall inside the rectangle. The
    // picture is drawn afterwards and covers them, leaving the outer half as the frame.
    painter->setPen(QPen(QBrush(QColor(colour), Qt::SolidPattern), 10, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->drawRect(rect);
    painter->drawImage(rect, entry.image());
    // Keeps later drawing from inheriting the thick coloured pen.
    painter->setPen(QColor("#000000"));
}

// The returned height includes the first row, which shares its line with the column headers: five
// labels give 250.
int Vyx5ReportCreator::drawRowLabels(int beamType, int x, int y, int cellWidth)
{
    QStringList labels;
    // The first label is the title of the column and gets no colon; the others name one value
    // each.
    for (const char *label : beamLayout(beamType).labels)
        labels << (labels.isEmpty() ? tr(label) : tr(label) + QLatin1Char(':'));
    setLabelStyle();
    return drawTextColumn(labels, true, x, y, cellWidth).height();
}

// The layout fixes which values appear and in what order. That order has to match the labels after
// the first, as nothing else ties a value to its row.
void Vyx5ReportCreator::drawMeasuredValues(const Measurement &entry, int x, int y, int cellWidth)
{
    using vyx::report::Value;
    const QString percent = QStringLiteral("%");
    const QString minutes = QStringLiteral("'");
    QStringList texts;
    for (const Value value : beamLayout(entry.beamType()).values) {
        switch (value) {
        case Value::YawPercent:
            texts << signedText(entry.yaw(), 2, percent);
            break;
        case Value::PitchPercent:
            texts << signedText(entry.pitch(), 2, percent);
            break;
        case Value::YawArcminutes:
            texts << signedText(percentToArcMinutes(entry.yaw()), 0, minutes);
            break;
        case Value::PitchArcminutes:
            texts << signedText(percentToArcMinutes(entry.pitch()), 0, minutes);
            break;
        case Value::Brightness:
            // Any unit other than 0 selects candela, written without decimals; lux keeps two.
            texts << (report->lightUnit != 0 ? QString::number(entry.candela(), 'f', 0) + QStringLiteral(" cd")
                                             : QString::number(entry.lux(), 'f', 2) + QStringLiteral(" Lux"));
            break;
        }
    }
    setValueStyle();
    drawTextColumn(texts, true, x, y, cellWidth);
}

// Judges the values after adjustment only. Which direction a row reports comes from the layout, so
// verdicts and values must be listed there in the same row order.
void Vyx5ReportCreator::drawJudgements(const Measurement &post, int x, int y, int cellWidth)
{
    using vyx::report::Verdict;
    const Judgement j = judge(post);
    const auto word = [](const ToleranceValue &v) { return v.passed ? tr("i.O.") : tr("n.i.O."); };
    QStringList texts;
    for (const Verdict verdict : beamLayout(post.beamType()).verdicts) {
        switch (verdict) {
        case Verdict::Horizontal:
            texts << word(j.horizontal);
            break;
        case Verdict::Vertical:
            texts << word(j.vertical);
            break;
        case Verdict::Blank:
            // An empty text still moves the column down by one row, which keeps the verdicts below
            // it beside their values.
            texts << QString();
            break;
        }
    }
    setValueStyle();
    drawTextColumn(texts, true, x, y, cellWidth);
}

void Vyx5ReportCreator::drawHeader(const QString &header, int x, int y, int cellWidth)
{
    setLabelStyle();
    drawTextColumn({header}, true, x, y, cellWidth);
}

// Returns the height of one row, 50, so callers can place separators and following sections as
// they do for a full table.
int Vyx5ReportCreator::drawManual(int x, int y, int cellWidth)
{
    setLabelStyle();
    return drawTextColumn({tr("Manuell")}, true, x, y, cellWidth).height();
}
