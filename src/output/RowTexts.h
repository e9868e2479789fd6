#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace rzt::output {

// The cell texts of a document's table rows, row after row, in little more
// memory than their characters take: each cell is a short length mark and
// its characters, one byte each when they all lie below U+0100, else
// UTF-16 as given, so every text reads back exactly as it was added.
//
// The rows lie in blocks of 64 KiB (a longer row gets a block of its own),
// so that the store grows without ever copying what it holds.
class RowTexts
{
public:
    // Where a row's texts begin.
    struct Place
    {
        quint32 block = 0;
        quint16 offset = 0;
    };

    // Adds a row of count cells: the first count texts of cells, empty
    // ones where cells has fewer.
    Place append(const QStringList &cells, qsizetype count);

    // Reads the texts of a row one after the other.
    class Reader
    {
    public:
        Reader(const RowTexts &texts, Place place);
        QString next();

    private:
        const char *m_at;
    };

    void clear();
    // The bytes it takes, room reserved for more included.
    qsizetype memoryUse() const;

private:
    std::vector<QByteArray> m_blocks;
};

} // namespace rzt::output
