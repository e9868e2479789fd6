// rzt-screenshots SUITE OUT: pictures of the program's windows on a demo
// suite made by rzt-demo, for the user guide. Runs offscreen; each window is
// laid out as the program shows it and rendered into OUT/<name>.png.

#include "charts/ChartDrawing.h"
#include "dates/DateForms.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/HeadOffice.h"
#include "db/Lookups.h"
#include "dialogs/StoreSelection.h"
#include "output/ExportFiles.h"
#include "output/PreviewPresenter.h"
#include "output/ReportPreview.h"
#include "reports/CriteriaMemory.h"
#include "reports/ReportCriteria.h"
#include "reports/Reports.h"
#include "reports/Session.h"
#include "shell/GlobalSettings.h"
#include "shell/Grid.h"
#include "shell/ProgramLocation.h"
#include "shell/QtNotices.h"
#include "shell/SettingsStore.h"
#include "shell/UserInterface.h"
#include "startup/MessageCatalogue.h"
#include "startup/ProgramParameters.h"
#include "ui/fmRZT0301.h"
#include "ui/fmStoreDisp.h"
#include "ui/frmFgDate.h"
#include "ui/frmPrint.h"
#include "ui/frmVSPBlank.h"
#include "ui/CriteriaBinding.h"
#include "ui/StatusLine.h"

#include <QCheckBox>
#include <QComboBox>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

bool save(QWidget &window, const QString &folder, const char *name)
{
    window.show();
    QApplication::processEvents();
    const QString path = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    const bool ok = window.grab().save(path);
    QTextStream(stderr) << (ok ? "wrote " : "could not write ") << path << Qt::endl;
    window.hide();
    return ok;
}

// Shows the report preview by taking its picture: each report run on the
// demo data ends in a picture of its preview window.
class PicturePresenter : public rzt::output::PreviewPresenter
{
public:
    PicturePresenter(rzt::ui::frmPrint &window, QString folder)
        : m_window(window)
        , m_folder(std::move(folder))
    { }

    void setName(const char *name) { m_name = name; }
    // Runs on the window before the next report preview is pictured.
    void setBeforePicture(std::function<void(rzt::ui::frmPrint &)> step)
    {
        m_before = std::move(step);
    }
    bool allSaved() const { return m_saved; }
    // The picture shows the first page that holds a chart, not page 1.
    void setShowsChartPage(bool chartPage) { m_chartPage = chartPage; }

    rzt::output::ReportPreview &reportPreview() override { return m_window.preview(); }
    void showReportPreview() override
    {
        if (m_chartPage)
            showFirstChartPage();
        m_window.startOver();
        m_window.refresh();
        m_window.resize(1100, 820);
        if (m_before) {
            m_window.show();
            QApplication::processEvents();
            std::exchange(m_before, {})(m_window);
        }
        m_saved = save(m_window, m_folder, m_name) && m_saved;
    }
    // The invoice list's window, pictured beside the main window that stays
    // in use.
    void setMainWindow(QWidget *window) { m_main = window; }
    rzt::output::ReportPreview &newBlankPreview() override
    {
        m_list = std::make_unique<rzt::ui::frmVSPBlank>();
        return m_list->preview();
    }
    void showBlankPreview(rzt::output::ReportPreview &) override
    {
        m_list->refresh();
        m_list->resize(900, 700);
        m_list->show();
        m_main->show();
        QApplication::processEvents();
        const QPixmap main = m_main->grab();
        const QPixmap list = m_list->grab();
        QImage picture(main.width() + 16 + list.width(), std::max(main.height(), list.height()),
                       QImage::Format_RGB32);
        picture.fill(QColor(0x3a, 0x6e, 0xa5)); // the desktop between them
        QPainter painter(&picture);
        painter.drawPixmap(0, picture.height() - main.height(), main);
        painter.drawPixmap(main.width() + 16, 0, list);
        painter.end();
        const QString path
            = m_folder + QStringLiteral("/") + QLatin1String(m_name) + QStringLiteral(".png");
        const bool ok = picture.save(path);
        QTextStream(stderr) << (ok ? "wrote " : "could not write ") << path << Qt::endl;
        m_saved = ok && m_saved;
        m_list->hide();
        m_main->hide();
    }

private:
    void showFirstChartPage()
    {
        rzt::output::ReportPreview &preview = m_window.preview();
        const rzt::output::PreviewDocument &document = preview.document();
        for (int page = 0; page < document.PagesTotal(); ++page) {
            const auto &ops = document.page(page).ops;
            if (std::any_of(ops.begin(), ops.end(), [](const rzt::output::DrawOp &op) {
                    return op.kind == rzt::output::DrawOp::Kind::Chart;
                })) {
                preview.PageOnView = page + 1;
                return;
            }
        }
    }

