#pragma once

#include <QString>

namespace rzt {

// The key with which the suite scrambles the database passwords it keeps in
// the settings store and in table id_apsys.
inline const QString kPasswordKey = QStringLiteral("RV_QOP");

// Scrambles text with key: each character is combined by exclusive-or with
// the key character at the same position, the key being repeated from its
// first character. The result has the same length; scrambling twice with the
// same key gives the text back, so the one function also unscrambles.
//
// Characters are combined on their character codes. For the characters of a
// password (ASCII) that is the code of the system code page; characters
// beyond ASCII are combined on their UTF-16 code, so that every result is
// again a character and the round trip never loses one. A character equal
// to the key character gives the character with code 0.
//
// Follows the failure rule under "Encrypt" (an empty key is a failure) and
// then answers "".
QString Encrypt(const QString &text, const QString &key);

} // namespace rzt
