/*
 * Drives the report preview windows, frmPrint and frmVSPBlank, and the presenter that owns them,
 * through their buttons, keys and dialogs, and checks paging, printing, export to CSV, XLSX and
 * PDF, zoom, search and how each window is shown. writeReport fills a ReportPreview the way a
 * report does; each test then shows a window and presses its controls. The printer and save
 * dialogs are replaced through setPrinterDialog and setSaveFileDialog by lambdas, so no real
 * dialog opens and printed output lands in PDF files. initTestCase points the global settings at
 * one temporary directory, and init and cleanup give every test run a fresh ScopedRecordingUi
 * whose boxes, status messages, beeps and dialogs the tests inspect. PDF files are read back with
 * the pdfinfo and pdftotext tools.
 */
#include "TestSupport.h"

#include "output/DocumentPage.h"
#include "output/ReportPreview.h"
#include "shell/GlobalSettings.h"
#include "ui/PageView.h"
#include "ui/WidgetPreviewPresenter.h"
#include "ui/frmPrint.h"
#include "ui/frmVSPBlank.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

using namespace rzt;
using rzt::output::ReportPreview;
using rzt::output::SaveDialogRequest;
using rzt::ui::frmPrint;
using rzt::ui::frmVSPBlank;
using rzt::ui::PreviewWindow;

namespace {

// The report title set as fvHeader; the proposed file names, the print job name and the PDF's
// title are all compared against it.
const QString Title = QStringLiteral("區間營收彙總表");

// What a report does: reset, title, export lines, then pages each headed by
// its number ("第2頁").
void writeReport(ReportPreview &preview, int pages, std::optional<int> exportColumns = 2)
{
    // The export column count reaches ResetPage as given; exportButtonsFollowResetPage passes an
    // empty optional to check that the XLS and CSV buttons hide, while every other test keeps the
    // default of 2.
    preview.ResetPage(exportColumns);
    preview.fvHeader = Title;
    preview.fvProgID = QStringLiteral("rzt0301(F)");
    // With '|' between cells and ';' at the end of a row, the two lines below become a two-row,
    // two-column export grid; csvButton expects them back as "店別,結帳金額" and "001,\"1,200\"".
    preview.document().TableSeparators = QStringLiteral("|;");
    preview.AddFGLine(QStringLiteral("店別|結帳金額;"));
    preview.AddFGLine(QStringLiteral("001|1,200;"));
    // With no pages the document is never begun, so it has no pages at all: setupPrinter expects
    // no dialog and pdfButton a disabled save button for this case.
    if (pages == 0)
        return;
    output::PreviewDocument &document = preview.document();
    document.BeginDocument();
    // Page 1 is opened by BeginDocument, so only the later pages need StartNewPage; each page
    // holds the one paragraph "第N頁", the text the print and search tests look for.
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            document.StartNewPage();
        document.WriteParagraph(QStringLiteral("第%1頁").arg(page));
    }
    document.FinishDocument();
}

// qFatal ends the whole test program instead of failing one test, so a renamed or missing button
// stops the run at once.
QPushButton *findButton(const QWidget &window, const char *name)
{
    auto *found = window.findChild<QPushButton *>(QLatin1String(name));
    if (!found)
        qFatal("no button %s", name);
    return found;
}

// Waits up to 30 seconds; a tool that cannot start, times out or exits with a non-zero code gives
// an empty string, which the callers below turn into no match. Only standard output is read.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the page count from pdfinfo's "Pages:" line, for example "Pages:          3" gives 3; when
// the tool fails or the line is absent the answer is -1, so a comparison with an expected count
// fails instead of passing.
int pdfPages(const QString &path)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(runTool(QStringLiteral("pdfinfo"), {path}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// "-" as the output file makes pdftotext write the text to standard output, which runTool returns.
QString pdfText(const QString &path)
{
    return runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
}

// Answers the save dialog with a fixed name and remembers what it was asked.
struct SaveDialogDouble
{
    // The path the fake dialog hands back; an empty answer stands for a cancelled dialog, as in
    // csvButton's "cancelled" row and at the end of pdfButton.
    QString answer;
    int calls = 0;
    // The request of the most recent call, overwritten on each one, so a test reads the proposed
    // name, filters and suffix of the last dialog asked.
    SaveDialogRequest request;

    // The returned function captures this, so every call through it counts and records into this
    // same object, which the test then reads after pressing the button.
    PreviewWindow::SaveFileDialog function()
    {
        return [this](QWidget *, const SaveDialogRequest &asked) {
            ++calls;
            request = asked;
            return answer;
        };
    }
};

} // namespace

// The test runner calls the private slots in order; each slot ending in _data supplies the rows of
// the slot of the same name, which reads them back with QFETCH.
class PreviewWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // initTestCase runs once before all tests, while init and cleanup run around every test run,
    // each data row included.
    void initTestCase();
    void init();
    void cleanup();

    void pagingButtons_data();
    void pagingButtons();
    void setupPrinter_data();
    void setupPrinter();
    void printButtons_data();
    void printButtons();
    void filePrinterIsNeverReusedSilently();
    void withoutPrinterTheBoxPointsToPdf_data();
    void withoutPrinterTheBoxPointsToPdf();
    void closingHides_data();
    void closingHides();
    void printWindowShowsMaximisedAndModal();
    void exportButtonsFollowResetPage_data();
    void exportButtonsFollowResetPage();
    void csvButton_data();
    void csvButton();
    void xlsButtonWritesWorkbook();
    void pdfButton();
    void barDoubleClickSwitchesViewMode();
    void zoomKeys();
    void pagingKeysAndGoToPage();
    void searchShowsThePageOfTheNextHit();
    void theNextReportStartsWithoutTheLastSearch();
    void blankWindowsAreIndependent();
    void usableWhileTheOwnerIsDisabled_data();
    void usableWhileTheOwnerIsDisabled();
    void presenterShowsReportModalAndBlankModeless();

private:
    // All tests share one temporary directory, so names carry the data tag or the button where
    // rows would otherwise write the same file.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // Recreated in init, so the boxes, status messages and beeps a test checks hold only what that
    // test caused.
    std::unique_ptr<test::ScopedRecordingUi> m_ui;
};

void PreviewWindowTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The error log and the settings file go into the temporary directory; the setting
    // ExportEncoding=UTF-8 is why csvButton compares the saved file with UTF-8 bytes.
    globals().gErrFile = path(QStringLiteral("rzt0301.ERR"));
    globals().gIniFile = path(QStringLiteral("IDPARAM.INI"));
    test::writeAll(globals().gIniFile, "[PARAM]\r\nExportEncoding=UTF-8\r\n");
    globals().program.folder = path(QStringLiteral("program"));
    globals().program.executableName = QStringLiteral("rzt0301");
    // The program folder must exist on disk before the windows run; mkpath also succeeds when it
    // already exists.
    QVERIFY(QDir().mkpath(globals().program.folder));
    globals().gCustName = QStringLiteral("好吃烘焙坊");
    globals().gLogoFile.clear();
}

void PreviewWindowTest::init()
{
    // A fresh recorder for each test run, dropped again in cleanup.
    m_ui = std::make_unique<test::ScopedRecordingUi>();
}

void PreviewWindowTest::cleanup()
{
    m_ui.reset();
}

void PreviewWindowTest::pagingButtons_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("onView");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("expected");

    // The first three rows check that paging stops at the ends: previous on page 1 stays on 1,
    // next on page 3 of 3 stays on 3, and next on a one-page document stays on 1.
    QTest::newRow("previous on the first page") << 3 << 1 << QStringLiteral("cmdPrevious") << 1;
    QTest::newRow("next on the last page") << 3 << 3 << QStringLiteral("cmdNext") << 3;
    QTest::newRow("next on a one-page document") << 1 << 1 << QStringLiteral("cmdNext") << 1;
    QTest::newRow("next") << 3 << 1 << QStringLiteral("cmdNext") << 2;
    QTest::newRow("previous") << 3 << 3 << QStringLiteral("cmdPrevious") << 2;
    QTest::newRow("first") << 3 << 3 << QStringLiteral("cmdFirst") << 1;
    QTest::newRow("last") << 3 << 1 << QStringLiteral("cmdLast") << 3;
}

void PreviewWindowTest::pagingButtons()
{
    QFETCH(int, pages);
    QFETCH(int, onView);
    QFETCH(QString, button);
    QFETCH(int, expected);

    // PageOnView is set before the window is shown, and the view must open on that page, as the
    // check right after showModeless requires.
    frmVSPBlank window;
    writeReport(window.preview(), pages);
    window.preview().PageOnView = onView;
    window.showModeless();
    QCOMPARE(window.pageView()->page(), onView);

    findButton(window, button.toLatin1().constData())->click();

    // The model's PageOnView and the page view must agree after the click, a page image must be
    // drawn, and no message box may come up.
    QCOMPARE(window.preview().PageOnView, expected);
    QCOMPARE(window.pageView()->page(), expected);
    QVERIFY(!window.pageView()->pageImage().isNull());
    QVERIFY(m_ui->boxes.empty());
}

void PreviewWindowTest::setupPrinter_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<int>("printed");

    // Columns: pages in the document, whether the dialog is confirmed, how often the dialog should
    // be asked, and how many pages the PDF should hold.
    QTest::newRow("empty document: no dialog, nothing printed") << 0 << true << 0 << 0;
    QTest::newRow("dialog cancelled") << 2 << false << 1 << 0;
    QTest::newRow("dialog confirmed prints everything") << 2 << true << 1 << 2;
}

void PreviewWindowTest::setupPrinter()
{
    QFETCH(int, pages);
    QFETCH(bool, confirmed);
    QFETCH(int, dialogs);
    QFETCH(int, printed);

    frmPrint window;
    writeReport(window.preview(), pages);
    // The data tag in the name keeps each row's PDF apart, so a file left by one row cannot
    // satisfy the existence check of another.
    const QString output
        = path(QStringLiteral("printer-%1.pdf").arg(QString::fromUtf8(QTest::currentDataTag())));
    int asked = 0;
    QWidget *dialogParent = nullptr;
    // Stands in for the printer dialog: it counts the asks, keeps the parent it was given and
    // turns the printer into a PDF printer writing to output, so whatever prints can be read back.
    window.setPrinterDialog([&](QWidget *parent, QPrinter &printer) {
        ++asked;
        dialogParent = parent;
        // The dialog's choice: a PDF printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        return confirmed;
    });

    findButton(window, "cmdSetupPrinter")->click();

    QCOMPARE(asked, dialogs);
    // The dialog must be parented to the print window itself.
    if (asked > 0)
        QCOMPARE(dialogParent, &window);
    // A file exists only when pages were printed: the empty document never asks and the cancelled
    // dialog prints nothing.
    QCOMPARE(QFile::exists(output), printed > 0);
    if (printed > 0)
        QCOMPARE(pdfPages(output), printed);
    QVERIFY(m_ui->boxes.empty());
}

