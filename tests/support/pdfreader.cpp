/*
 * Answers questions about a PDF by running a poppler tool for each query and parsing what it
 * prints; results are not cached. A tool that fails yields an empty string from run(), which the
 * parsers turn into 0, empty text or an empty list, so callers cannot tell failure from an empty
 * answer. One transform serves both directions: words() maps points back to logical coordinates,
 * and toRendered() maps logical coordinates to points and then to pixels.
 */
#include "pdfreader.h"

#include <QFile>
#include <QPageLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace vyx::test {

QTransform pdfWindowToPoints(const QPageLayout &layout, int resolution, const QSize &window)
{
    // The window is stretched over the paintable area in device pixels; a
    // device pixel is 72 / resolution points from the margin's corner.
    const QRect paint = layout.paintRectPixels(resolution);
    const QRectF paintPoints = layout.paintRectPoints();
    const double toPoints = 72.0 / resolution;
    QTransform t;
    // The scale set last is applied to a point first, so the margin offset stays in unscaled
    // points. At 1200 dpi a paint width of 9000 pixels is 540 points; with a window 1000 wide, x =
    // 500 lands 270 points right of the margin.
    t.translate(paintPoints.left(), paintPoints.top());
    t.scale(toPoints * paint.width() / window.width(), toPoints * paint.height() / window.height());
    return t;
}

// With the default identity transform, logical coordinates are simply PDF points.
PdfReader::PdfReader(const QString &file, const QTransform &logicalToPoints)
    : m_file(file), m_toPoints(logicalToPoints), m_toLogical(logicalToPoints.inverted())
{
}

QString PdfReader::run(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot be started fails here too, as waitForFinished then returns false. One
    // still running after 60 s is killed when process goes out of scope.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString PdfReader::info(const QString &key) const
{
    // The multiline option lets ^ and $ match at each line of the output, and the colon keeps a
    // key from matching a longer one that begins with it.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(key)),
                                  QRegularExpression::MultilineOption);
    return line.match(run(QStringLiteral("pdfinfo"), {m_file})).captured(1).trimmed();
}

int PdfReader::pageCount() const
{
    return info(QStringLiteral("Pages")).toInt();
}

QString PdfReader::pageSize() const
{
    return info(QStringLiteral("Page size"));
}

QString PdfReader::pageText(int page) const
{
    const QString n = QString::number(page);
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), n, QStringLiteral("-l"),
                                             n, m_file, QStringLiteral("-")});
}

QVector<PdfWord> PdfReader::words(int page) const
{
    const QString n = QString::number(page);
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), n,
                                                           QStringLiteral("-l"), n, m_file, QStringLiteral("-")});
    // The text group can stop at the next "<" because a literal one arrives escaped as "&lt;".
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)</word>"));
    QVector<PdfWord> result;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured(5);
        // "&amp;" must be replaced last: the text "&lt;" arrives as "&amp;lt;" and would otherwise
        // be decoded twice, into "<".
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        const QRectF points(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        result.append({text, m_toLogical.mapRect(points)});
    }
    return result;
}

QVector<PdfWord> PdfReader::find(int page, const QString &text) const
{
    QVector<PdfWord> found;
    for (const PdfWord &w : words(page)) {
        // The comparison is exact and by single word, so a text containing a blank finds nothing.
        if (w.text == text)
            found.append(w);
    }
    return found;
}

QVector<PdfPicture> PdfReader::pictures() const
{
    // "page num type width height color comp bpc enc interp object ID ..."
    // after two heading lines.
    QVector<PdfPicture> result;
    const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), m_file})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The type test leaves out other rows, such as soft masks, and the size test guards
        // f.at(8). A row "1 0 image 640 480 rgb 3 8 jpeg ..." gives page 1, 640 x 480, "jpeg".
        if (f.size() >= 9 && f.at(2) == QLatin1String("image"))
            result.append({f.at(0).toInt(), f.at(3).toInt(), f.at(4).toInt(), f.at(8)});
    }
    return result;
}

QStringList PdfReader::fonts() const
{
    // Two heading lines, then the name in the first column.
    QStringList names;
    const QStringList lines =
        run(QStringLiteral("pdffonts"), {m_file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 2; i < lines.size(); ++i)
        names << lines.at(i).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    return names;
}

QImage PdfReader::render(int page, int dpi) const
{
    // The folder vanishes on return; the image has been loaded into memory by then.
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    const QString n = QString::number(page);
    // The picture goes to a file, so run()'s result is not needed: if the tool fails, the file is
    // missing and the QImage is null. With -singlefile the name carries no page number, which
    // makes "page.png" predictable.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), n, QStringLiteral("-l"), n, QStringLiteral("-r"), QString::number(dpi),
         QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"),
         QStringLiteral("-png"), QStringLiteral("-singlefile"), m_file, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

QPoint PdfReader::toRendered(const QPointF &logical, int dpi) const
{
    // Use the dpi given to render(). At 144 dpi the factor is 2, so the PDF point (100, 50)
    // becomes pixel (200, 100).
    return (m_toPoints.map(logical) * (dpi / 72.0)).toPoint();
}

} // namespace vyx::test
