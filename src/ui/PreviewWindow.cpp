#include "ui/PreviewWindow.h"

#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "ui/PageView.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace rzt::ui {

namespace {

QString askSaveFileName(QWidget *parent, const output::SaveDialogRequest &request)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.nameFilters());
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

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
    m_buttonBar->installEventFilter(this);
    auto *bar = new QHBoxLayout(m_buttonBar);

    QStyle *look = style();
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
    m_cmdSaveXLS = addButton("cmdSaveXLS", QStringLiteral("存檔XLS"), QString());
    m_cmdSaveDoc = addButton("cmdSaveDoc", QStringLiteral("存檔CSV"), QString());
    m_cmdSavePDF = addButton("cmdSavePDF", QStringLiteral("存檔PDF"), QString());
    QPushButton *cmdPrintPage = addButton("cmdPrintPage", QStringLiteral("列印本頁"), QString());
    m_cmdPrint = addButton("cmdPrint", QStringLiteral("&P 列印"), QString());
    QPushButton *cmdExit = addButton("cmdExit", QStringLiteral("離開"), QString());
    bar->addStretch();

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

    m_pageView = new PageView(m_preview.label("vsp_Paint"), this);
    m_pageView->setObjectName(QStringLiteral("vsp"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_buttonBar);
    layout->addWidget(m_pageView, 1);

    m_cmdSaveXLS->hide();
    m_cmdSaveDoc->hide();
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
    return m_preview.kind() == output::ReportPreview::Kind::Report ? output::ExportWindow::Print
                                                                   : output::ExportWindow::VSPBlank;
}

void PreviewWindow::setSaveFileDialog(SaveFileDialog dialog)
{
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
    m_cmdSavePDF->setEnabled(document.PagesTotal() > 0);
    m_pageView->showPage(document, m_preview.PageOnView, m_preview.ZoomPercent,
                         m_preview.ViewMode == 0, m_preview.pageShadowShown);
}

void PreviewWindow::keepAboveOwner()
{
    if (!m_owner)
        return;
    QWindow *ownerWindow = m_owner->window()->windowHandle();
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
        skip([&] { m_preview.toggleViewMode(); });
        refresh();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- Buttons ------------------------------------------------------------------

void PreviewWindow::setupPrinter()
{
    m_preview.choosePrinterAndPrint(
        m_printer, [this](QPrinter &printer) { return m_printerDialog(this, printer); });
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
    return output::isExportPath(chosen) ? chosen : QString();
}

void PreviewWindow::saveXls()
{
    const QString path = chosenExportPath(
        output::workbookSaveDialog(m_preview.fvHeader, globals().program.executableName));
    if (!path.isEmpty())
        output::saveXlsClicked(exportWindow(), m_preview.ExportGrid(), path, nullptr,
                               m_preview.charts());
}

void PreviewWindow::saveCsv()
{
    const QString path = chosenExportPath(
        output::csvSaveDialog(m_preview.fvHeader, globals().program.executableName));
    if (!path.isEmpty())
        output::saveCsvClicked(exportWindow(), m_preview.ExportGrid(), path);
}

void PreviewWindow::savePdf()
{
    if (m_preview.document().PagesTotal() == 0)
        return;
    const QString path = chosenExportPath(
        output::pdfSaveDialog(m_preview.fvHeader, globals().program.executableName));
    if (path.isEmpty())
        return;
    trap(m_preview.label("cmdSavePDF_Click"), ShowErrMsg, [&] { m_preview.savePdf(path); });
}

void PreviewWindow::printPage()
{
    m_preview.printPageOnView(m_printer);
}

void PreviewWindow::printAll()
{
    // The preview shows the busy pointer itself while it prints.
    m_cmdPrint->setEnabled(false);
    m_preview.printAll(m_printer);
    m_cmdPrint->setEnabled(true);
}

} // namespace rzt::ui
