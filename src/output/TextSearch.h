#pragma once

#include <QRect>
#include <QString>

#include <vector>

namespace rzt::output {

class PreviewDocument;

// One place where a text was found in a document: the page (from 0) and the
// box of the matching characters on it, in twips.
struct TextHit
{
    int page = 0;
    QRect rect;
};

// Every place where needle occurs in the texts drawn on the pages of
// document, ignoring case: page by page, each page in the order its texts
// are drawn. A text is searched within one drawing step (a table cell, a
// line of a paragraph, a stamped text). An empty needle finds nothing.
std::vector<TextHit> searchText(const PreviewDocument &document, const QString &needle);

} // namespace rzt::output