void PreviewWindowTest::printButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("printed");
    QTest::addColumn<QStringList>("pageTexts");

    // Page 2 is on view: 列印本頁 prints that page alone, 列印 prints all three.
    QTest::newRow("this page") << QStringLiteral("cmdPrintPage") << 1
                               << QStringList {QStringLiteral("第2頁")};
    QTest::newRow("everything") << QStringLiteral("cmdPrint") << 3
                                << QStringList {QStringLiteral("第1頁"), QStringLiteral("第2頁"),
                                                QStringLiteral("第3頁")};
}

void PreviewWindowTest::printButtons()
{
    QFETCH(QString, button);
    QFETCH(int, printed);
    QFETCH(QStringList, pageTexts);

    frmPrint window;
    writeReport(window.preview(), 3);
    window.preview().fvPeriod = QStringLiteral("95/03/01 - 95/03/31");
    window.preview().PageOnView = 2;
    const QString output = path(QStringLiteral("print-%1.pdf").arg(button));
    // A file printer chosen before: the button asks again.
    window.printer().setOutputFormat(QPrinter::PdfFormat);
    // A PDF printer chosen earlier: the button must ask the dialog anyway (asked is 1 below) and
    // print to the dialog's file, never to chosen-before.pdf.
    window.printer().setOutputFileName(path(QStringLiteral("chosen-before.pdf")));
    int asked = 0;
    window.setPrinterDialog([&](QWidget *, QPrinter &printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        return true;
    });
    window.show();

    QPushButton *pressed = findButton(window, button.toLatin1().constData());
    QTest::mouseClick(pressed, Qt::LeftButton);

    QCOMPARE(asked, 1);
    QCOMPARE(pdfPages(output), printed);
    const QString text = pdfText(output);
    for (const QString &pageText : pageTexts)
        QVERIFY2(text.contains(pageText), qPrintable(text));
    // With one page printed, page 1's text must be absent, proving the printed page is the one on
    // view and not the first.
    if (printed == 1)
        QVERIFY(!text.contains(QStringLiteral("第1頁")));
    // The job carries the report's title and period (a PDF's title).
    QCOMPARE(window.printer().docName(), Title + QStringLiteral(" 95/03/01 - 95/03/31"));
    QVERIFY2(runTool(QStringLiteral("pdfinfo"), {output})
                 .contains(QStringLiteral("區間營收彙總表 95/03/01 - 95/03/31")),
             "job name as the PDF's title");
    // Where it went: in the window, and on the status line without a beep.
    const QString notice = QStringLiteral("已列印 %1 頁至檔案 %2").arg(printed).arg(output);
    QCOMPARE(window.statusText(), notice);
    QCOMPARE(m_ui->statusMessages, QStringList {notice});
    QCOMPARE(m_ui->beeps, 0);
    // After printing the pressed button is enabled again and the wait cursor is gone.
    QVERIFY(pressed->isEnabled());
    QVERIFY(window.cursor().shape() != Qt::WaitCursor);
    QVERIFY(m_ui->boxes.empty());
}

void PreviewWindowTest::filePrinterIsNeverReusedSilently()
{
    frmPrint window;
    writeReport(window.preview(), 3);
    window.preview().PageOnView = 3;
    const QString first = path(QStringLiteral("reuse-first.pdf"));
    const QString second = path(QStringLiteral("reuse-second.pdf"));
    // One answer per ask, taken in order: the setup prints to first, the next two asks are
    // cancelled, the last prints to second.
    QStringList answers {first, QString(), QString(), second};
    int asked = 0;
    window.setPrinterDialog([&](QWidget *, QPrinter &printer) {
        ++asked;
        const QString answer = answers.takeFirst();
        if (answer.isEmpty())
            return false; // cancelled
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(answer);
        return true;
    });
    window.show();

    QTest::mouseClick(findButton(window, "cmdSetupPrinter"), Qt::LeftButton);
    QCOMPARE(asked, 1);
    // The setup button prints all three pages; the bytes are kept to prove the cancelled prints
    // below leave the file unchanged.
    QCOMPARE(pdfPages(first), 3);
    const QByteArray before = test::readAll(first);

    // 列印 and 列印本頁 ask again; cancelled, they leave the file alone.
    QTest::mouseClick(findButton(window, "cmdPrint"), Qt::LeftButton);
    QTest::mouseClick(findButton(window, "cmdPrintPage"), Qt::LeftButton);
    QCOMPARE(asked, 3);
    QCOMPARE(test::readAll(first), before);

    // Page 3 is on view, so this print gives a one-page file holding "第3頁", and first still holds
    // what the setup printed.
    QTest::mouseClick(findButton(window, "cmdPrintPage"), Qt::LeftButton);
    QCOMPARE(asked, 4);
    QCOMPARE(pdfPages(second), 1);
    QVERIFY(pdfText(second).contains(QStringLiteral("第3頁")));
    QCOMPARE(test::readAll(first), before);
    QCOMPARE(window.statusText(), QStringLiteral("已列印 1 頁至檔案 ") + second);
    QVERIFY(m_ui->boxes.empty());
}

