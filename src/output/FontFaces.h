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

} // namespace rzt::output