    rzt::ui::frmPrint &m_window;
    QString m_folder;
    const char *m_name = "preview";
    std::function<void(rzt::ui::frmPrint &)> m_before;
    bool m_saved = true;
    bool m_chartPage = false;
    QWidget *m_main = nullptr;
    std::unique_ptr<rzt::ui::frmVSPBlank> m_list;
};

// The main window with its named criteria sets, two saved and the first
// chosen, in a settings store of the picture's own.
bool saveCriteriaSets(rzt::reports::Session &session, const QString &folder)
{
    using namespace rzt;
    QTemporaryDir store;
    reports::CriteriaMemory memory(SettingsStore(store.filePath(QStringLiteral("settings.ini"))));
    reports::ReportCriteria criteria;
    ui::fmRZT0301 window(session, criteria);
    window.Form_Load();
    const QStringList stores = storeIds(session.headOffice());
    const DateDisplay dates = session.dates();
    reports::CriteriaSet set = reports::CriteriaSet::of(criteria, dates);
    set.stores = stores.mid(0, 3);
    memory.savePreset(QStringLiteral("北區月報"), set);
    set.stores = stores;
    set.addFree = true;
    memory.savePreset(QStringLiteral("全部分店含招待"), set);
    window.setCriteriaMemory(&memory);
    window.cboPreset->setCurrentIndex(1);
    window.cboPreset_Activated(1);
    return save(window, folder, "main-window-presets");
}

// A report run on the main window, pictured when it comes to a store's
// invoices, from the third store on once it has listed some: the progress
// band with the store, the rows so far and 取消, which the picture then
// presses.
class ProgressPicture : public rzt::ConsoleUserInterface
{
public:
    explicit ProgressPicture(QString path)
        : m_path(std::move(path))
    { }

    void setWindow(rzt::ui::fmRZT0301 *window) { m_window = window; }
    bool saved() const { return m_saved; }

    bool progress(const rzt::RunProgress &progress) override
    {
        if (!m_window)
            return true;
        const bool goOn = m_window->showProgress(progress);
        if (progress.rows > 0)
            m_rows = progress.rows;
        if (m_taken || progress.store.isEmpty() || progress.connecting || ++m_stores < 3
            || m_rows == 0)
            return goOn;
        m_taken = true;
        QApplication::processEvents();
        m_saved = m_window->grab().save(m_path);
        QTextStream(stderr) << (m_saved ? "wrote " : "could not write ") << m_path << Qt::endl;
        m_window->cancelRun();
        return false;
    }

private:
    QString m_path;
    rzt::ui::fmRZT0301 *m_window = nullptr;
    int m_stores = 0;
    int m_rows = 0;
    bool m_taken = false;
    bool m_saved = false;
};

