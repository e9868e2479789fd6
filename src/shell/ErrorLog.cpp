#include "shell/ErrorLog.h"

#include "shell/Codepage.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"

#include <QFile>

namespace rzt {

namespace {

std::function<QDateTime()> &logClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime now()
{
    const auto &clock = logClock();
    return clock ? clock() : QDateTime::currentDateTime();
}

const QString crlf = QStringLiteral("\r\n");

// Appends text to the file at path, creating it when absent. Throws when the
// file cannot be opened or written.
void appendToFile(const QString &path, const QString &text)
{
    if (path.isEmpty())
        throw Failure(FailureCode::FileNotFound, QStringLiteral("No log file is set"));
    QFile file(path);
    // Unbuffered, so that the write itself tells whether the disk took it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw Failure(FailureCode::FileAccess, file.errorString());
    const QByteArray bytes = toSystemCodepage(text);
    const qint64 before = file.size();
    // An entry the disk took only in part is taken back, so that the next
    // one does not begin inside it.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.resize(before);
        throw Failure(FailureCode::FileAccess, reason);
    }
}

// Lines 2 to 6 of the entry, as the box shows them.
QString boxText(const QString &entry)
{
    QStringList lines = entry.split(crlf);
    lines.removeFirst(); // the time stamp
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // what follows the last CR LF
    return lines.join(QLatin1Char('\n'));
}

// Beep, compose, append, box, pointer: the entry is on disk before the box.
MessageAnswer reportWithBox(const QString &label, const Failure &failure)
{
    UserInterface &ui = userInterface();
    skip([&] { ui.beep(); });
    QString entry;
    skip([&] { entry = formatErrorEntry(now(), label, failure); });
    skip([&] { appendToFile(globals().gErrFile, entry); });
    MessageAnswer answer = MessageAnswer::Ok;
    skip([&] {
        answer = ui.messageBox(boxText(entry), kProgramTitle, MessageIcon::Warning,
                               MessageButtons::Ok);
    });
    skip([&] { ui.setBusyPointer(false); });
    return answer;
}

} // namespace

QString logLineText(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\r':
            line += QLatin1StringView("\\r");
            continue;
        case u'\n':
            line += QLatin1StringView("\\n");
            continue;
        case u'\t':
            line += QLatin1StringView("\\t");
            continue;
        default:
            break;
        }
        // The C0 and C1 controls, DEL, and the Unicode line and paragraph
        // separators.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            line += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029)
            line += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            line += c;
    }
    return line;
}

QString formatErrorEntry(const QDateTime &when, const QString &label, const Failure &failure)
{
    const QString code = failure.code() < 0 ? QString::number(failure.code())
                                            : QLatin1Char(' ') + QString::number(failure.code());
    // A label is the program's own text; the line breaks it holds (LoadFG's
    // statement line) stay, anything else that could break a line is
    // escaped, as is every control character of the description.
    QStringList labelLines = label.split(crlf);
    for (QString &line : labelLines)
        line = logLineText(line);
    QString entry;
    entry += QStringLiteral("**記錄時間 - ") + when.toString(QStringLiteral("yy/MM/dd, HH:mm:ss"))
        + QLatin1Char(' ') + crlf;
    entry += QStringLiteral("處理程序: (") + labelLines.join(crlf) + QLatin1Char(')') + crlf;
    entry += QStringLiteral("執行錯誤, 代碼: ") + code + crlf;
    entry += QStringLiteral("訊息: ") + crlf;
    entry += QStringLiteral("     ") + logLineText(failure.description()) + crlf;
    entry += crlf;
    return entry;
}

QString formatLogLine(const QDateTime &when, const QString &text)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" => ")
        + logLineText(text) + crlf;
}

void ShowErrMsg(const QString &label, const Failure &failure)
{
    reportWithBox(label, failure);
}

MessageAnswer AskErrMsg(const QString &label, const Failure &failure)
{
    return reportWithBox(label, failure);
}

void LogErrMsg(const QString &label, const Failure &failure)
{
    skip([&] { appendToFile(globals().gErrFile, formatErrorEntry(now(), label, failure)); });
}

void WriteLog(const QString &text)
{
    trap(QStringLiteral("WriteLog"), LogErrMsg,
         [&] { appendToFile(globals().gLogFile, formatLogLine(now(), text)); });
}

void setLogClock(std::function<QDateTime()> clock)
{
    logClock() = std::move(clock);
}

} // namespace rzt
