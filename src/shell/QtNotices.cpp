/*
 * Installs a message handler that drops two Qt warnings, matched by their opening words, and
 * passes every other message on to the handler kept in previousHandler.
 */
#include "shell/QtNotices.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace rzt {

namespace {

QtMessageHandler previousHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg
        && (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))
            || text.startsWith(QLatin1String("This plugin does not support"))))
        return;
    // With no previous handler, the message is formatted with Qt's message pattern and written to
    // standard error here.
    if (previousHandler)
        previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

void quietenPlatformNotices()
{
    previousHandler = qInstallMessageHandler(quietHandler);
}

} // namespace rzt
