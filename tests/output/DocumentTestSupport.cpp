/*
 * Helpers shared by the document and export tests: filters that pick the draw steps of one kind
 * out of a page and hand back pointers into it, and wrappers that run the command-line PDF tools
 * and read what they print.
 */
#include "DocumentTestSupport.h"

#include <QProcess>
#include <QRegularExpression>

namespace rzt::output::test {

// Pointers into page.ops, valid only while page lives.
std::vector<const DrawOp *> opsOfKind(const DocumentPage &page, DrawOp::Kind kind)
{
    std::vector<const DrawOp *> found;
    for (const DrawOp &op : page.ops)
        if (op.kind == kind)
            found.push_back(&op);
    return found;
}

// Expands each Rules step into its lines through rulesOf on the document that drew the page.
std::vector<QLine> rules(const PreviewDocument &document, const DocumentPage &page)
{
    std::vector<QLine> all;
    for (const DrawOp *op : opsOfKind(page, DrawOp::Kind::Rules)) {
        const std::vector<QLine> lines = document.rulesOf(*op);
        all.insert(all.end(), lines.begin(), lines.end());
    }
    return all;
}

std::vector<const DrawOp *> textOps(const DocumentPage &page)
{
    return opsOfKind(page, DrawOp::Kind::Text);
}

QStringList texts(const DocumentPage &page)
{
    QStringList all;
    for (const DrawOp *op : textOps(page))
        all << op->text;
    return all;
}

std::vector<const DrawOp *> findText(const DocumentPage &page, const QString &text)
{
    std::vector<const DrawOp *> found;
    for (const DrawOp *op : textOps(page))
        if (op->text == text)
            found.push_back(op);
    return found;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to 60 seconds; a start failure, a timeout or a non-zero exit code gives an empty
    // text.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString &path, int first, int last)
{
    QStringList arguments {QStringLiteral("-layout"), QStringLiteral("-enc"),
                           QStringLiteral("UTF-8")};
    // 0 leaves a bound out, so the tool reads from the first page or to the last.
    if (first > 0)
        arguments << QStringLiteral("-f") << QString::number(first);
    if (last > 0)
        arguments << QStringLiteral("-l") << QString::number(last);
    // The output name "-" sends the text to standard output.
    arguments << path << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), arguments);
}

QString popplerTool(const QString &tool, const QString &path)
{
    return run(tool, {path});
}

int pdfPageCount(const QString &path)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(popplerTool(QStringLiteral("pdfinfo"), path));
    // -1 when pdfinfo fails or prints no page count.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace rzt::output::test
