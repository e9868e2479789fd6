// The document's format strings and table texts: a format either reads as
// columns of a known alignment and a positive width or is refused with a
// Failure; a table text split and joined again gives the text back.

#include "FuzzSupport.h"

#include "output/TableFormat.h"
#include "shell/Failure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace rzt;
    FuzzedDataProvider input(data, size);
    const QChar columnSeparator = input.ConsumeBool() ? QChar(u'|') : QChar(u'\t');
    const QChar rowSeparator = input.ConsumeBool() ? QChar(u';') : QChar(u'\n');
    const QString format = fuzz::takeText(input, 80);
    const QString table = QString::fromUtf8(input.ConsumeRemainingBytesAsString());

    try {
        const auto columns = output::parseTableFormat(format, columnSeparator, rowSeparator);
        FUZZ_CHECK(!columns.empty(), fuzz::visible(format));
        for (const output::TableColumn &column : columns)
            FUZZ_CHECK(column.width > 0
                           && (column.alignment == Qt::AlignLeft
                               || column.alignment == Qt::AlignRight
                               || column.alignment == Qt::AlignHCenter),
                       fuzz::visible(format));
    } catch (const Failure &) {
        // refused: the expected answer to a bad format
    }

    const auto rows = output::splitTableText(table, columnSeparator, rowSeparator);
    QStringList joined;
    for (const QStringList &row : rows)
        joined << row.join(columnSeparator);
    QString back = joined.join(rowSeparator);
    if (!table.isEmpty() && table.back() == rowSeparator)
        back += rowSeparator;
    FUZZ_CHECK(back == table,
               fuzz::visible(table) + QStringLiteral(" joined ") + fuzz::visible(back));
    return 0;
}
