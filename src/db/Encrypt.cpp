/*
 * Combines the text with the key character by character under trap. An empty key therefore reaches
 * the failure rule and the result stays "". An empty text returns "" without checking the key.
 */
#include "db/Encrypt.h"

#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"

namespace rzt {

QString Encrypt(const QString &text, const QString &key)
{
    QString result;
    trap(QStringLiteral("Encrypt"), ShowErrMsg, [&] {
        if (text.isEmpty())
            return;
        if (key.isEmpty())
            throw Failure(FailureCode::InvalidCall, QStringLiteral("Encrypt: the key is empty"));
        QString scrambled(text.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t code = text.at(i).unicode() ^ key.at(i % key.size()).unicode();
            scrambled[i] = QChar(code);
        }
        result = scrambled;
    });
    return result;
}

} // namespace rzt
