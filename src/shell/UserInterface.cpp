#include "shell/UserInterface.h"

#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace rzt {

namespace {
UserInterface *installed = nullptr;
} // namespace

UserInterface::~UserInterface() = default;

ConsoleUserInterface::ConsoleUserInterface(MessageAnswer yesNoAnswer)
    : m_yesNoAnswer(yesNoAnswer)
{ }

void ConsoleUserInterface::beep()
{
    if (isatty(STDERR_FILENO)) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
}

namespace {
void writeLine(const QString &title, const QString &text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!title.isEmpty())
        line.prepend(title + QLatin1String(": "));
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}
} // namespace

MessageAnswer ConsoleUserInterface::messageBox(const QString &text, const QString &title,
                                               MessageIcon, MessageButtons buttons)
{
    writeLine(title, text);
    return buttons == MessageButtons::YesNo ? m_yesNoAnswer : MessageAnswer::Ok;
}

void ConsoleUserInterface::statusMessage(const QString &text, int)
{
    writeLine(QString(), text);
}

bool ConsoleUserInterface::messageDialog(const QString &text, const QString &title, bool,
                                         const QString &, const QString &)
{
    writeLine(title, text);
    return true;
}

UserInterface &userInterface()
{
    static ConsoleUserInterface console;
    return installed ? *installed : console;
}

void setUserInterface(UserInterface *ui)
{
    installed = ui;
}

void DispElaMsg(const QString &message, int beeps)
{
    DispElaMsg(userInterface(), message, beeps);
}

void DispElaMsg(UserInterface &ui, const QString &message, int beeps)
{
    ui.statusMessage(message, beeps);
}

} // namespace rzt