// Report H over the stores, with the head office's invoices, run from a main
// window of its own and stopped with 取消 once pictured.
bool saveProgress(const QStringList &stores, const QString &folder)
{
    using namespace rzt;
    ProgressPicture pictures(folder + QStringLiteral("/progress.png"));
    reports::Session session(globals(), pictures);
    reports::ReportCriteria criteria;
    ui::fmRZT0301 window(session, criteria);
    window.Form_Load();
    for (const QString &code : stores) {
        criteria.fgStore.appendRow(QString());
        criteria.fgStore.setText(criteria.fgStore.rowCount() - 1, 0, code);
    }
    // The dates of the demo's sales, whatever today is.
    db::Recordset range = globals().gCnn->execute(
        QStringLiteral("select min(OPDate) as first, max(OPDate) as last from DSales"));
    if (!range.eof()) {
        criteria.txtDateB = DBDateDisp(range.text(QStringLiteral("first")).left(10), session.dates());
        criteria.txtDateE = DBDateDisp(range.text(QStringLiteral("last")).left(10), session.dates());
        showCriteria(window, criteria);
    }
    range.close();
    window.chkInvDetailWithRZT->setChecked(true);
    window.show();
    QApplication::processEvents();
    pictures.setWindow(&window);
    const bool stopped = window.runReport(reports::ReportId::H) == reports::RunOutcome::Cancelled;
    pictures.setWindow(nullptr);
    window.hide();
    return pictures.saved() && stopped;
}