void PreviewWindowTest::withoutPrinterTheBoxPointsToPdf_data()
{
    QTest::addColumn<bool>("native");
    QTest::addColumn<QString>("button");
    // native true gives a system printer without a name; false gives PDF output without a file
    // name.
    QTest::newRow("no printer, 列印") << true << QStringLiteral("cmdPrint");
    QTest::newRow("no printer, 列印本頁") << true << QStringLiteral("cmdPrintPage");
    QTest::newRow("PDF output without a file") << false << QStringLiteral("cmdPrint");
}

void PreviewWindowTest::withoutPrinterTheBoxPointsToPdf()
{
    QFETCH(bool, native);
    QFETCH(QString, button);

    frmPrint window;
    writeReport(window.preview(), 2);
    int asked = 0;
    // The comma operator counts the ask and answers false; asked must stay 0, since without a
    // usable printer the window may not open the dialog at all.
    window.setPrinterDialog([&](QWidget *, QPrinter &) { return ++asked, false; });
    // What a machine without a printer gives: a system printer without a
    // name, or (without printing support) PDF output without a file.
    QPrinter &printer = window.printer();
    printer.setOutputFormat(native ? QPrinter::NativeFormat : QPrinter::PdfFormat);
    printer.setOutputFileName(QString());
    // The format is read back because the printer need not keep NativeFormat; the printer name is
    // cleared only when it did.
    if (printer.outputFormat() == QPrinter::NativeFormat)
        printer.setPrinterName(QString());
    window.show();

    QTest::mouseClick(findButton(window, button.toLatin1().constData()), Qt::LeftButton);

    QCOMPARE(asked, 0);
    // Exactly one box, which names the missing printer, points to the 「存檔PDF」 button and ends with
    // the handler's name, for example "(cmdPrintPage_Click)" for 列印本頁.
    QCOMPARE(m_ui->boxes.size(), size_t(1));
    const QString text = m_ui->boxes[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("這台電腦沒有設定印表機")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("「存檔PDF」")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("(") + button + QStringLiteral("_Click)")),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("cannot be opened")));
    // Nothing was printed, so the status stays empty, and the print button stays usable.
    QVERIFY(window.statusText().isEmpty());
    QVERIFY(findButton(window, "cmdPrint")->isEnabled());
}

void PreviewWindowTest::closingHides_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << QStringLiteral("esc");
    QTest::newRow("close box") << QStringLiteral("close");
    QTest::newRow("離開") << QStringLiteral("cmdExit");
}

void PreviewWindowTest::closingHides()
{
    QFETCH(QString, how);

    // QPointer lets the check below see whether closing deleted the window; the scope guard
    // deletes it at the end, and deleting a null pointer does nothing.
    QPointer<frmVSPBlank> window = new frmVSPBlank;
    const auto release = qScopeGuard([&] { delete window.data(); });
    writeReport(window->preview(), 2);
    window->showModeless();
    QVERIFY(window->isVisible());

    if (how == QLatin1String("esc"))
        QTest::keyClick(window.data(), Qt::Key_Escape);
    else if (how == QLatin1String("close"))
        window->close();
    else
        findButton(*window, "cmdExit")->click();

    QVERIFY(window);
    QVERIFY(window->isHidden());
    // What the report left stays for another look.
    QCOMPARE(window->preview().document().PagesTotal(), 2);
    QCOMPARE(window->preview().ExportGrid().rowCount(), 2);
    window->showModeless();
    QCOMPARE(window->pageView()->page(), 1);
}

