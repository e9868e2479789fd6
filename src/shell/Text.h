#pragma once

#include <QStringView>

namespace rzt {

// The text without leading and trailing spaces. Only the space character
// counts: a tab or any other white space stays part of the text, as the
// program's literals, date fields and workbook cells expect.
inline QStringView trimSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace rzt
