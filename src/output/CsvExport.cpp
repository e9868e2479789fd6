/*
 * Turns a grid into CSV: one line per row, title rows included, each ending in CR LF. saveCsv
 * writes the lines through a ReplacementSet in the encoding it is given. When the caller passes no
 * set, saveCsv commits its own at the end. Otherwise the file stays in the caller's set, and the
 * caller commits it.
 */
#include "output/CsvExport.h"

#include "shell/Failure.h"
#include "shell/GlobalSettings.h"
#include "shell/Grid.h"
#include "shell/Ini.h"
#include "shell/SafeFile.h"

#include <algorithm>

namespace rzt::output {

namespace {

QString csvField(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    // A field is quoted only when it holds a comma, a double quote, CR or LF. Each inner quote is
    // doubled: a"b becomes "a""b".
    const bool needsQuotes
        = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return special.contains(c); });
    if (!needsQuotes)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void appendCsvLine(QString &csv, const Grid &grid, int row)
{
    // The separator goes before each field after the first, so no line ends with a comma.
    for (int column = 0; column < grid.columnCount(); ++column) {
        if (column > 0)
            csv += QLatin1Char(',');
        csv += csvField(grid.text(row, column));
    }
    csv += QLatin1String("\r\n");
}

} // namespace

TextEncoding csvExportEncoding(const QString &settingValue)
{
    // Big5 is only the starting value: a setting that does not parse throws, and is never read as
    // Big5.
    TextEncoding encoding = TextEncoding::Big5;
    if (!parseTextEncoding(settingValue, &encoding))
        throw Failure(FailureCode::InvalidCall,
                      QStringLiteral("ExportEncoding=%1 in the settings file is neither BIG5 nor "
                                     "UTF-8")
                          .arg(settingValue));
    return encoding;
}

TextEncoding csvExportEncoding()
{
    return csvExportEncoding(
        ReadIni(globals().gIniFile, QStringLiteral("PARAM"), QStringLiteral("ExportEncoding")));
}

QString csvText(const Grid &grid)
{
    QString csv;
    for (int row = 0; row < grid.rowCount(); ++row)
        appendCsvLine(csv, grid, row);
    return csv;
}

void saveCsv(const Grid &grid, const QString &path, TextEncoding encoding, ReplacementSet *into)
{
    // Written in pieces of whole lines, so that a large grid is never held a
    // second time as one text; a line's encoding does not depend on the
    // lines around it.
    constexpr qsizetype kPieceSize = 64 * 1024;
    ReplacementSet own;
    ReplacementSet &set = into ? *into : own;
    ReplacementFile &file = set.add(path);
    file.create();
    QString piece;
    for (int row = 0; row < grid.rowCount(); ++row) {
        appendCsvLine(piece, grid, row);
        // A piece is flushed once it reaches 64K characters, so it can run over that by up to one
        // line.
        if (piece.size() >= kPieceSize) {
            file.write(encodeText(piece, encoding));
            piece.resize(0);
        }
    }
    // The last, partial piece is written even if it is empty, and then the file is finished.
    file.write(encodeText(piece, encoding));
    file.finish();
    if (!into)
        own.commit();
}

} // namespace rzt::output
