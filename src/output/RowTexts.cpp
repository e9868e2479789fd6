/*
 * Packs each table row's cell texts into one run of bytes, a variable-length mark per cell
 * followed by its characters, and appends that run to the last block, or to a new block when it
 * would overflow. append returns the block index and offset, and a Reader later walks the row cell
 * by cell with next(). No end marker closes a row, so a reader must call next() no more times than
 * the row's cell count.
 */
#include "output/RowTexts.h"

#include "shell/Failure.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <limits>

namespace rzt::output {

namespace {

constexpr qsizetype BlockSize = 64 * 1024;

// True when every character is below U+0100, so one byte per character holds the text exactly as
// Latin-1.
bool fitsOneByte(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// A cell's mark: its size in bytes and whether it is UTF-16, seven bits a
// byte, the high bit set on every byte but the last.
void appendMark(QVarLengthArray<char, 512> &out, quint64 mark)
{
    // Example: mark 300 gives 0xAC (the low seven bits, 44, with the high bit set) and then 0x02.
    while (mark >= 0x80) {
        out.append(static_cast<char>(0x80 | (mark & 0x7F)));
        mark >>= 7;
    }
    out.append(static_cast<char>(mark));
}

// Reverses appendMark: it gathers seven bits per byte, lowest first, and leaves at just past the
// mark's last byte.
quint64 readMark(const char *&at)
{
    quint64 mark = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        mark |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return mark;
    }
}

} // namespace

RowTexts::Place RowTexts::append(const QStringList &cells, qsizetype count)
{
    QVarLengthArray<char, 512> row;
    for (qsizetype c = 0; c < count; ++c) {
        if (c >= cells.size() || cells[c].isEmpty()) {
            appendMark(row, 0);
            continue;
        }
        const QString &text = cells[c];
        const bool wide = !fitsOneByte(text);
        const qsizetype size = wide ? text.size() * qsizetype(sizeof(char16_t)) : text.size();
        // The low bit flags UTF-16. For example, "abc" marks 6, and a wide text of two UTF-16
        // units (4 bytes) marks 9.
        appendMark(row, quint64(size) << 1 | (wide ? 1 : 0));
        const qsizetype at = row.size();
        row.resize(at + size);
        if (wide) {
            std::memcpy(row.data() + at, text.constData(), size_t(size));
        } else {
            char *out = row.data() + at;
            for (QChar ch : text)
                *out++ = static_cast<char>(ch.unicode());
        }
    }

    // A row that would overflow the current block starts a new one, so each row lies inside a
    // single block. A row longer than BlockSize gets a block reserved to its own size.
    if (m_blocks.empty() || m_blocks.back().size() + row.size() > BlockSize) {
        if (m_blocks.size() >= std::numeric_limits<quint32>::max())
            throw Failure(FailureCode::Internal,
                          QStringLiteral("The document holds too many table rows"));
        QByteArray block;
        block.reserve(std::max(BlockSize, qsizetype(row.size())));
        m_blocks.push_back(std::move(block));
    }
    QByteArray &block = m_blocks.back();
    // The place is taken before appending, so it points at the row's first mark.
    const Place place {static_cast<quint32>(m_blocks.size() - 1),
                       static_cast<quint16>(block.size())};
    block.append(row.constData(), row.size());
    return place;
}

RowTexts::Reader::Reader(const RowTexts &texts, Place place)
    : m_at(texts.m_blocks[place.block].constData() + place.offset)
{ }

QString RowTexts::Reader::next()
{
    const quint64 mark = readMark(m_at);
    // The size is the mark shifted right by one, and the low bit chooses Latin-1 or UTF-16
    // decoding.
    const auto size = static_cast<qsizetype>(mark >> 1);
    const char *bytes = m_at;
    m_at += size;
    // An empty cell reads back as a null QString.
    if (size == 0)
        return QString();
    if (!(mark & 1))
        return QString::fromLatin1(bytes, size);
    QString text(size / qsizetype(sizeof(char16_t)), Qt::Uninitialized);
    std::memcpy(text.data(), bytes, size_t(size));
    return text;
}

void RowTexts::clear()
{
    m_blocks.clear();
}

qsizetype RowTexts::memoryUse() const
{
    // Counts the vector's reserved slots and each block's capacity, not only the bytes in use.
    qsizetype bytes = qsizetype(m_blocks.capacity() * sizeof(QByteArray));
    for (const QByteArray &block : m_blocks)
        bytes += block.capacity();
    return bytes;
}

} // namespace rzt::output
