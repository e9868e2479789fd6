#include "output/WorkbookWriter.h"

#include "shell/Text.h"

#include "output/WorkbookLibraries.h"
#include "shell/Failure.h"

#include <QFile>

#include <QScopeGuard>
#include <algorithm>

namespace rzt::output {

namespace {

[[noreturn]] void throwWorkbookFailure(const QString &what, lxw_error error)
{
    throw Failure(
        FailureCode::FileAccess,
        QStringLiteral("%1: %2").arg(what, QString::fromUtf8(xlsxWriter().lxw_strerror(error))));
}

// The number (from 1) of the last row that the first sheet of the workbook
// at path holds. Reading it back needs the archive's directory at its end and
// checks the sheet's checksum. Throws Failure.
qint64 lastRowOfFirstSheet(const QByteArray &path, const QString &name)
{
    int error = 0;
    zip_t *archive = libzip().zip_open(path.constData(), ZIP_RDONLY, &error);
    if (!archive)
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot read back %1: it is no complete workbook").arg(name));
    const auto closeArchive = qScopeGuard([&] { libzip().zip_discard(archive); });
    zip_file_t *sheet = libzip().zip_fopen(archive, "xl/worksheets/sheet1.xml", 0);
    if (!sheet)
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot read back %1: it has no sheet").arg(name));
    const auto closeSheet = qScopeGuard([&] { libzip().zip_fclose(sheet); });

    static const QByteArray marker = QByteArrayLiteral("<row r=\"");
    qint64 last = 0;
    QByteArray pending;
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t n = libzip().zip_fread(sheet, chunk, sizeof chunk);
        if (n < 0)
            throw Failure(FailureCode::FileAccess,
                          QStringLiteral("Cannot read back %1: %2")
                              .arg(name,
                                   QString::fromUtf8(libzip().zip_error_strerror(
                                       libzip().zip_file_get_error(sheet)))));
        if (n == 0)
            break;
        pending.append(chunk, static_cast<qsizetype>(n));
        // Keeps the unread end: a marker or number cut by the chunk.
        qsizetype keep = std::max<qsizetype>(0, pending.size() - 32);
        for (qsizetype from = 0;;) {
            const qsizetype at = pending.indexOf(marker, from);
            if (at < 0) {
                keep = std::max(keep, from);
                break;
            }
            const qsizetype digits = at + marker.size();
            const qsizetype quote = pending.indexOf('"', digits);
            if (quote < 0) {
                keep = at;
                break;
            }
            last = pending.mid(digits, quote - digits).toLongLong();
            from = quote + 1;
        }
        pending.remove(0, keep);
    }
    return last;
}

} // namespace

QStringView workbookCellText(QStringView text)
{
    return trimSpaces(text);
}

bool isCharacterEscapeAt(QStringView text, qsizetype at)
{
    auto isHex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    return at >= 0 && at + 6 < text.size() && text[at] == u'_' && text[at + 1] == u'x'
        && isHex(text[at + 2]) && isHex(text[at + 3]) && isHex(text[at + 4]) && isHex(text[at + 5])
        && text[at + 6] == u'_';
}

WorkbookWriter::WorkbookWriter() = default;

WorkbookWriter::~WorkbookWriter()
{
    discard();
}

bool WorkbookWriter::open(const QString &path, const QString &shownName)
{
    discard();
    m_path = QFile::encodeName(path);
    m_shownName = shownName.isEmpty() ? path : shownName;
    m_lastRow = -1;
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE; // no size limit on the parts of a large sheet
    m_workbook = xlsxWriter().workbook_new_opt(m_path.constData(), &options);
    return m_workbook != nullptr;
}

void WorkbookWriter::addSheet(const QString &name)
{
    if (!m_workbook)
        throw Failure(FailureCode::ObjectNotSet, QStringLiteral("The workbook is not open"));
    const QByteArray utf8 = name.toUtf8();
    const lxw_error error = xlsxWriter().workbook_validate_sheet_name(m_workbook, utf8.constData());
    if (error != LXW_NO_ERROR)
        throwWorkbookFailure(QStringLiteral("Cannot add the sheet %1").arg(name), error);
    m_sheet = xlsxWriter().workbook_add_worksheet(m_workbook, utf8.constData());
    if (!m_sheet)
        throw Failure(FailureCode::FileAccess, QStringLiteral("Cannot add the sheet %1").arg(name));
}

void WorkbookWriter::writeText(int row, int column, QStringView text)
{
    if (!m_sheet)
        throw Failure(FailureCode::ObjectNotSet, QStringLiteral("The workbook has no sheet"));
    // The writer escapes the characters XML cannot carry itself, but not a
    // text that already looks like such an escape.
    QString escaped;
    if (text.contains(QLatin1String("_x"))) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (isCharacterEscapeAt(text, i))
                escaped += QLatin1String("_x005F");
            escaped += text[i];
        }
        text = escaped;
    }
    m_utf8.resize(m_encoder.requiredSpace(text.size()) + 1);
    char *end = m_encoder.appendToBuffer(m_utf8.data(), text);
    *end = '\0';
    if (!text.isEmpty())
        m_lastRow = std::max(m_lastRow, row);
    const lxw_error error = xlsxWriter().worksheet_write_string(
        m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), m_utf8.constData(),
        nullptr);
    if (error != LXW_NO_ERROR)
        throwWorkbookFailure(QStringLiteral("Cannot write the cell of row %1, column %2")
                                 .arg(row + 1)
                                 .arg(column + 1),
                             error);
}

void WorkbookWriter::close()
{
    if (!m_workbook)
        throw Failure(FailureCode::ObjectNotSet, QStringLiteral("The workbook is not open"));
    lxw_workbook *workbook = m_workbook;
    m_workbook = nullptr;
    m_sheet = nullptr;
    // Frees the workbook whatever the outcome.
    const lxw_error error = xlsxWriter().workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throwWorkbookFailure(QStringLiteral("Cannot write %1").arg(m_shownName), error);
    // The library does not check the writes of its own temporary files: a
    // full disk there gives a well-formed workbook that lacks rows.
    const qint64 lastRow = lastRowOfFirstSheet(m_path, m_shownName);
    if (lastRow != m_lastRow + 1)
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot write %1: it holds %2 of %3 rows (is the disk full?)")
                          .arg(m_shownName)
                          .arg(lastRow)
                          .arg(m_lastRow + 1));
}

void WorkbookWriter::discard()
{
    if (m_workbook)
        xlsxWriter().lxw_workbook_free(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
}

} // namespace rzt::output
