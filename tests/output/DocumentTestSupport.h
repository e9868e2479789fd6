#pragma once

#include "output/PreviewDocument.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace rzt::output::test {

// The text steps of a page, in the order they are drawn. The steps found
// point into page, which must outlive them (PreviewDocument::page makes a
// page anew on each call).
std::vector<const DrawOp *> textOps(const DocumentPage &page);
QStringList texts(const DocumentPage &page);
// The text steps that draw exactly text.
std::vector<const DrawOp *> findText(const DocumentPage &page, const QString &text);
std::vector<const DrawOp *> opsOfKind(const DocumentPage &page, DrawOp::Kind kind);
// Every rule drawn on page.
std::vector<QLine> rules(const PreviewDocument &document, const DocumentPage &page);

// The text pdftotext extracts from pages first..last (from 1) of a PDF, in
// layout order; an empty text when the tool fails.
QString pdfText(const QString &path, int first = 0, int last = 0);
// The standard output of program, or an empty text when it fails.
QString run(const QString &program, const QStringList &arguments);
// The output of a poppler tool (pdfinfo, pdffonts) on path.
QString popplerTool(const QString &tool, const QString &path);
int pdfPageCount(const QString &path);

} // namespace rzt::output::test
