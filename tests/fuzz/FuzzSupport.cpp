/*
 * Helpers shared by the fuzz targets: escaping text for a finding's report, one temporary folder
 * per process with files written into it, and a user interface that answers every dialog without
 * output. The folder is created on the first call to scratchFolder, which writeScratchFile goes
 * through.
 */
#include "FuzzSupport.h"

#include "shell/UserInterface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace rzt::fuzz {

QString visible(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('\\'))
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out + QLatin1Char('"');
}

const QString &scratchFolder()
{
    // A static QTemporaryDir is removed when the process ends normally;
    // libFuzzer ends with exit() after a finding too.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/rzt-fuzz-XXXXXX"));
    // Read once, so each call answers the same reference, valid until the process ends.
    static const QString path = folder.path();
    return path;
}

QString writeScratchFile(const QString &name, const QByteArray &bytes)
{
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    // A failed open or a short write stops the run through fail, as a finding.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("writing a scratch file", path);
    return path;
}

namespace {

class QuietUserInterface : public ConsoleUserInterface
{
public:
    void beep() override { }
    MessageAnswer messageBox(const QString &, const QString &, MessageIcon,
                             MessageButtons buttons) override
    {
        // Yes/no questions answer No, and every other button set answers Ok.
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    void statusMessage(const QString &, int) override { }
    bool messageDialog(const QString &, const QString &, bool, const QString &,
                       const QString &) override
    {
        return true;
    }
};

} // namespace

void quietStart()
{
    // Static, so the pointer handed to setUserInterface stays valid after this returns.
    static QuietUserInterface ui;
    setUserInterface(&ui);
}

} // namespace rzt::fuzz
