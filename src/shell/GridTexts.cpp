/*
 * Stores a grid's cell texts in one byte buffer: each row's texts lie back to back from the row's
 * start, and each cell records only its end offset within the row, with the top bit marking
 * UTF-16. A cell spans from the previous cell's end to its own, so resizing one text shifts the
 * ends of the cells after it. A row whose size changes is copied to the buffer's end unless it is
 * already last; giveUp tallies the bytes left behind and compact rebuilds the buffer once they
 * dominate.
 */
#include "shell/GridTexts.h"

#include "shell/Failure.h"

#include <QLatin1StringView>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace rzt {

namespace {

constexpr quint32 kWide = 0x8000'0000u;
constexpr quint32 kEndMask = ~kWide;
// The space rows gave up is reclaimed once it is half the buffer and at
// least this large.
constexpr qsizetype kReclaimAtLeast = 64 * 1024;

bool fitsOneByte(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

qsizetype encodedSize(QStringView text, bool wide)
{
    return wide ? text.size() * qsizetype(sizeof(char16_t)) : text.size();
}

// wide must agree with fitsOneByte: a one-byte text is written as the low byte of each UTF-16
// unit, which is exact only for units below 0x100.
void encode(char *out, QStringView text, bool wide)
{
    if (wide) {
        std::memcpy(out, text.data(), size_t(text.size()) * sizeof(char16_t));
        return;
    }
    for (QChar c : text)
        *out++ = static_cast<char>(c.unicode());
}

quint32 endMark(qsizetype end, bool wide)
{
    return quint32(end) | (wide ? kWide : 0);
}

// A row's texts are counted in 31 bits.
void checkRowSize(qsizetype bytes)
{
    if (bytes > qsizetype(kEndMask))
        throw Failure(FailureCode::InvalidCall,
                      QStringLiteral("The texts of one grid row cannot take more than 2 GiB"));
}

} // namespace

void GridTexts::setColumnCount(int columns)
{
    if (columns == m_columns)
        return;
    // The new ends are built apart because the loop still reads the old ends and rowSize with the
    // old column count.
    QList<quint32> ends(qsizetype(rowCount()) * columns, 0);
    const int kept = std::min(columns, m_columns);
    qsizetype dropped = 0;
    for (int row = 0; row < rowCount(); ++row) {
        // A row's first cells are the start of its texts: a row keeps them
        // where they are.
        const quint32 *old = endsOf(row);
        quint32 *now = ends.data() + qsizetype(row) * columns;
        std::copy(old, old + kept, now);
        // Added columns get the last kept cell's end, so they are empty: ends {3,5,9} cut to 2
        // columns become {3,5} and give up 4 bytes, and grown to 4 they become {3,5,9,9}.
        const quint32 last = kept > 0 ? old[kept - 1] & kEndMask : 0;
        std::fill(now + kept, now + columns, last);
        dropped += rowSize(row) - last;
    }
    m_ends = std::move(ends);
    m_columns = columns;
    giveUp(dropped);
}

void GridTexts::insertRows(int row, int count)
{
    // New rows start at the buffer's end with all ends 0, so they take no bytes.
    m_rowStarts.insert(row, count, m_bytes.size());
    m_ends.insert(qsizetype(row) * m_columns, qsizetype(count) * m_columns, 0);
}

void GridTexts::truncate(int rows)
{
    if (rows >= rowCount())
        return;
    qsizetype dropped = 0;
    for (int row = rows; row < rowCount(); ++row)
        dropped += rowSize(row);
    m_rowStarts.resize(rows);
    m_ends.resize(qsizetype(rows) * m_columns);
    giveUp(dropped);
}

void GridTexts::insertLine(int row, QStringView line, QStringView separator)
{
    // Twice the line's length bounds the bytes of all its pieces, so this one check keeps every
    // end within 31 bits.
    checkRowSize(line.size() * qsizetype(sizeof(char16_t)));
    const qsizetype start = m_bytes.size();
    QVarLengthArray<quint32, 32> ends(m_columns);
    qsizetype from = 0;
    bool more = true;
    for (int column = 0; column < m_columns; ++column) {
        QStringView piece;
        if (more) {
            const qsizetype at = line.indexOf(separator, from);
            // With separator ";" and three columns, "a;b" gives "a", "b" and an empty cell, ends
            // {1,2,2}; once no separator is left, more stays false and later columns get empty
            // pieces.
            piece = at < 0 ? line.sliced(from) : line.sliced(from, at - from);
            more = at >= 0;
            from = at + separator.size();
        }
        const bool wide = append(piece);
        ends[column] = endMark(m_bytes.size() - start, wide);
    }
    // The ends were gathered apart because the row's place in m_ends exists only after this
    // insert.
    m_rowStarts.insert(row, start);
    m_ends.insert(qsizetype(row) * m_columns, m_columns, 0);
    std::copy(ends.cbegin(), ends.cend(), endsOf(row));
}

QString GridTexts::text(int row, int column) const
{
    const Span cell = span(row, column);
    const qsizetype size = cell.end - cell.begin;
    if (size == 0)
        return QString();
    const char *bytes = m_bytes.constData() + cell.begin;
    if (!cell.wide)
        return QString::fromLatin1(bytes, size);
    QString text(size / qsizetype(sizeof(char16_t)), Qt::Uninitialized);
    std::memcpy(text.data(), bytes, size_t(size));
    return text;
}

bool GridTexts::holds(int row, int column, QStringView text) const
{
    const Span cell = span(row, column);
    const qsizetype size = cell.end - cell.begin;
    const char *bytes = m_bytes.constData() + cell.begin;
    if (cell.wide)
        return size == encodedSize(text, true)
            && std::memcmp(bytes, text.data(), size_t(size)) == 0;
    return size == text.size() && QLatin1StringView(bytes, size) == text;
}

void GridTexts::setText(int row, int column, QStringView text)
{
    const bool wide = !fitsOneByte(text);
    const qsizetype size = encodedSize(text, wide);
    const Span old = span(row, column);
    const qsizetype oldSize = old.end - old.begin;
    // The same byte size and the same encoding let the text overwrite its old bytes with no end
    // changing.
    if (size == oldSize && (size == 0 || wide == old.wide)) {
        encode(m_bytes.data() + old.begin, text, wide);
        return;
    }

    const qsizetype start = m_rowStarts[row];
    const qsizetype rowBytes = rowSize(row);
    const qsizetype delta = size - oldSize;
    checkRowSize(rowBytes + delta);
    const qsizetype before = old.begin - start; // bytes of the cells before this one
    const qsizetype after = start + rowBytes - old.end; // and of those after it
    if (start + rowBytes == m_bytes.size()) {
        // The buffer's last row grows or shrinks where it is.
        if (delta > 0)
            m_bytes.resize(m_bytes.size() + delta);
        // Growing resizes before the move and shrinking after it, so the shifted later cells
        // always lie inside the buffer; data is fetched after the first resize, which may
        // reallocate.
        char *data = m_bytes.data();
        std::memmove(data + old.end + delta, data + old.end, size_t(after));
        if (delta < 0)
            m_bytes.resize(m_bytes.size() + delta);
        encode(m_bytes.data() + old.begin, text, wide);
    } else {
        // Any other row is written anew at the end, and its old place is
        // given up.
        const qsizetype newStart = m_bytes.size();
        m_bytes.resize(newStart + rowBytes + delta);
        char *data = m_bytes.data();
        std::memcpy(data + newStart, data + start, size_t(before));
        encode(data + newStart + before, text, wide);
        std::memcpy(data + newStart + before + size, data + old.end, size_t(after));
        m_rowStarts[row] = newStart;
        m_unused += rowBytes;
    }

    quint32 *ends = endsOf(row);
    // With ends {2,5,7} and column 1 going from 3 to 5 one-byte characters, delta is 2 and before
    // is 2, so the ends become {2,7,9}, later cells keeping their wide flags.
    ends[column] = endMark(before + size, wide && size > 0);
    for (int next = column + 1; next < m_columns; ++next)
        ends[next] = endMark(qsizetype(ends[next] & kEndMask) + delta, ends[next] & kWide);
    giveUp(0);
}

GridTexts::Span GridTexts::span(int row, int column) const
{
    const quint32 *ends = endsOf(row);
    const qsizetype start = m_rowStarts[row];
    const qsizetype begin = column == 0 ? 0 : ends[column - 1] & kEndMask;
    return {start + begin, start + (ends[column] & kEndMask), (ends[column] & kWide) != 0};
}

qsizetype GridTexts::rowSize(int row) const
{
    return m_columns == 0 ? 0 : endsOf(row)[m_columns - 1] & kEndMask;
}

bool GridTexts::append(QStringView text)
{
    const bool wide = !fitsOneByte(text);
    const qsizetype at = m_bytes.size();
    m_bytes.resize(at + encodedSize(text, wide));
    encode(m_bytes.data() + at, text, wide);
    return wide;
}

void GridTexts::giveUp(qsizetype bytes)
{
    m_unused += bytes;
    // Compacts when every byte is unused, or when unused bytes reach 64 KiB and exceed half the
    // buffer: 101 KiB unused of 200 KiB compacts, 40 KiB of 60 KiB does not.
    if (m_unused > 0
        && (m_unused == m_bytes.size()
            || (m_unused >= kReclaimAtLeast && 2 * m_unused > m_bytes.size())))
        compact();
}

void GridTexts::compact()
{
    QByteArray packed;
    packed.reserve(m_bytes.size() - m_unused);
    // Each row is copied only up to its last cell's end, so bytes of dropped columns and of
    // abandoned row copies are left out.
    for (int row = 0; row < rowCount(); ++row) {
        const qsizetype start = packed.size();
        packed.append(m_bytes.constData() + m_rowStarts[row], rowSize(row));
        m_rowStarts[row] = start;
    }
    m_bytes = std::move(packed);
    m_unused = 0;
}

} // namespace rzt
