// The report run frame's cost against the bare work a report needs: report
// F over 200 stores and report B over the same stores for a year, on a
// SQLite head office of 200 stores × 365 days, each against a floor that
// runs the same statements through bare Qt SQL and lays out the same rows
// with the document directly (no frame, no export grid, no number forms).
// Prints the ratios report / floor of the median and mean rounds; the goal
// is at most 1.25.
//
// The two run in turns after one warm-up round each, several rounds each
// (RZT_BENCH_ROUNDS, default 7).
//
//     build-bench/bench/rzt_reports_bench

#include "db/Connection.h"
#include "db/Schema.h"
#include "output/PreviewDocument.h"
#include "output/PreviewPresenter.h"
#include "output/ReportPreview.h"
#include "reports/ReportCriteria.h"
#include "reports/Reports.h"
#include "shell/GlobalSettings.h"
#include "shell/UserInterface.h"

#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

namespace {

constexpr int kStores = 200;
constexpr int kDays = 365;

// A console that keeps quiet: the reports' status messages are not measured.
class QuietInterface : public rzt::ConsoleUserInterface
{
public:
    void statusMessage(const QString &, int) override { }
};

QString storeCode(int store)
{
    return QStringLiteral("S%1").arg(store, 3, 10, QLatin1Char('0'));
}

void fillHeadOffice(const QString &path)
{
    rzt::db::Connection cnn(QStringLiteral("Provider=SQLite;Data Source=") + path);
    cnn.open();
    rzt::db::runScript(
        cnn, rzt::db::schemaScript(QStringLiteral("headoffice"), rzt::db::Backend::Sqlite));
    QSqlDatabase db = cnn.database();
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into DSales (StoreID, OPDate, OrderAmt, Service, "
                                  "SalesNet, CheckAmt, CustTotal) values (?, ?, ?, ?, ?, ?, ?)"));
    const QDate first(2024, 1, 1);
    for (int store = 0; store < kStores; ++store) {
        for (int day = 0; day < kDays; ++day) {
            const double net = 20000 + (store * 37 + day * 11) % 9000 + 0.5;
            insert.addBindValue(storeCode(store));
            insert.addBindValue(first.addDays(day).toString(u"yyyy/MM/dd 00:00:00"));
            insert.addBindValue(net * 1.05);
            insert.addBindValue(net * 0.1);
            insert.addBindValue(net);
            insert.addBindValue(net + 100);
            insert.addBindValue(100 + (store + day) % 50);
            insert.exec();
        }
    }
    db.commit();
}

// The floor of report F: its statements through Qt SQL, its rows laid out.
void floorOfF(const QSqlDatabase &db)
{
    rzt::output::PreviewDocument doc;
    doc.BeginDocument();
    const QString format = QStringLiteral("<1200|>1300|>1300|>1000|>900;");
    const QString titles = QStringLiteral("店別|結帳金額|營業淨額|客數|客單價;");
    doc.AddTableRows(format, QString(), titles, std::nullopt, std::nullopt, true);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    for (int store = 0; store < kStores; ++store) {
        query.exec(QStringLiteral("select sum(SalesNet), sum(CheckAmt), sum(custTotal) from "
                                  "Dsales where storeid = '%1' and opdate >= '2024/03/01' "
                                  "and opdate <= '2024/05/31'")
                       .arg(storeCode(store)));
        query.next();
        const QString row = storeCode(store) + u'|' + query.value(1).toString() + u'|'
            + query.value(0).toString() + u'|' + query.value(2).toString() + QStringLiteral("|0;");
        doc.AddTableRows(format, titles, row, std::nullopt, std::nullopt, true);
    }
    doc.FinishDocument();
}

// The floor of report B: twelve grouped rows per store, one line each.
void floorOfB(const QSqlDatabase &db)
{
    rzt::output::PreviewDocument doc;
    doc.PageOrientation = 1;
    doc.BeginDocument();
    QString format = QStringLiteral("<800");
    for (int column = 0; column < 13; ++column)
        format += QStringLiteral("|>1000");
    format += u';';
    QSqlQuery query(db);
    query.setForwardOnly(true);
    for (int store = 0; store < kStores; ++store) {
        query.exec(QStringLiteral("select month(opdate), sum(SalesNet) from Dsales where "
                                  "year(opdate) = 2024 and StoreID = '%1' group by month(opdate)")
                       .arg(storeCode(store)));
        QStringList cells(14);
        cells[0] = storeCode(store);
        while (query.next())
            cells[query.value(0).toInt()] = query.value(1).toString();
        doc.AddTableRows(format, QString(), cells.join(u'|') + u';', std::nullopt, std::nullopt,
                         true);
    }
    doc.FinishDocument();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double mean(const std::vector<double> &values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

double timed(const std::function<void()> &run)
{
    QElapsedTimer clock;
    clock.start();
    run();
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HQ.db"));
    fillHeadOffice(path);

    rzt::GlobalSettings &g = rzt::globals();
    g.gCalendar = QStringLiteral("YYYY/MM/DD");
    g.gDateSep = QStringLiteral("/");
    g.gAmtFmt = QStringLiteral("#,##0");
    g.gDBType = QStringLiteral("SQL_DB");
    g.gDateQuote = QStringLiteral("'");
    g.program.executableName = QStringLiteral("rzt0301");
    g.gCnn = std::make_shared<rzt::db::Connection>(QStringLiteral("Provider=SQLite;Data Source=")
                                                   + path);
    g.gCnn->open();
    QuietInterface quiet;
    rzt::setUserInterface(&quiet);

    rzt::reports::ReportCriteria criteria;
    criteria.txtDateB = QStringLiteral("2024/03/01");
    criteria.txtDateE = QStringLiteral("2024/05/31");
    criteria.txtYear = QStringLiteral("2024");
    for (int store = 0; store < kStores; ++store) {
        criteria.fgStore.appendRow(QString());
        criteria.fgStore.setText(criteria.fgStore.rowCount() - 1, 0, storeCode(store));
    }

    const int rounds = qEnvironmentVariableIntValue("RZT_BENCH_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("RZT_BENCH_ROUNDS")
        : 7;
    QSqlDatabase db = g.gCnn->database();
    struct Case
    {
        const char *name;
        std::function<bool()> report;
        std::function<void()> floor;
    };
    const std::vector<Case> cases {
        {"F",
         [&] {
             return rzt::reports::printPeriodRevenue(criteria)
                 == rzt::reports::RunOutcome::Produced;
         },
         [&] { floorOfF(db); }},
        {"B",
         [&] {
             return rzt::reports::printAnnualRevenue(criteria, rzt::reports::AnnualAmount::Net)
                 == rzt::reports::RunOutcome::Produced;
         },
         [&] { floorOfB(db); }},
    };
    int status = 0;
    for (const Case &c : cases) {
        // One round of each first: fonts, statement caches and pages warm.
        c.report();
        c.floor();
        std::vector<double> report;
        std::vector<double> floor;
        for (int round = 0; round < rounds; ++round) {
            bool produced = false;
            report.push_back(timed([&] { produced = c.report(); }));
            floor.push_back(timed(c.floor));
            if (!produced) {
                std::fprintf(stderr, "report %s was not produced\n", c.name);
                status = 1;
            }
        }
        std::printf("report %s, %d stores: report %.1f ms, floor %.1f ms (medians); "
                    "report / floor %.3f median, %.3f mean\n",
                    c.name, kStores, median(report), median(floor), median(report) / median(floor),
                    mean(report) / mean(floor));
    }
    rzt::setUserInterface(nullptr);
    db = QSqlDatabase();
    rzt::releaseConnections();
    return status;
}
