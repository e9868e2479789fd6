/*
 * Turns the face names the reports use into font families, names the package that installs each
 * family, and checks that the font system has such a family before a font is built with it.
 * requireFontFamily uses fontPackage to decide which families to check, so only the families
 * mapFontFace gives are looked up; their found names are remembered for the rest of the process.
 */
#include "output/FontFaces.h"

#include "shell/Failure.h"

#include <QFontDatabase>
#include <QMutex>
#include <QSet>

namespace rzt::output {

namespace {

const QString kKai = QStringLiteral("AR PL UKai TW");
const QString kMing = QStringLiteral("AR PL UMing TW");

} // namespace

QString mapFontFace(const QString &face)
{
    // Spaces around the name are dropped before comparing, so a padded face name still maps, and a
    // name that is not mapped comes back trimmed.
    const QString name = face.trimmed();
    if (name == QStringLiteral("標楷體")
        || name.compare(QLatin1String("DFKai-SB"), Qt::CaseInsensitive) == 0)
        return kKai;
    if (name == QStringLiteral("新細明體") || name == QStringLiteral("細明體")
        || name.compare(QLatin1String("PMingLiU"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("MingLiU"), Qt::CaseInsensitive) == 0)
        return kMing;
    return name;
}

QString fontPackage(const QString &family)
{
    if (family.compare(kKai, Qt::CaseInsensitive) == 0)
        return QStringLiteral("fonts-arphic-ukai");
    if (family.compare(kMing, Qt::CaseInsensitive) == 0)
        return QStringLiteral("fonts-arphic-uming");
    return {};
}

void requireFontFamily(const QString &family)
{
    // Both are function statics, so every caller and every thread shares the set of families
    // already found; the lock keeps them from changing it at once.
    static QMutex mutex;
    static QSet<QString> found;
    const QString package = fontPackage(family);
    if (package.isEmpty())
        return;
    const QMutexLocker locker(&mutex);
    if (found.contains(family))
        return;
    // A missing family is never added to found, so each later call looks it up again and throws
    // again.
    const QStringList installed = QFontDatabase::families();
    if (!installed.contains(family, Qt::CaseInsensitive))
        throw Failure(FailureCode::FileNotFound,
                      QStringLiteral("The font \"%1\" is not installed; its characters would "
                                     "print as empty boxes. Install the package %2.")
                          .arg(family, package));
    found.insert(family);
}

} // namespace rzt::output
