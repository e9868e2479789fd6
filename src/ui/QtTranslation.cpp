/*
 * Loads Qt's Traditional Chinese base translation from the given folder and installs it for as
 * long as the object lives.
 */
#include "ui/QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

namespace rzt::ui {

namespace {

const QString kQtBaseChinese = QStringLiteral("qtbase_zh_TW.qm");

} // namespace

QtTranslation::QtTranslation(const QString &folder)
    : m_fileName(QDir(folder).filePath(kQtBaseChinese))
{
    // Installation is tried only after a successful load. m_loaded is true only when both succeed,
    // and the destructor removes the translator only in that case.
    m_loaded = m_translator.load(m_fileName) && QCoreApplication::installTranslator(&m_translator);
}

QtTranslation::~QtTranslation()
{
    if (m_loaded)
        QCoreApplication::removeTranslator(&m_translator);
}

QString QtTranslation::defaultFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

} // namespace rzt::ui
