// The CSV writer: a grid of any texts, written and read back by a strict
// RFC 4180 reader, gives the same cells.

#include "FuzzSupport.h"

#include "output/CsvExport.h"
#include "shell/Grid.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace {

using Rows = std::vector<QStringList>;

// Records end with CRLF; a field holding '"', ',', CR or LF is quoted and its
// quotes doubled. Anything else is not RFC 4180 and answers nothing.
std::optional<Rows> readStrictCsv(const QString &text)
{
    Rows rows;
    QStringList row;
    QString field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i] == u'"') {
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt; // unterminated quote
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n') {
                if (text[i] == u'"')
                    return std::nullopt; // a quote inside an unquoted field
                field += text[i++];
            }
        }
        if (i < n && text[i] == u',') {
            row << field;
            field.clear();
            ++i;
            continue;
        }
        if (i + 1 < n && text[i] == u'\r' && text[i + 1] == u'\n') {
            row << field;
            field.clear();
            rows.push_back(row);
            row.clear();
            i += 2;
            continue;
        }
        return std::nullopt; // a bare CR or LF, or no record end at the end
    }
    if (!row.isEmpty() || !field.isEmpty())
        return std::nullopt;
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace rzt;
    FuzzedDataProvider input(data, size);
    const int rows = input.ConsumeIntegralInRange(1, 6);
    const int columns = input.ConsumeIntegralInRange(1, 5);
    Grid grid(rows, columns, 0);
    Rows cells(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QString text = fuzz::takeText(input, 24);
            grid.setText(r, c, text);
            cells[size_t(r)] << grid.text(r, c);
        }
    }
    const QString csv = output::csvText(grid);
    const auto back = readStrictCsv(csv);
    FUZZ_CHECK(back.has_value(), fuzz::visible(csv));
    FUZZ_CHECK(*back == cells, fuzz::visible(csv));
    return 0;
}
