#pragma once

#include <QString>

namespace rzt::output {

// The family that draws a face name used by the reports. The reports name
// the usual Traditional Chinese faces of their home platform; here they are
// drawn with the AR PL families, which embed in PDF files and keep their
// text extractable: "標楷體" (a Kai face) with "AR PL UKai TW", "新細明體" and
// "細明體" (Ming faces) with "AR PL UMing TW". Any other name is used as it
// stands. Without this mapping the font system silently draws those names
// with a Latin sans-serif face.
QString mapFontFace(const QString &face);

// The Debian package that installs a family mapFontFace gives
// ("fonts-arphic-ukai", "fonts-arphic-uming"); "" for any other family.
QString fontPackage(const QString &family);

// Throws Failure when family is one that mapFontFace gives and the font
// system does not have it itself (it would draw another face in its place,
// for Chinese text empty boxes): the failure names the family and the
// package that installs it. Other families are not checked. A family found
// is not looked up again.
void requireFontFamily(const QString &family);

} // namespace rzt::output
