#pragma once
// Reads a PDF file back with poppler-utils, as a person checking the printout
// would: pages and their size, the text of a page, each word with its box,
// the embedded pictures, the fonts, and a page as pixels. Word boxes come in
// the logical coordinates the document was drawn in, so tests state the same
// positions as the drawing code.

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QVector>

class QPageLayout;

namespace vyx::test {

struct PdfWord
{
    QString text;
    QRectF box; // logical coordinates
};

struct PdfPicture
{
    int page = 0;
    int width = 0;
    int height = 0;
    QString encoding; // "jpeg", "image", ...
};

// The map from a painter window of `window` over the paintable area of
// `layout` at `resolution` dpi onto PDF points (origin top left), as a
// QPdfWriter with that layout paints it.
QTransform pdfWindowToPoints(const QPageLayout &layout, int resolution, const QSize &window);

class PdfReader
{
public:
    // `logicalToPoints`: how the drawing's coordinates land on the page.
    explicit PdfReader(const QString &file, const QTransform &logicalToPoints = QTransform());

    int pageCount() const;
    // pdfinfo's page size, e.g. "595 x 842 pts (A4)".
    QString pageSize() const;
    // The text of page `page` (from 1) in its layout (pdftotext -layout).
    QString pageText(int page) const;
    // The words of page `page` in reading order.
    QVector<PdfWord> words(int page) const;
    // The words of page `page` equal to `text`.
    QVector<PdfWord> find(int page, const QString &text) const;
    QVector<PdfPicture> pictures() const;
    // The names of the embedded fonts (pdffonts).
    QStringList fonts() const;
    // Page `page` rendered at `dpi` without anti-aliasing; null on failure.
    QImage render(int page, int dpi) const;
    // A logical point in the pixels of a page rendered at `dpi`.
    QPoint toRendered(const QPointF &logical, int dpi) const;

private:
    QString run(const QString &program, const QStringList &arguments) const;
    QString info(const QString &key) const;

    QString m_file;
    QTransform m_toPoints;
    QTransform m_toLogical;
};

} // namespace vyx::test
