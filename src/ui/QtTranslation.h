#pragma once

#include <QString>
#include <QTranslator>

namespace rzt::ui {

// Qt's own texts in Traditional Chinese: the buttons and captions of the
// file dialog, the overwrite question, the printer dialog and the message
// boxes (Debian's qt6-translations-l10n, qtbase_zh_TW.qm in Qt's
// translations folder). Installed on the application while it lives; a
// missing or unreadable file leaves Qt's English texts, and loaded() says so.
class QtTranslation
{
public:
    explicit QtTranslation(const QString &folder = defaultFolder());
    ~QtTranslation();
    Q_DISABLE_COPY_MOVE(QtTranslation)

    bool loaded() const { return m_loaded; }
    // The file it loads, or tried to.
    QString fileName() const { return m_fileName; }

    // Qt's translations folder (QLibraryInfo::TranslationsPath).
    static QString defaultFolder();

private:
    QTranslator m_translator;
    QString m_fileName;
    bool m_loaded = false;
};

} // namespace rzt::ui
