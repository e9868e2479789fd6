#pragma once

#include "output/ExportFiles.h"
#include "output/ReportPreview.h"

#include <QDialog>
#include <QPointer>
#include <QPrinter>

#include "output/TextSearch.h"

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace rzt::ui {

class PageView;

// What the two preview windows share: a ReportPreview (the document, the
// export grid and the members the reports call), the page view and the
// button bar with its ten buttons plus "存檔PDF". "離開", Esc and the close
// box hide the window; the document and the export grid stay until the next
// report resets them.
//
// A preview belongs to an owner, the main window, without being its child
// widget: the main window is disabled while a report runs, and a child
// window would be disabled with it. The preview is a window of its own,
// kept above its owner's window (transient for it) and deleted with the
// owner as a child would be.
//
// The buttons' actions are public slots, so that they can be driven without
// clicks; the save-file dialog and the printer dialog are replaceable for
// the same reason.
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    // Asks for the file a save button writes: answers the chosen name, or
    // an empty text when the user cancelled.
    using SaveFileDialog
        = std::function<QString(QWidget *parent, const output::SaveDialogRequest &request)>;
    // Lets the user choose and set up printer; answers true when confirmed.
    using PrinterDialog = std::function<bool(QWidget *parent, QPrinter &printer)>;

    ~PreviewWindow() override;

    output::ReportPreview &preview() { return m_preview; }
    const output::ReportPreview &preview() const { return m_preview; }

    // The printer "列印本頁" and "&P 列印" print on; "指定印表機" sets it up.
    QPrinter &printer() { return m_printer; }

    // An empty function restores the standard dialog.
    void setSaveFileDialog(SaveFileDialog dialog);
    void setPrinterDialog(PrinterDialog dialog);

    // Shows what the preview holds: the page on view at the zoom and view
    // mode, the export buttons as the last reset left them. Showing the
    // window does this too.
    void refresh();
    // A new document in the window (the report window serves every run):
    // the search, its marks and the window's status of the run before are
    // gone.
    void startOver();

    PageView *pageView() const { return m_pageView; }
    // The window's own status: where the last print went, a search that
    // found nothing.
    QString statusText() const;
    QWidget *owner() const { return m_owner; }

public Q_SLOTS:
    void setupPrinter(); // "指定印表機"
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void saveXls(); // "存檔XLS"
    void saveCsv(); // "存檔CSV"
    void savePdf(); // "存檔PDF"
    void printPage(); // "列印本頁"
    void printAll(); // "&P 列印"

    // Zoom: the next step of the percentages in or out (Ctrl+plus/minus,
    // Ctrl and the mouse wheel), or an entry of the zoom box.
    void zoomIn();
    void zoomOut();
    // The page typed in the go-to field, kept within the document.
    void goToPage(int page);
    // The next (previous) place where the find field's text occurs, from
    // the page on view on: its page is shown and the place marked. Enter
    // in the field and F3 (Shift+F3) go on; "找不到" when there is none.
    void findNext();
    void findPrevious();

protected:
    // owner may be null: a window on its own, deleted by whoever made it.
    PreviewWindow(output::ReportPreview::Kind kind, QWidget *owner);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *addButton(const char *objectName, const QString &caption, const QString &tip);
    output::ExportWindow exportWindow() const;
    // The name the save dialog gives for request, when it is a full path;
    // else an empty text (nothing is to be written).
    QString chosenExportPath(const output::SaveDialogRequest &request);
    void keepAboveOwner();
    output::ReportPreview::PrinterDialog askPrinterAgain();
    // Says where the last print went, in the window and on the status line.
    void notePrinted();
    void showStatus(const QString &text);
    void addViewControls(QWidget *bar);
    void addShortcuts();
    void zoomBy(int steps);
    void chooseZoom(int index);
    void find(int direction);
    void markHits();

    QPointer<QWidget> m_owner;
    output::ReportPreview m_preview;
    QPrinter m_printer;
    SaveFileDialog m_saveFileDialog;
    PrinterDialog m_printerDialog;

    QWidget *m_buttonBar = nullptr;
    PageView *m_pageView = nullptr;
    QPushButton *m_cmdSaveXLS = nullptr;
    QPushButton *m_cmdSaveDoc = nullptr;
    QPushButton *m_cmdSavePDF = nullptr;
    QPushButton *m_cmdPrint = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_pageLabel = nullptr; // "x / N"
    QLineEdit *m_goToPage = nullptr;
    QComboBox *m_zoom = nullptr;
    QLineEdit *m_find = nullptr;

    // The hits of the text last searched for, and the one shown (-1 none).
    QString m_searched;
    const output::PreviewDocument *m_searchedDocument = nullptr;
    int m_searchedPages = -1;
    std::vector<output::TextHit> m_hits;
    int m_hit = -1;
};

} // namespace rzt::ui