void PreviewWindowTest::printWindowShowsMaximisedAndModal()
{
    frmPrint window;
    writeReport(window.preview(), 2);
    window.preview().PageOnView = 2;

    bool visible = false;
    bool maximised = false;
    QWidget *modal = nullptr;
    int pageShown = 0;
    QString caption;
    // A zero-delay timer runs inside showModal's event loop once the window is up: it records the
    // window's state and then presses Esc.
    QTimer::singleShot(0, &window, [&] {
        visible = window.isVisible();
        maximised = window.windowState().testFlag(Qt::WindowMaximized);
        modal = QApplication::activeModalWidget();
        pageShown = window.pageView()->page();
        caption = window.windowTitle();
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    // Should Esc not end the window, the test ends it rather than hang.
    QTimer::singleShot(10000, &window, [&] { window.done(99); });

    // Esc must end the modal loop with Rejected; the 10-second timer's done(99) would make this
    // comparison fail instead of leaving the test waiting.
    QCOMPARE(window.showModal(), int(QDialog::Rejected));
    QVERIFY(visible);
    QVERIFY(maximised);
    QCOMPARE(modal, &window);
    QCOMPARE(pageShown, 2);
    QCOMPARE(caption, QStringLiteral("報表預覽畫面"));
    QVERIFY(window.isHidden());
    // The print window offers neither a minimise nor a maximise button.
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

void PreviewWindowTest::exportButtonsFollowResetPage_data()
{
    QTest::addColumn<bool>("blank");
    QTest::newRow("frmPrint") << false;
    QTest::newRow("frmVSPBlank") << true;
}

// The same window object serves all three reports below, so the check also shows that a hidden
// export button comes back for the next report that sets a column count.
void PreviewWindowTest::exportButtonsFollowResetPage()
{
    QFETCH(bool, blank);

    std::unique_ptr<PreviewWindow> window;
    if (blank)
        window = std::make_unique<frmVSPBlank>();
    else
        window = std::make_unique<frmPrint>();

    // One report with an export column count, then one without, then with.
    for (const std::optional<int> columns :
         {std::optional<int>(4), std::optional<int>(), std::optional<int>(4)}) {
        writeReport(window->preview(), 1, columns);
        window->show();
        QCOMPARE(findButton(*window, "cmdSaveXLS")->isVisible(), columns.has_value());
        QCOMPARE(findButton(*window, "cmdSaveDoc")->isVisible(), columns.has_value());
        // The PDF button is visible whether or not a column count was given.
        QVERIFY(findButton(*window, "cmdSavePDF")->isVisible());
        window->hide();
    }
}

void PreviewWindowTest::csvButton_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("written");

    // A full path is written; an empty answer is a cancel; a bare name must write nothing either,
    // which the unchanged file list of the current directory proves.
    QTest::newRow("full path") << path(QStringLiteral("out.csv")) << true;
    QTest::newRow("cancelled") << QString() << false;
    QTest::newRow("bare name") << QStringLiteral("cancelled.csv") << false;
}

void PreviewWindowTest::csvButton()
{
    QFETCH(QString, answer);
    QFETCH(bool, written);

    // The current directory is switched to the temporary one only around the click and restored
    // before any check can return early, so a file saved under a bare name would appear in the
    // listing.
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);

    frmPrint window;
    writeReport(window.preview(), 1);
    SaveDialogDouble dialog {answer};
    window.setSaveFileDialog(dialog.function());
    findButton(window, "cmdSaveDoc")->click();
    QDir::setCurrent(current);

    QCOMPARE(dialog.calls, 1);
    // The dialog proposes the title with a .csv suffix, lists the CSV filter first and appends
    // "csv" to a name typed without a suffix.
    QCOMPARE(dialog.request.proposedName, Title + QStringLiteral(".csv"));
    QVERIFY(dialog.request.nameFilters().startsWith(QStringLiteral("csv檔案(*.csv)")));
    QCOMPARE(dialog.request.defaultSuffix, QStringLiteral("csv"));
    QVERIFY(m_ui->boxes.empty());
    QVERIFY(m_ui->dialogs.empty());
    if (written) {
        // Cells are joined by commas and rows end with \r\n; "1,200" is quoted because it holds a
        // comma.
        QCOMPARE(test::readAll(answer),
                 QStringLiteral("店別,結帳金額\r\n001,\"1,200\"\r\n").toUtf8());
        // Removed so the listing below matches the one taken before the click.
        QVERIFY(QFile::remove(answer));
    }
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
}

void PreviewWindowTest::xlsButtonWritesWorkbook()
{
    frmVSPBlank window;
    writeReport(window.preview(), 1);
    // Without a header the proposed name falls back to "rzt0301報表輸出.xlsx", as checked below.
    window.preview().fvHeader.clear();
    SaveDialogDouble dialog {path(QStringLiteral("out.xlsx"))};
    window.setSaveFileDialog(dialog.function());

    findButton(window, "cmdSaveXLS")->click();

    QCOMPARE(dialog.request.proposedName, QStringLiteral("rzt0301報表輸出.xlsx"));
    QVERIFY(dialog.request.nameFilters().startsWith(QStringLiteral("xlsx檔案(*.xlsx)")));
    QCOMPARE(dialog.request.defaultSuffix, QStringLiteral("xlsx"));
    // An xlsx workbook is a zip archive, and a zip file begins with the bytes "PK".
    QVERIFY(test::readAll(dialog.answer).startsWith("PK"));
    QVERIFY(m_ui->boxes.empty());
}

void PreviewWindowTest::pdfButton()
{
    frmPrint window;
    SaveDialogDouble dialog {path(QStringLiteral("report.pdf"))};
    window.setSaveFileDialog(dialog.function());

    // Without pages there is nothing to save.
    writeReport(window.preview(), 0);
    window.show();
    // An empty document disables the button, and calling savePdf directly must not ask the dialog
    // either.
    QVERIFY(!findButton(window, "cmdSavePDF")->isEnabled());
    window.savePdf();
    QCOMPARE(dialog.calls, 0);
    window.hide();

    writeReport(window.preview(), 3);
    window.show();
    QVERIFY(findButton(window, "cmdSavePDF")->isEnabled());
    findButton(window, "cmdSavePDF")->click();

    QCOMPARE(dialog.calls, 1);
    QCOMPARE(dialog.request.proposedName, Title + QStringLiteral(".pdf"));
    QCOMPARE(dialog.request.defaultSuffix, QStringLiteral("pdf"));
    QCOMPARE(pdfPages(dialog.answer), 3);
    const QString text = pdfText(dialog.answer);
    QVERIFY2(text.contains(QStringLiteral("第3頁")), qPrintable(text));
    // The last page carries its page footer "頁次:3/3".
    QVERIFY2(text.contains(QStringLiteral("頁次:3/3")), qPrintable(text));
    QVERIFY(m_ui->boxes.empty());

    // A cancelled dialog leaves the saved file alone.
    const QByteArray saved = test::readAll(dialog.answer);
    // A one-page report and an empty answer: the cancelled save must leave the three-page file
    // byte for byte.
    writeReport(window.preview(), 1);
    const QString chosen = dialog.answer;
    dialog.answer.clear();
    findButton(window, "cmdSavePDF")->click();
    QCOMPARE(test::readAll(chosen), saved);
}

void PreviewWindowTest::barDoubleClickSwitchesViewMode()
{
    frmVSPBlank window;
    writeReport(window.preview(), 1);
    window.resize(900, 700);
    window.showModeless();
    QCOMPARE(window.pageView()->zoomShown(), 80.0);

    QWidget *bar = window.findChild<QWidget *>(QStringLiteral("picToolbar"));
    QVERIFY(bar);
    // A point 3 pixels from the toolbar's right edge, checked to hit no child control, so the
    // double-click lands on the bar itself.
    const QPoint between(bar->width() - 3, bar->height() / 2);
    QVERIFY(!bar->childAt(between));

    QTest::mouseDClick(bar, Qt::LeftButton, {}, between);
    // View mode 0 fits the page to the view's width: with a viewport 800 pixels wide the page must
    // be wider than 640 and at most 800, measured in device-independent pixels by dividing by the
    // image's pixel ratio.
    QCOMPARE(window.preview().ViewMode, 0);
    const int viewWidth = window.pageView()->viewport()->width();
    const int pageWidth = qRound(window.pageView()->pageImage().width()
                                 / window.pageView()->pageImage().devicePixelRatio());
    QVERIFY2(pageWidth > viewWidth * 0.8 && pageWidth <= viewWidth,
             qPrintable(QStringLiteral("%1 in %2").arg(pageWidth).arg(viewWidth)));

    // A second double-click goes back to view mode 3 at the 80% zoom the window opened with.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, between);
    QCOMPARE(window.preview().ViewMode, 3);
    QCOMPARE(window.pageView()->zoomShown(), 80.0);
}

void PreviewWindowTest::blankWindowsAreIndependent()
{
    frmVSPBlank first;
    frmVSPBlank second;
    writeReport(first.preview(), 2);
    writeReport(second.preview(), 3);
    first.showModeless();
    second.showModeless();

    // Each blank window holds its own preview: exiting the first hides only it, and paging the
    // second leaves the first on page 1 with its own two pages.
    findButton(first, "cmdExit")->click();
    findButton(second, "cmdLast")->click();

    QVERIFY(first.isHidden());
    QVERIFY(second.isVisible());
    QCOMPARE(first.preview().PageOnView, 1);
    QCOMPARE(second.preview().PageOnView, 3);
    QCOMPARE(first.preview().document().PagesTotal(), 2);
}

void PreviewWindowTest::usableWhileTheOwnerIsDisabled_data()
{
    QTest::addColumn<bool>("blank");
    QTest::newRow("frmPrint") << false;
    QTest::newRow("frmVSPBlank") << true;
}

// The owner (the main window) is disabled while a report runs; a window it
// owns, created earlier and shown again, is not: it pages and closes, and
// goes when its owner goes. The report preview stays above its owner; an
// invoice list is a window beside it, which the owner can come in front of.
void PreviewWindowTest::usableWhileTheOwnerIsDisabled()
{
    QFETCH(bool, blank);
    QPointer<QWidget> owner = new QWidget;
    const auto release = qScopeGuard([&] { delete owner.data(); });
    owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(owner.data()));
    QPointer<PreviewWindow> window;
    if (blank)
        window = new frmVSPBlank(owner);
    else
        window = new frmPrint(owner);
    QCOMPARE(window->owner(), owner.data());

    // Two runs, so the check also covers a window created earlier and shown again while its owner
    // is disabled.
    for (int run = 1; run <= 2; ++run) {
        writeReport(window->preview(), 2);
        owner->setEnabled(false);
        window->show();
        QVERIFY(window->isEnabled());
        // The report preview is transient for its owner, which keeps it above the owner; the blank
        // window has no transient parent.
        QCOMPARE(window->windowHandle()->transientParent(),
                 blank ? nullptr : owner->windowHandle());
        QTest::mouseClick(findButton(*window, "cmdNext"), Qt::LeftButton);
        QCOMPARE(window->preview().PageOnView, 2);
        QTest::keyClick(window.data(), Qt::Key_Escape);
        QVERIFY(window->isHidden());
        owner->setEnabled(true);
    }

    // The window is a child of its owner, so deleting the owner deletes it and the QPointer turns
    // null.
    delete owner.data();
    QVERIFY(!window);
}

