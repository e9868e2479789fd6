/*
 * Builds the preview dialog around a ReportPreview: a button bar with paging, view, find, export
 * and print controls above a PageView. Every slot changes the preview's state, such as the page on
 * view, the view mode or the zoom, and then calls refresh. refresh is the one place that pushes
 * that state into the page view, the page label, the go-to field, the zoom box and the search
 * marks. Search hits are kept together with the document and the page count they came from, so a
 * changed document is searched anew and stale marks are never drawn. The save and printer dialogs
 * are called through replaceable functions that default to the standard Qt dialogs.
 */
#include "ui/PreviewWindow.h"

#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/UserInterface.h"
#include "ui/PageView.h"

#include <QApplication>
#include <QComboBox>
#include <QIntValidator>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>

namespace rzt::ui {

namespace {

// The zoom box's percentages, also the steps of Ctrl+plus and Ctrl+minus.
constexpr std::array<int, 10> ZoomSteps {25, 50, 75, 80, 100, 125, 150, 200, 300, 400};

// Cancelling returns an empty text. So does an accepted dialog that yields no file, because
// value(0) of an empty list is empty.
QString askSaveFileName(QWidget *parent, const output::SaveDialogRequest &request)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.nameFilters());
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

// The user sets up printer in place, and the result says whether the dialog was accepted.
bool askPrinter(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

PreviewWindow::PreviewWindow(output::ReportPreview::Kind kind, QWidget *owner)
    : QDialog(nullptr)
    , m_owner(owner)
    , m_preview(kind)
    , m_printer(QPrinter::HighResolution)
    , m_saveFileDialog(askSaveFileName)
    , m_printerDialog(askPrinter)
{
    setWindowTitle(output::ReportPreview::caption());
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { delete this; });

    m_buttonBar = new QWidget(this);
    m_buttonBar->setObjectName(QStringLiteral("picToolbar"));
    // The bar is watched for double clicks between the buttons; see eventFilter.
    m_buttonBar->installEventFilter(this);
    auto *bar = new QHBoxLayout(m_buttonBar);

    QStyle *look = style();
    // A paging button shows the style's icon and falls back to a short text caption when the style
    // has no icon for it.
    auto addPaging = [&](const char *name, QStyle::StandardPixmap icon, const QString &tip,
                         const QString &fallback) {
        QPushButton *button = addButton(name, QString(), tip);
        button->setIcon(look->standardIcon(icon, nullptr, button));
        if (button->icon().isNull())
            button->setText(fallback);
        return button;
    };

    QPushButton *cmdSetupPrinter
        = addButton("cmdSetupPrinter", QStringLiteral("指定印表機"), QString());
    QPushButton *cmdFirst = addPaging("cmdFirst", QStyle::SP_MediaSkipBackward,
                                      QStringLiteral("第一頁"), QStringLiteral("|<"));
    QPushButton *cmdPrevious = addPaging("cmdPrevious", QStyle::SP_ArrowLeft,
                                         QStringLiteral("上一頁"), QStringLiteral("<"));
    QPushButton *cmdNext = addPaging("cmdNext", QStyle::SP_ArrowRight, QStringLiteral("下一頁"),
                                     QStringLiteral(">"));
    QPushButton *cmdLast = addPaging("cmdLast", QStyle::SP_MediaSkipForward,
                                     QStringLiteral("最後一頁"), QStringLiteral(">|"));
    // The go-to field, page label, zoom box and find field sit between the paging buttons and the
    // save buttons.
    addViewControls(m_buttonBar);
    m_cmdSaveXLS = addButton("cmdSaveXLS", QStringLiteral("存檔XLS"), QString());
    m_cmdSaveDoc = addButton("cmdSaveDoc", QStringLiteral("存檔CSV"), QString());
    m_cmdSavePDF = addButton("cmdSavePDF", QStringLiteral("存檔PDF"), QString());
    QPushButton *cmdPrintPage = addButton("cmdPrintPage", QStringLiteral("列印本頁"), QString());
    m_cmdPrint = addButton("cmdPrint", QStringLiteral("&P 列印"), QString());
    QPushButton *cmdExit = addButton("cmdExit", QStringLiteral("離開"), QString());
    bar->addStretch();
    // What the window last did: where a print went, a search without hits.
    m_status = new QLabel(m_buttonBar);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    bar->addWidget(m_status);

    connect(cmdSetupPrinter, &QPushButton::clicked, this, &PreviewWindow::setupPrinter);
    connect(cmdFirst, &QPushButton::clicked, this, &PreviewWindow::firstPage);
    connect(cmdPrevious, &QPushButton::clicked, this, &PreviewWindow::previousPage);
    connect(cmdNext, &QPushButton::clicked, this, &PreviewWindow::nextPage);
    connect(cmdLast, &QPushButton::clicked, this, &PreviewWindow::lastPage);
    connect(m_cmdSaveXLS, &QPushButton::clicked, this, &PreviewWindow::saveXls);
    connect(m_cmdSaveDoc, &QPushButton::clicked, this, &PreviewWindow::saveCsv);
    connect(m_cmdSavePDF, &QPushButton::clicked, this, &PreviewWindow::savePdf);
    connect(cmdPrintPage, &QPushButton::clicked, this, &PreviewWindow::printPage);
    connect(m_cmdPrint, &QPushButton::clicked, this, &PreviewWindow::printAll);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    // A page that fails to draw is logged under this preview label.
    m_pageView = new PageView(m_preview.label("vsp_Paint"), this);
    m_pageView->setObjectName(QStringLiteral("vsp"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_buttonBar);
    layout->addWidget(m_pageView, 1);

    // These start hidden; refresh shows them when the preview allows export.
    m_cmdSaveXLS->hide();
    m_cmdSaveDoc->hide();

    connect(m_pageView, &PageView::zoomStepRequested, this, &PreviewWindow::zoomBy);
    addShortcuts();
}

void PreviewWindow::addViewControls(QWidget *bar)
{
    m_goToPage = new QLineEdit(bar);
    m_goToPage->setObjectName(QStringLiteral("txtGoToPage"));
    m_goToPage->setToolTip(QStringLiteral("到第幾頁 (Enter)"));
    m_goToPage->setPlaceholderText(QStringLiteral("頁"));
    // Only whole page numbers from 1 to 999999 can be typed; goToPage still clamps them to the
    // document.
    m_goToPage->setValidator(new QIntValidator(1, 999999, m_goToPage));
    // Wide enough for six digits, matching the validator's largest number, plus room for the
    // frame.
    m_goToPage->setFixedWidth(m_goToPage->fontMetrics().horizontalAdvance(u'0') * 6 + 12);
    m_goToPage->setAlignment(Qt::AlignRight);
    connect(m_goToPage, &QLineEdit::returnPressed, this, [this] {
        bool ok = false;
        // An empty field fails the conversion, so Enter on it does nothing.
        const int page = m_goToPage->text().toInt(&ok);
        if (ok)
            goToPage(page);
    });
    bar->layout()->addWidget(m_goToPage);

    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    bar->layout()->addWidget(m_pageLabel);

    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("cboZoom"));
    m_zoom->setToolTip(QStringLiteral("縮放 (Ctrl+ +/-, Ctrl+滾輪)"));
    // The box takes focus only from a click, not from Tab.
    m_zoom->setFocusPolicy(Qt::ClickFocus);
    // The entries' data tell the fits from percentages: -1 is page width, -2 is whole page, and
    // positive values are percentages. chooseZoom and refresh both rely on this.
    m_zoom->addItem(QStringLiteral("頁寬"), -1);
    m_zoom->addItem(QStringLiteral("整頁"), -2);
    for (const int percent : ZoomSteps)
        m_zoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    connect(m_zoom, &QComboBox::activated, this, &PreviewWindow::chooseZoom);
    bar->layout()->addWidget(m_zoom);

    m_find = new QLineEdit(bar);
    m_find->setObjectName(QStringLiteral("txtFind"));
    m_find->setPlaceholderText(QStringLiteral("尋找 (Ctrl+F)"));
    m_find->setToolTip(QStringLiteral("尋找報表中的文字: Enter 或 F3 找下一個, Shift+F3 找上一個"));
    m_find->setClearButtonEnabled(true);
    m_find->setMinimumWidth(m_find->fontMetrics().horizontalAdvance(u'尋') * 8);
    connect(m_find, &QLineEdit::returnPressed, this, &PreviewWindow::findNext);
    bar->layout()->addWidget(m_find);
}

void PreviewWindow::addShortcuts()
{
    // Each shortcut belongs to the window and calls the given member function or lambda on this
    // window.
    const auto add = [this](const QKeySequence &keys, auto slot) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    add(QKeySequence::ZoomIn, &PreviewWindow::zoomIn);
    // Ctrl+= also zooms in, so a plus that needs Shift is not required.
    add(QKeySequence(Qt::CTRL | Qt::Key_Equal), &PreviewWindow::zoomIn);
    add(QKeySequence::ZoomOut, &PreviewWindow::zoomOut);
    add(QKeySequence(Qt::Key_PageDown), &PreviewWindow::nextPage);
    add(QKeySequence(Qt::Key_PageUp), &PreviewWindow::previousPage);
    add(QKeySequence(Qt::Key_Home), &PreviewWindow::firstPage);
    add(QKeySequence(Qt::Key_End), &PreviewWindow::lastPage);
    add(QKeySequence(Qt::Key_F3), &PreviewWindow::findNext);
    add(QKeySequence(Qt::SHIFT | Qt::Key_F3), &PreviewWindow::findPrevious);
    add(QKeySequence::Find, [this] {
        m_find->setFocus(Qt::ShortcutFocusReason);
        m_find->selectAll();
    });
}

PreviewWindow::~PreviewWindow() = default;

QPushButton *PreviewWindow::addButton(const char *objectName, const QString &caption,
                                      const QString &tip)
{
    auto *button = new QPushButton(caption, m_buttonBar);
    button->setObjectName(QLatin1String(objectName));
    button->setToolTip(tip);
    // Enter and Esc belong to the window, not to a default button.
    button->setAutoDefault(false);
    m_buttonBar->layout()->addWidget(button);
    return button;
}

output::ExportWindow PreviewWindow::exportWindow() const
{
    // The Report kind exports as the Print window; any other kind exports as VSPBlank.
    return m_preview.kind() == output::ReportPreview::Kind::Report ? output::ExportWindow::Print
                                                                   : output::ExportWindow::VSPBlank;
}

void PreviewWindow::setSaveFileDialog(SaveFileDialog dialog)
{
    // An empty std::function would throw when called, so it is replaced by the standard dialog.
    m_saveFileDialog = dialog ? std::move(dialog) : SaveFileDialog(askSaveFileName);
}

void PreviewWindow::setPrinterDialog(PrinterDialog dialog)
{
    m_printerDialog = dialog ? std::move(dialog) : PrinterDialog(askPrinter);
}

void PreviewWindow::refresh()
{
    const bool exportable = m_preview.exportButtonsVisible();
    m_cmdSaveXLS->setVisible(exportable);
    m_cmdSaveDoc->setVisible(exportable);
    const output::PreviewDocument &document = m_preview.document();
    // A document without pages cannot be saved as PDF.
    m_cmdSavePDF->setEnabled(document.PagesTotal() > 0);
    // View mode 0 always means page width. Any other mode shows the whole page when fitWholePage
    // is set, and ZoomPercent otherwise.
    const PageView::Fit fit = m_preview.ViewMode == 0 ? PageView::Fit::Width
        : m_preview.fitWholePage                      ? PageView::Fit::Page
                                                      : PageView::Fit::None;
    // showPage clamps the page and clears the marks; markHits at the end puts back those of the
    // current search.
    m_pageView->showPage(document, m_preview.PageOnView, m_preview.ZoomPercent, fit,
                         m_preview.pageShadowShown);

    const int pages = document.PagesTotal();
    // Shows the page view's clamped page, not PageOnView as stored, so a page beyond the end reads
    // as the last.
    m_pageLabel->setText(QStringLiteral("%1 / %2").arg(m_pageView->page()).arg(pages));
    m_goToPage->clear();
    // The go-to field is only useful with more than one page.
    m_goToPage->setEnabled(pages > 1);
    int entry = m_zoom->findData(fit == PageView::Fit::Width ? -1
                                     : fit == PageView::Fit::Page
                                     ? -2
                                     : static_cast<int>(std::lround(m_preview.ZoomPercent)));
    // A zoom that is not one of the steps, say 110, gets its own "110%" entry. findData finds that
    // entry on later refreshes, so it is added only once.
    if (entry < 0) {
        m_zoom->addItem(QStringLiteral("%1%").arg(std::lround(m_preview.ZoomPercent)),
                        static_cast<int>(std::lround(m_preview.ZoomPercent)));
        entry = m_zoom->count() - 1;
    }
    m_zoom->setCurrentIndex(entry);
    // This must come after showPage, which has just cleared the marks.
    markHits();
}

void PreviewWindow::startOver()
{
    m_searched.clear();
    // With no searched document, the next find searches anew and markHits draws nothing.
    m_searchedDocument = nullptr;
    m_searchedPages = -1;
    m_hits.clear();
    m_hit = -1;
    m_find->clear();
    showStatus({});
}

void PreviewWindow::zoomIn()
{
    zoomBy(1);
}

void PreviewWindow::zoomOut()
{
    zoomBy(-1);
}

void PreviewWindow::zoomBy(int steps)
{
    // From the zoom on screen, also when the page is fitted to the window.
    const double shown = m_pageView->zoomShown() > 0 ? m_pageView->zoomShown() : m_preview.ZoomPercent;
    // Past either end the zoom stays at the end: in from 400 gives 400, and out from 25 gives 25.
    int next = steps > 0 ? ZoomSteps.back() : ZoomSteps.front();
    if (steps > 0) {
        for (const int percent : ZoomSteps) {
            // The half-percent margin treats a shown 100.3 as 100: in goes to 125 and out goes to
            // 80. From 105.9, in gives 125 and out gives 100.
            if (percent > shown + 0.5) {
                next = percent;
                break;
            }
        }
    } else {
        for (auto it = ZoomSteps.rbegin(); it != ZoomSteps.rend(); ++it) {
            if (*it < shown - 0.5) {
                next = *it;
                break;
            }
        }
    }
    // A step always leaves fitting for a fixed zoom.
    m_preview.ViewMode = 3;
    m_preview.fitWholePage = false;
    m_preview.ZoomPercent = next;
    refresh();
}

void PreviewWindow::chooseZoom(int index)
{
    const int value = m_zoom->itemData(index).toInt();
    if (value == -1) {
        m_preview.ViewMode = 0;
    } else {
        m_preview.ViewMode = 3;
        // Any entry other than page width sets fitWholePage, true only for the whole-page entry.
        m_preview.fitWholePage = value == -2;
        if (value > 0)
            m_preview.ZoomPercent = value;
    }
    refresh();
}

void PreviewWindow::goToPage(int page)
{
    const int pages = m_preview.document().PagesTotal();
    // With no pages there is nothing to go to, and the view is not refreshed.
    if (pages == 0)
        return;
    m_preview.PageOnView = std::clamp(page, 1, pages);
    refresh();
}

void PreviewWindow::findNext()
{
    find(1);
}

void PreviewWindow::findPrevious()
{
    find(-1);
}

void PreviewWindow::find(int direction)
{
    const QString needle = m_find->text().trimmed();
    // An empty field only moves the focus there, so the user can type the text.
    if (needle.isEmpty()) {
        m_find->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    const output::PreviewDocument &document = m_preview.document();
    // A new text, or a new document in the window: search it anew.
    if (needle.compare(m_searched, Qt::CaseInsensitive) != 0 || m_searchedDocument != &document
        || m_searchedPages != document.PagesTotal()) {
        m_searched = needle;
        m_searchedDocument = &document;
        m_searchedPages = document.PagesTotal();
        m_hits = output::searchText(document, needle);
        m_hit = -1;
    }
    if (m_hits.empty()) {
        showStatus(QStringLiteral("找不到「%1」").arg(needle));
        QApplication::beep();
        // Refreshing still clears any marks left from an earlier search, because markHits finds no
        // hits.
        refresh();
        return;
    }
    const int count = static_cast<int>(m_hits.size());
    const int onView = m_preview.PageOnView - 1;
    // A hit that is not on the page on view (the user has paged away) restarts from that page
    // instead of stepping from the old hit.
    if (m_hit < 0 || m_hits[static_cast<size_t>(m_hit)].page != onView) {
        // The first from the page on view on (or, backwards, before its end).
        m_hit = direction > 0 ? 0 : count - 1;
        // Forward, this takes the first hit on or after the page on view, and the first hit of all
        // when every hit lies before it. Backward, it takes the last hit on or before that page,
        // and the last hit of all otherwise.
        for (int i = 0; i < count; ++i) {
            const int at = direction > 0 ? i : count - 1 - i;
            const int page = m_hits[static_cast<size_t>(at)].page;
            if (direction > 0 ? page >= onView : page <= onView) {
                m_hit = at;
                break;
            }
        }
    } else {
        // Steps wrap around: with 5 hits, going back from hit 0 gives (0 - 1 + 5) % 5 = 4.
        m_hit = (m_hit + direction + count) % count;
    }
    showStatus(QStringLiteral("找到 %1/%2").arg(m_hit + 1).arg(count));
    // Hit pages count from 0, PageOnView from 1.
    m_preview.PageOnView = m_hits[static_cast<size_t>(m_hit)].page + 1;
    refresh();
}

void PreviewWindow::markHits()
{
    // Marks only while they belong to the document shown.
    const output::PreviewDocument &document = m_preview.document();
    // An emptied find field also hides the marks, even though the hits are kept.
    if (m_hits.empty() || m_searchedDocument != &document
        || m_searchedPages != document.PagesTotal() || m_find->text().trimmed().isEmpty())
        return;
    std::vector<QRect> boxes;
    int current = -1;
    for (size_t i = 0; i < m_hits.size(); ++i) {
        if (m_hits[i].page + 1 != m_pageView->page())
            continue;
        if (static_cast<int>(i) == m_hit)
            current = static_cast<int>(boxes.size());
        boxes.push_back(m_hits[i].rect);
    }
    // Without boxes nothing is called, because showPage has already cleared the marks.
    if (!boxes.empty())
        m_pageView->setMarks(std::move(boxes), current);
}

void PreviewWindow::keepAboveOwner()
{
    if (!m_owner)
        return;
    QWindow *ownerWindow = m_owner->window()->windowHandle();
    // Both native windows must exist; before the first show this window may have no handle yet.
    if (QWindow *own = windowHandle(); own && ownerWindow)
        own->setTransientParent(ownerWindow);
}

void PreviewWindow::showEvent(QShowEvent *event)
{
    // Before the dialog places itself: it is centred over its owner.
    keepAboveOwner();
    refresh();
    QDialog::showEvent(event);
}

bool PreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the button bar, between the buttons, switches the
    // view between the page at the zoom and the page as wide as the window.
    if (watched == m_buttonBar && event->type() == QEvent::MouseButtonDblClick) {
        // The event is consumed, so the double click goes no further.
        skip([&] { m_preview.toggleViewMode(); });
        refresh();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- Buttons ------------------------------------------------------------------

void PreviewWindow::setupPrinter()
{
    // The preview asks through askPrinterAgain, so a replaced printer dialog is used.
    m_preview.choosePrinterAndPrint(m_printer, askPrinterAgain());
    notePrinted();
}

output::ReportPreview::PrinterDialog PreviewWindow::askPrinterAgain()
{
    // Calls whatever m_printerDialog holds at the moment the preview asks, with this window as
    // parent.
    return [this](QPrinter &printer) { return m_printerDialog(this, printer); };
}

void PreviewWindow::notePrinted()
{
    const QString &notice = m_preview.printNotice();
    // An empty notice means there is nothing to report.
    if (notice.isEmpty())
        return;
    showStatus(notice);
    // The notice is also shown on the program's status line.
    userInterface().statusMessage(notice, 0);
}

QString PreviewWindow::statusText() const
{
    return m_status->text();
}

void PreviewWindow::showStatus(const QString &text)
{
    m_status->setText(text);
}

void PreviewWindow::firstPage()
{
    m_preview.firstPage();
    refresh();
}

void PreviewWindow::previousPage()
{
    m_preview.previousPage();
    refresh();
}

void PreviewWindow::nextPage()
{
    m_preview.nextPage();
    refresh();
}

void PreviewWindow::lastPage()
{
    m_preview.lastPage();
    refresh();
}

QString PreviewWindow::chosenExportPath(const output::SaveDialogRequest &request)
{
    const QString chosen = m_saveFileDialog(this, request);
    // Anything isExportPath refuses yields an empty text, which the save slots take to mean
    // nothing is written.
    if (!output::isExportPath(chosen))
        return QString();
    // The next save dialog opens where the user went.
    output::rememberExportFolder(chosen);
    return chosen;
}

void PreviewWindow::saveXls()
{
    const QString path = chosenExportPath(output::workbookSaveDialog(
        m_preview.fvHeader, globals().program.executableName, m_preview.fvPeriod));
    if (!path.isEmpty())
        output::saveXlsClicked(exportWindow(), m_preview.ExportGrid(), path, nullptr,
                               m_preview.charts());
}

void PreviewWindow::saveCsv()
{
    const QString path = chosenExportPath(output::csvSaveDialog(
        m_preview.fvHeader, globals().program.executableName, m_preview.fvPeriod));
    if (!path.isEmpty())
        output::saveCsvClicked(exportWindow(), m_preview.ExportGrid(), path);
}

void PreviewWindow::savePdf()
{
    // Checked here as well as through the disabled button, since the slot can be called without a
    // click.
    if (m_preview.document().PagesTotal() == 0)
        return;
    const QString path = chosenExportPath(output::pdfSaveDialog(
        m_preview.fvHeader, globals().program.executableName, m_preview.fvPeriod));
    if (path.isEmpty())
        return;
    // A failing save is reported under the cmdSavePDF_Click label.
    trap(m_preview.label("cmdSavePDF_Click"), ShowErrMsg, [&] { m_preview.savePdf(path); });
}

void PreviewWindow::printPage()
{
    m_preview.printPageOnView(m_printer, askPrinterAgain());
    notePrinted();
}

void PreviewWindow::printAll()
{
    // The preview shows the busy pointer itself while it prints.
    m_cmdPrint->setEnabled(false);
    // The button stays disabled for the whole call, so it cannot be pressed again while the print
    // runs.
    m_preview.printAll(m_printer, askPrinterAgain());
    m_cmdPrint->setEnabled(true);
    notePrinted();
}

} // namespace rzt::ui
