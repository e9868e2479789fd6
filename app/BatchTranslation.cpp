/*
 * Installs a Traditional Chinese translator for the batch mode's messages, and Qt's own zh_TW
 * catalogue, when the locale asks for Chinese. A static table pairs each English source text with
 * its Chinese text. BatchMessages copies that table into a hash once and answers Qt's lookups for
 * the context "rzt0301" only. BatchTranslation decides through chineseWanted() in its constructor,
 * installs what it can, and its destructor removes exactly what was installed, so the texts apply
 * only while one instance lives.
 */
#include "BatchTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibraryInfo>

namespace rzt::batch {

namespace {

// The batch mode's messages as the code writes them, and in Chinese. The
// placeholders and the option names stay.
const struct
{
    // Must match, byte for byte, the text the code passes to QCoreApplication::translate(); any
    // other text gets no Chinese and stays English.
    const char *english;
    const char *chinese;
} kMessages[] = {
    {"no report named (A B C D E F G H QCARD MVP)", "沒有指定報表 (A B C D E F G H QCARD MVP)"},
    {"unexpected argument \"%1\"", "多餘的參數 \"%1\""},
    {"unknown report \"%1\" (A B C D E F G H QCARD MVP)",
     "沒有報表 \"%1\" (A B C D E F G H QCARD MVP)"},
    {"--%1 given more than once", "--%1 重複指定"},
    {"--period: unknown period \"%1\" (%2)", "--period: 沒有期間 \"%1\" (%2)"},
    {"--period and --%1 both name the dates; give one of them",
     "--period 與 --%1 都指定了日期, 請只用其中一個"},
    {"--period %1 and --year both name the year; give one of them",
     "--period %1 與 --year 都指定了年度, 請只用其中一個"},
    {"--stores: an empty store code in \"%1\"", "--stores: \"%1\" 中有空白的分店代號"},
    {"--preset needs the name of a saved criteria set", "--preset 需要已儲存的條件組合名稱"},
    {"--%1 needs a file name", "--%1 需要檔案名稱"},
    {"--%1: %2 is a folder", "--%1: %2 是資料夾"},
    {"--%1: %2; choose another file", "--%1: %2; 請選擇其他檔案"},
    {"--%1: there is no folder %2", "--%1: 沒有資料夾 %2"},
    {"--%1 and --%2 name the same file %3", "--%1 與 --%2 指定了同一個檔案 %3"},
    {"no output named: give --pdf, --csv, --xlsx or --print",
     "沒有指定輸出: 請用 --pdf, --csv, --xlsx 或 --print"},
    {"--csv-encoding: \"%1\" is neither big5 nor utf-8",
     "--csv-encoding: \"%1\" 不是 big5 也不是 utf-8"},
    {"--%1 \"%2\": %3 (YYYY-MM-DD as %4, or as the suite shows dates: %5)",
     "--%1 \"%2\": %3 (請用 YYYY-MM-DD 如 %4, 或系統顯示的日期格式如 %5)"},
    {"%1 (the table has %2)", "%1 (資料表為 %2)"},
    {"no printer queue is set up", "尚未設定任何印表機佇列"},
    {"queues: %1", "佇列: %1"},
    {"--print: there is no default printer queue; name one (%1)",
     "--print: 沒有預設的印表機佇列, 請指定一個 (%1)"},
    {"--print: there is no printer queue \"%1\" (%2)", "--print: 沒有印表機佇列 \"%1\" (%2)"},
    {"printed \"%1\" on %2", "已將「%1」印至 %2"},
    {"wrote %1", "已寫出 %1"},
    {"removed %1, a part of the previous workbooks", "已刪除 %1 (先前分檔活頁簿的一部分)"},
    {"report QCARD is offered only where parameter CustApp is \"SP\"",
     "只有參數 CustApp 為 \"SP\" 時才提供 QCARD 報表"},
    {"failure in %1: %2", "%1 執行錯誤: %2"},
    {"report %1 is incomplete and was not written; see %2", "報表 %1 不完整, 沒有寫出; 請查看 %2"},
    {"report %1 failed; see %2", "報表 %1 執行失敗; 請查看 %2"},
    {"report %1 made no document", "報表 %1 沒有產生文件"},
    {"report %1 was not printed; see %2", "報表 %1 沒有列印; 請查看 %2"},
    {"store %1 left out: %2", "分店 %1 未列入: %2"},
    {"report %1 was written without %2 store(s) that could not be read",
     "報表 %1 已寫出, 但有 %2 家無法讀取的分店未列入"},
    {"RZT_TODAY \"%1\" is no date (YYYY-MM-DD)", "RZT_TODAY \"%1\" 不是日期 (YYYY-MM-DD)"},
    {"--preset: the settings store cannot be read: %1", "--preset: 無法讀取使用者設定: %1"},
    {"--preset: no criteria set \"%1\" is saved; %2", "--preset: 沒有名為「%1」的條件組合; %2"},
    {"saved sets: %1", "已儲存的組合: %1"},
    {"group %1 may not run report %2", "群組 %1 無權執行報表 %2"},
    {"(rzt0301 report --help tells the options)", "(rzt0301 report --help 列出所有選項)"},
    {"%1: not in the head office's store table: %2; codes are compared exactly as the table holds "
     "them",
     "%1: 總部的分店資料表中沒有: %2; 代號須與資料表中的寫法完全相同"},
    {"none is saved yet (the desktop program saves them with 儲存)",
     "尚未儲存任何組合 (請在視窗中以「儲存」建立)"},
};

// The Chinese texts of the messages of the context "rzt0301".
class BatchMessages : public QTranslator
{
public:
    // Keys are the English texts as raw bytes, matching the sourceText pointer Qt hands to
    // translate(); if two entries shared an English text, QHash::insert would keep the later one.
    BatchMessages()
    {
        for (const auto &message : kMessages)
            m_chinese.insert(QByteArray(message.english), QString::fromUtf8(message.chinese));
    }
    // A QTranslator with no .qm file loaded reports itself empty; this one holds its texts in the
    // hash, so it says it is not.
    bool isEmpty() const override { return false; }
    // The disambiguation and plural count are ignored, so a text has one Chinese form whatever the
    // count.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // An empty answer means "not translated here": Qt then asks the other installed
        // translators or keeps the English source text.
        if (qstrcmp(context, "rzt0301") != 0)
            return {};
        // An unknown text gives a null QString, so it falls back to English the same way.
        return m_chinese.value(QByteArray(sourceText));
    }

private:
    QHash<QByteArray, QString> m_chinese;
};

} // namespace