// The workbook of the report on view, with its charts, opened in a
// spreadsheet program: LibreOffice prints it to PDF, and the page of the
// first chart sheet becomes OUT/name.png. Without soffice there is no
// picture, which is said.
bool chartSheetPicture(const rzt::output::ReportPreview &preview, const QString &folder,
                       const char *name)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        QTextStream(stderr) << "no soffice: no picture " << name << Qt::endl;
        return true;
    }
    QTemporaryDir work;
    const QString book = work.filePath(QStringLiteral("report.xlsx"));
    if (!rzt::output::saveXlsClicked(rzt::output::ExportWindow::Print, preview.ExportGrid(), book,
                                     nullptr, preview.charts())
        || preview.charts().empty())
        return false;
    const auto run = [&](const QString &program, const QStringList &arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), work.path()); // LibreOffice's profile
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        return process.waitForFinished(300000) && process.exitCode() == 0
            ? QString::fromUtf8(process.readAllStandardOutput())
            : QString();
    };
    run(soffice,
        {QStringLiteral("--headless"), QStringLiteral("--norestore"),
         QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
         work.path(), book});
    const QString pdf = work.filePath(QStringLiteral("report.pdf"));
    // The first page that holds the first chart's title.
    const QString title = preview.charts().front().title;
    for (int page = 1; page < 100; ++page) {
        const QString number = QString::number(page);
        const QString text = run(
            QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), number, QStringLiteral("-l"), number, pdf, QStringLiteral("-")});
        if (text.isEmpty())
            break;
        if (!text.contains(title))
            continue;
        const QString png = folder + QLatin1Char('/') + QLatin1String(name);
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-f"), number, QStringLiteral("-l"), number, QStringLiteral("-r"),
             QStringLiteral("90"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
             png});
        const bool ok = QFileInfo::exists(png + QStringLiteral(".png"));
        QTextStream(stderr) << (ok ? "wrote " : "could not write ") << png << ".png" << Qt::endl;
        return ok;
    }
    QTextStream(stderr) << "could not find the chart sheet in " << pdf << Qt::endl;
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything else, as in every program of the suite.
    rzt::makeEnvironmentPathsAbsolute();
    rzt::quietenPlatformNotices();
    QApplication app(argc, argv);
    rzt::charts::installChartPainter();
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: rzt-screenshots SUITE OUT" << Qt::endl;
        return 2;
    }
    const QString suite = QDir(args.at(1)).absolutePath();
    const QString out = QDir(args.at(2)).absolutePath();
    QDir().mkpath(out);

    using namespace rzt;
    InitGlobal(kSettingsFileName, {suite + QStringLiteral("/BIN"), QStringLiteral("rzt0301")});
    InitMsgDB();
    const QString hq
        = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1/DAT/HQ.db").arg(suite);
    if (!ConnectADO(hq, globals().gCnn)) {
        QTextStream(stderr) << "cannot open " << hq << Qt::endl;
        return 4;
    }
    SetDBType();
    InitRZT(globals()); // the parameters, as start-up reads them
    globals().gUserID = QStringLiteral("DEMO");

    // The pictures' own session: the console for what would be said.
    ConsoleUserInterface console;
    reports::Session session(globals(), console);
    reports::ReportCriteria criteria;
    ui::fmRZT0301 main(session, criteria);
    main.Form_Load();
    bool ok = save(main, out, "main-window");

    // The dialog reopened on three chosen stores: they are marked, the zone
    // rows count them, the last zone is folded, the third store is current.
    ui::fmStoreDisp stores(session.settings(), &main);
    stores.StoreDisp();
    dialogs::StoreSelection &selection = stores.selection();
    selection.open(QStringLiteral("SelectStore"));
    const Grid &list = selection.list();
    Grid chosen;
    for (int row : {2, 3, 6}) {
        if (row < list.rowCount() && selection.isStoreRow(row))
            chosen.appendRow(list.text(row, dialogs::StoreSelection::StoreColumn));
    }
    for (int row = list.rowCount() - 1; row > 0; --row) {
        if (selection.isZoneRow(row)) {
            selection.listClicked(row, 0);
            break;
        }
    }
    if (list.rowCount() > 4)
        selection.setCurrentRow(4);
    selection.markChosen(chosen);
    ok = save(stores, out, "store-dialog") && ok;

    ui::frmFgDate calendar(session.dates(), &main);
    calendar.DoCalendar(QDate::currentDate());
    ok = save(calendar, out, "calendar") && ok;

    // Reports F (this month) and B (this year) over every store, run as
    // their buttons run them; then A and E.
    criteria.InitForm(session, QDate::currentDate());
    selection.selectStoreToGrid(criteria.fgStore, [&] {
        return selection.selectStore([&] {
            selection.selectAllClicked(true);
            selection.okClicked();
        });
    });
    ui::frmPrint preview(&main);
    PicturePresenter pictures(preview, out);
    session.setPreviews(pictures);
    // Report F with its zoom, page and find controls in use: the page
    // fitted to the window's width, the store S03 found and marked.
    pictures.setName("preview");
    pictures.setBeforePicture([](ui::frmPrint &window) {
        window.preview().ViewMode = 0;
        auto *find = window.findChild<QLineEdit *>(QStringLiteral("txtFind"));
        find->setText(QStringLiteral("S03"));
        window.findNext();
    });
    ok = reports::runReport(reports::ReportId::F, session, criteria)
            == reports::RunOutcome::Produced
        && ok;
    pictures.setName("preview-annual");
    ok = reports::runReport(reports::ReportId::B, session, criteria)
            == reports::RunOutcome::Produced
        && ok;
    // Report B again with 附圖表: its chart page, and its workbook's chart
    // sheet in a spreadsheet program.
    pictures.setName("preview-annual-chart");
    pictures.setShowsChartPage(true);
    main.chkCharts->setChecked(true);
    ok = reports::runReport(reports::ReportId::B, session, criteria)
            == reports::RunOutcome::Produced
        && ok;
    ok = chartSheetPicture(preview.preview(), out, "workbook-chart") && ok;
    main.chkCharts->setChecked(false);
    pictures.setShowsChartPage(false);
    pictures.setName("preview-summary");
    ok = reports::runReport(reports::ReportId::A, session, criteria)
            == reports::RunOutcome::Produced
        && ok;
    pictures.setName("preview-shifts");
    ok = reports::runReport(reports::ReportId::E, session, criteria)
            == reports::RunOutcome::Produced
        && ok;
    // The invoice list H of this month with the head office's invoices.
    pictures.setName("invoice-list");
    pictures.setMainWindow(&main);
    main.chkInvDetailWithRZT->setChecked(true);
    ok = reports::runReport(reports::ReportId::H, session, criteria)
            == reports::RunOutcome::Produced
        && ok;
    ok = pictures.allSaved() && ok;
    ok = saveCriteriaSets(session, out) && ok;

    QStringList runStores;
    for (int row = 1; row < criteria.fgStore.rowCount(); ++row)
        runStores << criteria.fgStore.text(row, 0);
    ok = saveProgress(runStores, out) && ok;

    releaseConnections();
    return ok ? 0 : 4;
}
