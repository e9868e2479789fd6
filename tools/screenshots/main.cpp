// rzt-screenshots SUITE OUT: pictures of the program's windows on a demo
// suite made by rzt-demo, for the user guide. Runs offscreen; each window is
// laid out as the program shows it and rendered into OUT/<name>.png.

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/HeadOffice.h"
#include "db/Recordset.h"
#include "output/PreviewDocument.h"
#include "output/ReportPreview.h"
#include "reports/ReportCriteria.h"
#include "shell/GlobalSettings.h"
#include "shell/startup/MessageCatalogue.h"
#include "ui/fmRZT0301.h"
#include "ui/fmStoreDisp.h"
#include "ui/frmFgDate.h"
#include "ui/frmPrint.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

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

// A document of several pages from the demo data, built the way the reports
// build theirs: the daily turnover of every store over the last days.
void buildSampleDocument(rzt::output::ReportPreview &preview)
{
    using namespace rzt;
    preview.load();
    preview.ResetPage(4);
    preview.fvHeader = QStringLiteral("每日營業額一覽");
    preview.fvProgID = QStringLiteral("rzt0301");
    output::PreviewDocument &doc = preview.document();
    doc.TableSeparators = QStringLiteral("|;");
    doc.BeginDocument();
    doc.WriteParagraph(QStringLiteral("統計日期: 最近營業日"));
    const QString format = QStringLiteral("<1400|^1600|>1800|>1200;");
    const QString header = QStringLiteral("店別|營業日|營業淨額|客數;");
    doc.AddTableRows(format, QString(), header, 0xC0C0C0);
    db::Recordset rs = globals().gCnn->execute(QStringLiteral(
        "select StoreID, OPDate, SalesNet, CustTotal from DSales order by OPDate desc, StoreID"));
    QString body;
    for (int row = 0; !rs.eof() && row < 160; ++row, rs.moveNext()) {
        body += rs.text(QStringLiteral("StoreID")) + QLatin1Char('|')
            + rs.text(QStringLiteral("OPDate")) + QLatin1Char('|')
            + rs.text(QStringLiteral("SalesNet")) + QLatin1Char('|')
            + rs.text(QStringLiteral("CustTotal")) + QLatin1Char(';');
    }
    doc.AddTableRows(format, header, body, 0xC0C0C0, std::nullopt, true);
    doc.FinishDocument();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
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
    globals().gUserID = QStringLiteral("DEMO");

    reports::ReportCriteria criteria;
    ui::fmRZT0301 main(criteria);
    main.Form_Load();
    bool ok = save(main, out, "main-window");

    ui::fmStoreDisp stores(&main);
    stores.StoreDisp();
    dialogs::StoreSelection &selection = stores.selection();
    selection.open(QStringLiteral("SelectStore"));
    for (int row : {2, 3, 5}) {
        if (row < selection.list().rowCount()) {
            selection.list().setCurrentRow(row);
            selection.listClicked();
        }
    }
    ok = save(stores, out, "store-dialog") && ok;

    ui::frmFgDate calendar(&main);
    calendar.DoCalendar(QDate::currentDate());
    ok = save(calendar, out, "calendar") && ok;

    ui::frmPrint preview(&main);
    buildSampleDocument(preview.preview());
    preview.preview().nextPage();
    preview.refresh();
    preview.resize(1100, 820);
    ok = save(preview, out, "preview") && ok;

    releaseConnections();
    return ok ? 0 : 4;
}
