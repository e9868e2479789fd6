#include "shell/ErrorLog.h"

#include "shell/Codepage.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/RunJournal.h"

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
    skip([&] { RunJournal::noteFailure(label, failure); });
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

QString formatErrorEntry(const QDateTime &when, const QString &label, const Failure &failure)
{
    const QString code = failure.code() < 0 ? QString::number(failure.code())
                                            : QLatin1Char(' ') + QString::number(failure.code());
    QString entry;
    entry += QStringLiteral("**記錄時間 - ") + when.toString(QStringLiteral("yy/MM/dd, HH:mm:ss"))
        + QLatin1Char(' ') + crlf;
    entry += QStringLiteral("處理程序: (") + label + QLatin1Char(')') + crlf;
    entry += QStringLiteral("執行錯誤, 代碼: ") + code + crlf;
    entry += QStringLiteral("訊息: ") + crlf;
    entry += QStringLiteral("     ") + failure.description() + crlf;
    entry += crlf;
    return entry;
}

QString formatLogLine(const QDateTime &when, const QString &text)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" => ") + text
        + crlf;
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
    skip([&] { RunJournal::noteFailure(label, failure); });
    LogHandledErrMsg(label, failure);
}

void LogHandledErrMsg(const QString &label, const Failure &failure)
{
    skip([&] { appendToFile(globals().gErrFile, formatErrorEntry(now(), label, failure)); });
}

void WriteLog(const QString &text)
{
    // An activity line that cannot be written loses no figure of a report.
    trap(QStringLiteral("WriteLog"), LogHandledErrMsg,
         [&] { appendToFile(globals().gLogFile, formatLogLine(now(), text)); });
}

void setLogClock(std::function<QDateTime()> clock)
{
    logClock() = std::move(clock);
}

} // namespace rzt
