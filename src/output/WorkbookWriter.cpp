#include "output/WorkbookWriter.h"

#include "shell/Text.h"

#include "shell/Failure.h"

#include <QFile>

#include <xlsxwriter.h>

namespace rzt::output {

namespace {

[[noreturn]] void throwWorkbookFailure(const QString &what, lxw_error error)
{
    throw Failure(FailureCode::FileAccess,
                  QStringLiteral("%1: %2").arg(what, QString::fromUtf8(lxw_strerror(error))));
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

bool WorkbookWriter::open(const QString &path)
{
    discard();
    m_path = QFile::encodeName(path);
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE; // no size limit on the parts of a large sheet
    m_workbook = workbook_new_opt(m_path.constData(), &options);
    return m_workbook != nullptr;
}

void WorkbookWriter::addSheet(const QString &name)
{
    if (!m_workbook)
        throw Failure(FailureCode::ObjectNotSet, QStringLiteral("The workbook is not open"));
    const QByteArray utf8 = name.toUtf8();
    const lxw_error error = workbook_validate_sheet_name(m_workbook, utf8.constData());
    if (error != LXW_NO_ERROR)
        throwWorkbookFailure(QStringLiteral("Cannot add the sheet %1").arg(name), error);
    m_sheet = workbook_add_worksheet(m_workbook, utf8.constData());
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
    const lxw_error error
        = worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row),
                                 static_cast<lxw_col_t>(column), m_utf8.constData(), nullptr);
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
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throwWorkbookFailure(QStringLiteral("Cannot write %1").arg(QFile::decodeName(m_path)),
                             error);
}

void WorkbookWriter::discard()
{
    if (m_workbook)
        lxw_workbook_free(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
}

} // namespace rzt::output
