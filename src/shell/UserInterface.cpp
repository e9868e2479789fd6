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

MessageAnswer ConsoleUserInterface::messageBox(const QString &text, const QString &title,
                                               MessageIcon, MessageButtons buttons)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!title.isEmpty())
        line.prepend(title + QLatin1String(": "));
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    return buttons == MessageButtons::YesNo ? m_yesNoAnswer : MessageAnswer::Ok;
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

} // namespace rzt
