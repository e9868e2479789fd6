#include "shell/ErrorLog.h"

#include "shell/Codepage.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/RunJournal.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Opens the log at path for appending, creating it when absent, readable by
// the user's group at most (0640, less by the umask). A LOG folder may be
// shared by several users, so a symbolic link at the log's name is not
// followed and only a regular file is written: either is refused, and said
// on standard error, since the log itself cannot say it. Throws.
int openLog(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO at the name fails at once instead of waiting for a reader.
    const int fd
        = ::open(name.constData(),
                 O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0640);
    struct stat info
    {
    };
    if (fd >= 0) {
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
            return fd;
        ::close(fd);
    } else {
        const int error = errno;
        if (::lstat(name.constData(), &info) != 0 || S_ISREG(info.st_mode))
            throw Failure(
                FailureCode::FileAccess,
                QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    const QString refused = S_ISLNK(info.st_mode)
        ? QStringLiteral("%1 is a symbolic link").arg(path)
        : QStringLiteral("%1 is not a regular file").arg(path);
    const QByteArray said = QStringLiteral("%1: the log is not written: %2\n")
                                .arg(QCoreApplication::applicationName(), refused)
                                .toUtf8();
    std::fwrite(said.constData(), 1, static_cast<size_t>(said.size()), stderr);
    std::fflush(stderr);
    throw Failure(FailureCode::FileAccess, refused);
}

// Appends text to the file at path, creating it when absent. Throws when the
// file cannot be opened or written.
void appendToFile(const QString &path, const QString &text)
{
    if (path.isEmpty())
        throw Failure(FailureCode::FileNotFound, QStringLiteral("No log file is set"));
    QFile file;
    // Unbuffered, so that the write itself tells whether the disk took it.
    if (!file.open(openLog(path), QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle))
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

// What the box shows: first a sentence for the clerk and what went wrong,
// then the entry's label and code lines for whoever reads the
// error log.
QString boxText(const QString &entry, const Failure &failure)
{
    QStringList lines = entry.split(crlf);
    lines.removeFirst(); // the time stamp
    // The label may span lines (a statement after it); the code ends it.
    QStringList internal;
    for (const QString &line : std::as_const(lines)) {
        internal << line;
        if (line.startsWith(QStringLiteral("執行錯誤, 代碼:")))
            break;
    }
    return QStringLiteral("這項作業因錯誤而中止, 請將以下訊息告知系統管理人員:\n")
        + logLineText(failure.description()) + QStringLiteral("\n\n")
        + internal.join(QLatin1Char('\n'));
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
        answer = ui.messageBox(boxText(entry, failure), kProgramTitle, MessageIcon::Warning,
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
    if (LogCapture *capture = LogCapture::current())
        return capture->hold({LogCapture::Entry::Error, label, failure});
    skip([&] { RunJournal::noteFailure(label, failure); });
    LogHandledErrMsg(label, failure);
}

void LogHandledErrMsg(const QString &label, const Failure &failure)
{
    if (LogCapture *capture = LogCapture::current())
        return capture->hold({LogCapture::Entry::HandledError, label, failure});
    skip([&] { appendToFile(globals().gErrFile, formatErrorEntry(now(), label, failure)); });
}

void WriteLog(const QString &text)
{
    if (LogCapture *capture = LogCapture::current())
        return capture->hold({LogCapture::Entry::Activity, text, Failure(0, QString())});
    // An activity line that cannot be written loses no figure of a report.
    trap(QStringLiteral("WriteLog"), LogHandledErrMsg,
         [&] { appendToFile(globals().gLogFile, formatLogLine(now(), text)); });
}

namespace {
thread_local LogCapture *threadCapture = nullptr;
} // namespace

LogCapture::LogCapture()
    : m_outer(std::exchange(threadCapture, this))
{ }

LogCapture::~LogCapture()
{
    threadCapture = m_outer;
}

LogCapture *LogCapture::current()
{
    return threadCapture;
}

QList<LogCapture::Entry> LogCapture::take()
{
    return std::exchange(m_entries, {});
}

void LogCapture::replay(const QList<Entry> &entries)
{
    for (const Entry &entry : entries) {
        switch (entry.kind) {
        case Entry::Activity:
            WriteLog(entry.text);
            break;
        case Entry::Error:
            LogErrMsg(entry.text, entry.failure);
            break;
        case Entry::HandledError:
            LogHandledErrMsg(entry.text, entry.failure);
            break;
        }
    }
}

void setLogClock(std::function<QDateTime()> clock)
{
    logClock() = std::move(clock);
}

} // namespace rzt