// When Chinese is not wanted nothing is installed and m_messages stays null, which the destructor
// relies on.
BatchTranslation::BatchTranslation()
{
    if (!chineseWanted())
        return;
    m_messages = std::make_unique<BatchMessages>();
    QCoreApplication::installTranslator(m_messages.get());
    // m_qtLoaded is true only when the file loads and installs; a missing qtbase_zh_TW.qm leaves
    // the parser's errors in English while the batch messages are still Chinese.
    m_qtLoaded = m_qt.load(QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                               .filePath(QStringLiteral("qtbase_zh_TW.qm")))
        && QCoreApplication::installTranslator(&m_qt);
}

BatchTranslation::~BatchTranslation()
{
    if (m_qtLoaded)
        QCoreApplication::removeTranslator(&m_qt);
    if (m_messages)
        QCoreApplication::removeTranslator(m_messages.get());
}

bool BatchTranslation::chineseWanted()
{
    // The first non-empty variable decides, even against later ones: LC_ALL=C with
    // LANG=zh_TW.UTF-8 gives English; LC_ALL="" with LANG=zh_TW.UTF-8 gives Chinese, since an
    // empty value is skipped. None set gives English.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value.startsWith(QLatin1String("zh"), Qt::CaseInsensitive);
    }
    return false;
}

} // namespace rzt::batch
