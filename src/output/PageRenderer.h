#pragma once

#include <QImage>
#include <QString>

class QIODevice;
class QPainter;
class QPrinter;

namespace rzt {
class ReplacementSet;
}

namespace rzt::output {

class PreviewDocument;

// The one way the pages of a PreviewDocument are drawn: on screen, into a
// PDF file and on a printer all go through paintPage().
class PageRenderer
{
public:
    // Paints page (from 0) with painter, whose coordinates must be twips
    // from the top-left corner of the paper (scale the painter first).
    static void paintPage(QPainter &painter, const PreviewDocument &document, int page);

    // The page as the preview shows it: white paper at zoomPercent of its
    // natural size on a screen of dpi dots per inch.
    static QImage renderPage(const PreviewDocument &document, int page, double zoomPercent,
                             double dpi = 96);

    // Writes every page as PDF (fonts embedded, text extractable) to device.
    // A document without pages writes nothing and throws.
    static void writePdf(const PreviewDocument &document, QIODevice *device,
                         const QString &title = QString());
    // The same into the file at path, which is replaced only once the PDF is
    // complete: a failure throws Failure and leaves a previous file as it was.
    // Into a set, the file is written and finished, and the set puts it in
    // place.
    static void savePdf(const PreviewDocument &document, const QString &path,
                        const QString &title = QString(), ReplacementSet *into = nullptr);

    // Prints pages firstPage to lastPage (from 1; 0 and 0 for all of them)
    // on printer, each in its own orientation. Pages outside the document
    // are left out; a range with no page of the document prints nothing.
    // Throws Failure when the printer cannot be opened.
    static void printPages(const PreviewDocument &document, QPrinter &printer, int firstPage = 0,
                           int lastPage = 0);
};

} // namespace rzt::output
