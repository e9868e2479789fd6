#pragma once

#include <QFont>
#include <QStringList>

namespace rzt::output {

// The lines text is written in when it is wrapped to width (in the font's
// pixels) with font: CJK text between any two characters, other text at
// spaces and after commas, so that a list of codes wraps between codes;
// explicit line breaks (LF or CR LF) are kept. A blank line gives an empty
// line; spaces at the end of a line are dropped.
QStringList paragraphLines(const QString &text, const QFont &font, int width);

} // namespace rzt::output
