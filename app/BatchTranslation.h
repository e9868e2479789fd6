#pragma once

#include <QString>
#include <QTranslator>

#include <memory>

namespace rzt::batch {

// The language of the batch mode's own messages (the lines it writes after
// "rzt0301: "): Traditional Chinese, the window's language, when the
// locale's message language is Chinese - LC_ALL, else LC_MESSAGES, else
// LANG, the first that is set, begins with "zh" - and English otherwise
// (C, POSIX, en_*: the usual setting of cron and systemd). Qt's own texts
// (the option parser's errors) follow with qtbase_zh_TW.qm. What scripts
// read stays as it is in every language: exit statuses, option names, file
// names, the activity log's line, --help.
//
// The messages are written in English in the code, through
// QCoreApplication::translate() with the context "rzt0301"; this gives
// their Chinese texts. Installed while it lives.
class BatchTranslation
{
public:
    BatchTranslation();
    ~BatchTranslation();
    Q_DISABLE_COPY_MOVE(BatchTranslation)

    // Whether the environment asks for Chinese messages.
    static bool chineseWanted();

private:
    std::unique_ptr<QTranslator> m_messages;
    QTranslator m_qt;
    bool m_qtLoaded = false;
};

} // namespace rzt::batch
