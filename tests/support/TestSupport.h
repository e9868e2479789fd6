#pragma once

#include "shell/UserInterface.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Lets GoogleTest print QStrings in failure messages.
QT_BEGIN_NAMESPACE
void PrintTo(const QString &text, std::ostream *os);
void PrintTo(const QByteArray &bytes, std::ostream *os);
QT_END_NAMESPACE

namespace rzt::test {

// A user interface that records what the program showed.
class RecordingUserInterface : public UserInterface
{
public:
    struct Box
    {
        QString text;
        QString title;
        MessageIcon icon;
        MessageButtons buttons;
    };

    void beep() override
    {
        ++beeps;
        events << QStringLiteral("beep");
    }
    MessageAnswer messageBox(const QString &text, const QString &title, MessageIcon icon,
                             MessageButtons buttons) override
    {
        boxes.push_back({text, title, icon, buttons});
        events << QStringLiteral("box");
        return buttons == MessageButtons::YesNo ? yesNoAnswer : MessageAnswer::Ok;
    }
    void setBusyPointer(bool busy) override
    {
        pointerBusy = busy;
        events << (busy ? QStringLiteral("busy") : QStringLiteral("pointer"));
    }

    void statusMessage(const QString &text, int beepCount) override
    {
        statusMessages << text;
        beeps += beepCount;
        events << QStringLiteral("status");
    }
    bool messageDialog(const QString &text, const QString &title, bool onlyOk,
                       const QString &okCaption, const QString &cancelCaption) override
    {
        dialogs.push_back({text, title, onlyOk, okCaption, cancelCaption});
        events << QStringLiteral("dialog");
        return dialogAnswer;
    }

    struct Dialog
    {
        QString text;
        QString title;
        bool onlyOk;
        QString okCaption;
        QString cancelCaption;
    };

    int beeps = 0;
    QStringList statusMessages;
    std::vector<Dialog> dialogs;
    bool dialogAnswer = true;
    std::vector<Box> boxes;
    bool pointerBusy = true;
    QStringList events;
    MessageAnswer yesNoAnswer = MessageAnswer::Yes;
};

// Installs a RecordingUserInterface for the lifetime of the object.
class ScopedRecordingUi : public RecordingUserInterface
{
public:
    ScopedRecordingUi() { setUserInterface(this); }
    ~ScopedRecordingUi() override { setUserInterface(nullptr); }
};

QByteArray readAll(const QString &path);
void writeAll(const QString &path, const QByteArray &bytes);

// The user that the link tests take for another local user: nobody.
inline constexpr unsigned kOtherUid = 65534;
// Makes the symbolic link at link leading to target, owned by the user uid
// (and that user's group). False when the link was not made (e.g. when the
// tests do not run as root).
bool symlinkAs(unsigned uid, const QString &target, const QString &link);

} // namespace rzt::test
