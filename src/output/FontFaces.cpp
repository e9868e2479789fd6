#include "output/FontFaces.h"

namespace rzt::output {

QString mapFontFace(const QString &face)
{
    const QString name = face.trimmed();
    if (name == QStringLiteral("標楷體")
        || name.compare(QLatin1String("DFKai-SB"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("AR PL UKai TW");
    if (name == QStringLiteral("新細明體") || name == QStringLiteral("細明體")
        || name.compare(QLatin1String("PMingLiU"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("MingLiU"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("AR PL UMing TW");
    return name;
}

} // namespace rzt::output