void PreviewWindowTest::presenterShowsReportModalAndBlankModeless()
{
    ui::WidgetPreviewPresenter presenter;

    // One report preview, shown modally until the user closes it.
    ReportPreview &report = presenter.reportPreview();
    // reportPreview hands back the same preview on every call.
    QCOMPARE(&presenter.reportPreview(), &report);
    QCOMPARE(report.kind(), ReportPreview::Kind::Report);
    writeReport(report, 2);
    QWidget *modal = nullptr;
    // Runs inside the modal loop of showReportPreview, notes which window is modal and closes it
    // with Esc so the call returns; the 10-second timer ends it should Esc fail.
    QTimer::singleShot(0, presenter.reportWindow(), [&] {
        modal = QApplication::activeModalWidget();
        QTest::keyClick(presenter.reportWindow(), Qt::Key_Escape);
    });
    QTimer::singleShot(10000, presenter.reportWindow(),
                       [&] { presenter.reportWindow()->done(99); });
    presenter.showReportPreview();
    QCOMPARE(modal, presenter.reportWindow());
    QVERIFY(!presenter.reportWindow()->isVisible());

    // A second preview of its own for each run, shown without waiting.
    ReportPreview &first = presenter.newBlankPreview();
    // Each call gives a new preview, so two runs never share one.
    ReportPreview &second = presenter.newBlankPreview();
    QVERIFY(&first != &second);
    QCOMPARE(second.kind(), ReportPreview::Kind::Blank);
    writeReport(second, 1);
    presenter.showBlankPreview(second);
    frmVSPBlank *shown = nullptr;
    // The window shown for second is found among the visible top-level blank windows; it must hold
    // that preview, not be modal, and leave no modal widget behind.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *blank = qobject_cast<frmVSPBlank *>(widget);
        if (blank && blank->isVisible())
            shown = blank;
    }
    QVERIFY(shown);
    QCOMPARE(&shown->preview(), &second);
    QVERIFY(!shown->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

namespace {

// findButton for any widget type; a missing control likewise ends the whole run.
template<typename Widget>
Widget *findControl(const QWidget &window, const char *name)
{
    auto *found = window.findChild<Widget *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Types text into widget as an input method hands over Chinese text: key
// events that carry the text.
void typeText(QWidget *widget, const QString &text)
{
    // The events carry the text with no key code, which is how text arrives from an input method
    // rather than as single key presses.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// The page label, for example "3 / 5" on page 3 of 5.
QString pageLabel(const PreviewWindow &window)
{
    return findControl<QLabel>(window, "lblPage")->text();
}

} // namespace

void PreviewWindowTest::zoomKeys()
{
    frmVSPBlank window;
    writeReport(window.preview(), 2);
    window.showModeless();
    // The window must be active so the Ctrl shortcuts sent below reach it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *zoom = findControl<QComboBox>(window, "cboZoom");
    QCOMPARE(window.pageView()->zoomShown(), 80.0);
    QCOMPARE(zoom->currentText(), QStringLiteral("80%"));
    const int width80 = window.pageView()->pageImage().width();

    // Ctrl++ steps the zoom from 80% up to 100%, the image grows and the zoom box follows; two
    // Ctrl+- then bring it to 75%.
    QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(window.pageView()->zoomShown(), 100.0);
    QVERIFY(window.pageView()->pageImage().width() > width80);
    QCOMPARE(zoom->currentText(), QStringLiteral("100%"));
    QTest::keyClick(&window, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(window.pageView()->zoomShown(), 75.0);

    // Ctrl and the wheel over the page.
    QWidget *viewport = window.pageView()->viewport();
    const QPoint at = viewport->rect().center();
    // One wheel step of 120 upward with Ctrl held zooms in one step, from 75% back to 80%.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    QCOMPARE(window.pageView()->zoomShown(), 80.0);

    // The zoom box: the whole page fits the view.
    zoom->setFocus();
    const int wholePage = zoom->findText(QStringLiteral("整頁"));
    // Steps up through the zoom box with the Up key until it reaches the 整頁 entry, as a user would
    // with the keys.
    while (zoom->currentIndex() > wholePage)
        QTest::keyClick(zoom, Qt::Key_Up);
    QCOMPARE(zoom->currentText(), QStringLiteral("整頁"));
    const QSize page = window.pageView()->pageImage().deviceIndependentSize().toSize();
    const QSize room = window.pageView()->viewport()->size();
    // On 整頁 the whole page, in device-independent pixels, must fit the viewport in both width and
    // height, and the preview records fitWholePage.
    QVERIFY2(page.height() <= room.height() && page.width() <= room.width(),
             qPrintable(QStringLiteral("%1x%2 in %3x%4")
                            .arg(page.width()).arg(page.height())
                            .arg(room.width()).arg(room.height())));
    QVERIFY(window.preview().fitWholePage);
}

void PreviewWindowTest::pagingKeysAndGoToPage()
{
    frmVSPBlank window;
    writeReport(window.preview(), 5);
    window.showModeless();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(pageLabel(window), QStringLiteral("1 / 5"));

    // Traced from page 1 of 5: PageUp stays on 1, two PageDowns reach 3, End goes to 5, PageDown
    // stays on 5, PageUp gives 4 and Home gives 1.
    const struct
    {
        Qt::Key key;
        int page;
    } steps[] = {{Qt::Key_PageUp, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3},
                 {Qt::Key_End, 5},    {Qt::Key_PageDown, 5}, {Qt::Key_PageUp, 4},
                 {Qt::Key_Home, 1}};
    for (const auto &step : steps) {
        QTest::keyClick(window.pageView(), step.key);
        QCOMPARE(window.preview().PageOnView, step.page);
        QCOMPARE(window.pageView()->page(), step.page);
        QCOMPARE(pageLabel(window), QStringLiteral("%1 / 5").arg(step.page));
    }

    auto *goTo = findControl<QLineEdit>(window, "txtGoToPage");
    // Typing 4 and Enter goes to page 4; a number past the end, as 99, shows the last page, 5.
    for (const auto &[typed, page] : {std::pair {"4", 4}, std::pair {"99", 5}}) {
        goTo->setFocus();
        QTest::keyClicks(goTo, QLatin1String(typed));
        QTest::keyClick(goTo, Qt::Key_Return);
        QCOMPARE(window.pageView()->page(), page);
        QCOMPARE(pageLabel(window), QStringLiteral("%1 / 5").arg(page));
    }
    QVERIFY(window.isVisible());
    QVERIFY(m_ui->boxes.empty());
}

void PreviewWindowTest::searchShowsThePageOfTheNextHit()
{
    frmVSPBlank window;
    writeReport(window.preview(), 4);
    window.showModeless();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *find = findControl<QLineEdit>(window, "txtFind");

    // Ctrl+F must put the focus in the find box.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(find->hasFocus());
    typeText(find, QStringLiteral("第3頁"));
    QTest::keyClick(find, Qt::Key_Return);
    QCOMPARE(window.pageView()->page(), 3);
    QCOMPARE(pageLabel(window), QStringLiteral("3 / 4"));
    // The hit is marked over the text that holds it.
    QCOMPARE(window.pageView()->marks().size(), size_t(1));
    QCOMPARE(window.pageView()->currentMark(), 0);
    // document().page is zero-based, so index 2 is the third page; the mark must lie within the
    // rectangle of the drawing step that wrote "第3頁", allowing 2 pixels on each side.
    const QRect mark = window.pageView()->marks()[0];
    const output::DocumentPage &page = window.preview().document().page(2);
    const auto text = std::find_if(page.ops.begin(), page.ops.end(), [](const output::DrawOp &op) {
        return op.text == QStringLiteral("第3頁");
    });
    QVERIFY(text != page.ops.end());
    QVERIFY(mark.width() > 0);
    QVERIFY(text->rect.adjusted(-2, -2, 2, 2).contains(mark));

    // "第" is once on every page: F3 goes on from the page on view, around
    // the end.
    find->selectAll();
    // The search starts on the page on view, so Enter on page 3 stays there; F3 goes on to 4, then
    // wraps to 1, and Shift+F3 goes back around to 4.
    typeText(find, QStringLiteral("第"));
    QTest::keyClick(find, Qt::Key_Return);
    QCOMPARE(window.pageView()->page(), 3);
    QTest::keyClick(&window, Qt::Key_F3);
    QCOMPARE(window.pageView()->page(), 4);
    QTest::keyClick(&window, Qt::Key_F3);
    QCOMPARE(window.pageView()->page(), 1);
    QTest::keyClick(&window, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(window.pageView()->page(), 4);

    find->selectAll();
    typeText(find, QStringLiteral("營業稅"));
    QTest::keyClick(find, Qt::Key_Return);
    // Without a hit the page stays, no mark is left and the status names the text not found.
    QCOMPARE(window.pageView()->page(), 4);
    QVERIFY(window.pageView()->marks().empty());
    QCOMPARE(window.statusText(), QStringLiteral("找不到「營業稅」"));
}

void PreviewWindowTest::theNextReportStartsWithoutTheLastSearch()
{
    // The report window serves every run: a search made in one report's
    // pages must not mark, nor count, the next report's.
    frmPrint window;
    writeReport(window.preview(), 4);
    QString foundStatus;
    size_t foundMarks = 0;
    // Runs inside the first modal loop: searches for "第3頁" and notes the status and marks before
    // closing the window.
    QTimer::singleShot(0, &window, [&] {
        auto *find = findControl<QLineEdit>(window, "txtFind");
        QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
        typeText(find, QStringLiteral("第3頁"));
        QTest::keyClick(find, Qt::Key_Return);
        foundStatus = window.statusText();
        foundMarks = window.pageView()->marks().size();
        window.reject();
    });
    window.showModal();
    QCOMPARE(foundMarks, size_t(1));
    QVERIFY(!foundStatus.isEmpty());

    // The next report, as many pages, shown on the page the search left.
    writeReport(window.preview(), 4);
    window.preview().PageOnView = 3;
    // Start values the timer must overwrite, so a timer that never ran fails the checks below
    // instead of passing them.
    QString findText = QStringLiteral("unread");
    QString status = QStringLiteral("unread");
    size_t marks = 99;
    QTimer::singleShot(0, &window, [&] {
        findText = findControl<QLineEdit>(window, "txtFind")->text();
        status = window.statusText();
        marks = window.pageView()->marks().size();
        window.reject();
    });
    window.showModal();
    QCOMPARE(findText, QString());
    QCOMPARE(status, QString());
    QCOMPARE(marks, size_t(0));
}

QTEST_MAIN(PreviewWindowTest)
#include "PreviewWindowTest.moc"
