// rzt-screenshots SUITE OUT: pictures of the program's windows on a demo
// suite made by rzt-demo, for the user guide. Runs offscreen; each window is
// laid out as the program shows it and rendered into OUT/<name>.png.

#include "charts/ChartDrawing.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/HeadOffice.h"
#include "dialogs/StoreSelection.h"
#include "output/ExportFiles.h"
#include "output/PreviewPresenter.h"
#include "output/ReportPreview.h"
#include "reports/ReportCriteria.h"
#include "reports/Reports.h"
#include "reports/Session.h"
#include "shell/GlobalSettings.h"
#include "shell/ProgramLocation.h"
#include "shell/QtNotices.h"
#include "shell/UserInterface.h"
#include "startup/MessageCatalogue.h"
#include "startup/ProgramParameters.h"
#include "ui/fmRZT0301.h"
#include "ui/fmStoreDisp.h"
#include "ui/frmFgDate.h"
#include "ui/frmPrint.h"
#include "ui/frmVSPBlank.h"

#include <QCheckBox>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>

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
    bool allSaved() const { return m_saved; }
    // The picture shows the first page that holds a chart, not page 1.
    void setShowsChartPage(bool chartPage) { m_chartPage = chartPage; }

    rzt::output::ReportPreview &reportPreview() override { return m_window.preview(); }
    void showReportPreview() override
    {
        if (m_chartPage)
            showFirstChartPage();
        m_window.refresh();
        m_window.resize(1100, 820);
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
    bool m_saved = true;
    bool m_chartPage = false;
    QWidget *m_main = nullptr;
    std::unique_ptr<rzt::ui::frmVSPBlank> m_list;
};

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

    ui::fmStoreDisp stores(session.settings(), &main);
    stores.StoreDisp();
    dialogs::StoreSelection &selection = stores.selection();
    selection.open(QStringLiteral("SelectStore"));
    for (int row : {2, 3, 5}) {
        if (row < selection.list().rowCount()) {
            selection.setCurrentRow(row);
            selection.listClicked();
        }
    }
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
    pictures.setName("preview");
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

    releaseConnections();
    return ok ? 0 : 4;
}
