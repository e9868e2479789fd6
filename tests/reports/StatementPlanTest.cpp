// Reports D and E by both statement plans on random head offices: the
// grouped statements must give the same export lines and the same drawn
// pages as the statements of single days and departments, byte for byte.
// On SQLite as the desktop database and on PostgreSQL through libpq and
// through ODBC; on SQLite the statements each plan runs are counted too.
//
// Each fixture comes from a seed, printed when a comparison fails;
// RZT_TEST_SEED=N runs that fixture alone.

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Schema.h"
#include "output/DocumentPage.h"
#include "output/PreviewDocument.h"
#include "output/PreviewPresenter.h"
#include "output/ReportPreview.h"
#include "reports/ReportCriteria.h"
#include "reports/Reports.h"
#include "shell/Grid.h"

#include "DbTestSupport.h"
#include "SessionSupport.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

using namespace rzt;
using reports::ReportId;
using reports::RunOutcome;

namespace {

enum class Target { Jet, PostgresLibpq, PostgresOdbc };

std::string nameOf(Target target)
{
    switch (target) {
    case Target::Jet:
        return "Jet";
    case Target::PostgresLibpq:
        return "PostgresLibpq";
    case Target::PostgresOdbc:
        return "PostgresOdbc";
    }
    return "Unknown";
}

std::string targetName(const ::testing::TestParamInfo<Target> &info)
{
    return nameOf(info.param);
}

void PrintTo(Target target, std::ostream *os)
{
    *os << nameOf(target);
}

// Fixtures per run: enough to meet every kind of row many times, few
// enough for the sanitizer build.
constexpr int kSqliteFixtures = 16;
constexpr int kPostgresFixtures = 5;

// --- Random head offices --------------------------------------------------------

class Random
{
public:
    explicit Random(quint32 seed)
        : m_engine(seed)
    { }

    int between(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(m_engine);
    }
    bool chance(int percent) { return between(1, 100) <= percent; }
    QString pick(const QStringList &choices)
    {
        return choices.at(between(0, static_cast<int>(choices.size()) - 1));
    }

    // An amount as a literal: NULL, whole, tenths, thousandths, cents or
    // large, either sign. Each draw is a statement of its own, so that a
    // seed gives the same fixture whatever the compiler's order of operands.
    QString amount()
    {
        const QString sign = chance(25) ? QStringLiteral("-") : QString();
        const int kind = between(0, 5);
        const int whole = between(0, kind == 4 ? 999999 : 900);
        const int fraction = between(0, 999999);
        switch (kind) {
        case 0:
            return QStringLiteral("NULL");
        case 1:
            return sign + QString::number(whole * 5);
        case 2:
            return sign + QString::number(whole)
                + (fraction % 2 ? QLatin1String(".1") : QLatin1String(".7"));
        case 3:
            return sign + QString::number(fraction % 100000 / 1000.0, 'f', 3);
        case 4:
            return sign
                + QStringLiteral("%1%2.%3")
                      .arg(whole + 1)
                      .arg(fraction, 6, 10, QLatin1Char('0'))
                      .arg(fraction % 100, 2, 10, QLatin1Char('0'));
        default:
            return sign
                + QStringLiteral("%1.%2")
                      .arg(whole % 100)
                      .arg(fraction % 100, 2, 10, QLatin1Char('0'));
        }
    }

private:
    std::mt19937 m_engine;
};

// A text literal of value as it stands (QuotStr would trim it).
QString text(QString value)
{
    return u'\'' + value.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// The rows of a table as multi-row inserts.
class Inserts
{
public:
    Inserts(QStringList &statements, const QString &table)
        : m_statements(statements)
        , m_head(QStringLiteral("insert into ") + table + QStringLiteral(" values "))
    { }
    ~Inserts() { flush(); }

    void add(const QStringList &values)
    {
        m_rows << u'(' + values.join(QStringLiteral(", ")) + u')';
        if (m_rows.size() == 100)
            flush();
    }

private:
    void flush()
    {
        if (!m_rows.isEmpty())
            m_statements << m_head + m_rows.join(QStringLiteral(", "));
        m_rows.clear();
    }

    QStringList &m_statements;
    QString m_head;
    QStringList m_rows;
};

struct Fixture
{
    QDate first;
    QDate last;
    QStringList stores; // selected, in order
    QString freeFlag; // chkFreeAmt2
    QStringList statements;
    int departments = 0;
    bool cake = false;
    // Per selected store: the days of the range on which possum holds a row
    // at midnight, which the statement of a single day finds on SQLite.
    std::map<QString, int> salesDays;
};

const QStringList kShiftIds {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                             QStringLiteral("4")};
const QStringList kShiftNames {QStringLiteral("早班"), QStringLiteral("午班"),
                               QStringLiteral("晚班"), QStringLiteral("夜班")};
// Shift 7 is never in table shift.
const QStringList kSalesShifts = kShiftIds + QStringList {QStringLiteral("7")};
// Department codes: one with a quote, one with a blank that the literal
// loses; the order items also carry codes of no department and NULL.
const QStringList kDepartmentCodes {QStringLiteral("10"), QStringLiteral("20"),
                                    QStringLiteral("30"), QStringLiteral("O'K"),
                                    QStringLiteral("50 ")};
const QStringList kItemCodes {QStringLiteral("'10'"), QStringLiteral("'20'"),
                              QStringLiteral("'30'"), QStringLiteral("'O''K'"),
                              QStringLiteral("'50'"), QStringLiteral("'50 '"),
                              QStringLiteral("'99'"), QStringLiteral("NULL")};
const QStringList kDataStores {QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S03"),
                               QStringLiteral("S09")};

QString dayText(const QDate &day, const char *time = " 00:00:00")
{
    return text(day.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1String(time));
}

Fixture makeFixture(quint32 seed)
{
    Random random(seed);
    Fixture f;
    // Ranges of one to forty days that often cross a month's or a year's end.
    const QDate anchors[] = {QDate(2023, 12, 20), QDate(2024, 1, 25), QDate(2024, 2, 20),
                             QDate(2024, 12, 15), QDate(2025, 2, 18)};
    f.first = anchors[random.between(0, 4)].addDays(random.between(0, 10));
    f.last = f.first.addDays(random.between(0, 39));
    f.freeFlag = random.pick({QStringLiteral("Y"), QStringLiteral("y"), QString()});
    // Stores S01 to S03 in any order, sometimes S04, which sold nothing;
    // S09 sells but is never selected.
    if (!random.chance(10)) {
        QStringList candidates {QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S03"),
                                QStringLiteral("S04")};
        const int count = random.between(1, 3);
        while (f.stores.size() < count)
            f.stores << candidates.takeAt(random.between(0, int(candidates.size()) - 1));
    }

    QStringList &sql = f.statements;
    {
        Inserts shifts(sql, QStringLiteral("shift (ShiftID, ShiftName)"));
        bool any = false;
        for (int s = 0; s < kShiftIds.size(); ++s) {
            if (random.chance(70) || (!any && s == kShiftIds.size() - 1)) {
                shifts.add({text(kShiftIds[s]), text(kShiftNames[s])});
                any = true;
            }
        }
    }
    {
        Inserts codes(sql, QStringLiteral("xxCODE (CodeType, Code, Dscp, Remark)"));
        for (const QString &code : kDepartmentCodes) {
            if (!random.chance(60))
                continue;
            const QString name = random.pick({QStringLiteral("麵包"), QStringLiteral("飲料"),
                                              QStringLiteral("蛋糕"), QStringLiteral("禮盒")});
            f.cake = f.cake || name == QStringLiteral("蛋糕");
            ++f.departments;
            codes.add({QStringLiteral("'KPTYPE'"), text(code), text(name),
                       random.pick({QStringLiteral("NULL"), QStringLiteral("''"),
                                    QStringLiteral("'A'"), QStringLiteral("'B'")})});
        }
    }

    {
        Inserts possum(sql, QStringLiteral("possum (StoreID, OPDate, ShiftID, SalesNet)"));
        Inserts items(sql,
                      QStringLiteral("ORDERSUM (StoreID, OPDate, ItemCode, KPType, Price, Qty, "
                                     "Amt)"));
        Inserts free(sql, QStringLiteral("kptypesum (StoreID, OPDate, KPType, ItemFreeAmt)"));
        Inserts daily(sql,
                      QStringLiteral("DSales (StoreID, OPDate, OrderAmt, Service, Discount, "
                                     "CustTotal, DOAmt, ItemFreeAmt)"));
        Inserts production(sql,
                           QStringLiteral("prodrpt (StoreID, ProdDate, ItemCode, Price, ODQty)"));
        int itemNumber = 0;
        // A few days either side of the range: rows the range must leave out.
        for (const QString &store : kDataStores) {
            for (QDate day = f.first.addDays(-2); day <= f.last.addDays(2); day = day.addDays(1)) {
                const bool inRange = day >= f.first && day <= f.last;
                if (random.chance(60)) {
                    bool midnight = false;
                    for (const QString &shift : kSalesShifts) {
                        if (!random.chance(50))
                            continue;
                        // Several rows per shift and day; some at another time
                        // of day, which the statement of a day does not match
                        // on SQLite.
                        for (int n = random.between(1, 3); n > 0; --n) {
                            const bool atMidnight = random.chance(90);
                            midnight = midnight || atMidnight;
                            possum.add({text(store),
                                        atMidnight ? dayText(day) : dayText(day, " 10:30:00"),
                                        text(shift), random.amount()});
                        }
                    }
                    if (midnight && inRange)
                        ++f.salesDays[store];
                }
                if (random.chance(50)) {
                    for (int n = random.between(1, 4); n > 0; --n) {
                        const QString price = random.chance(5) ? QStringLiteral("NULL")
                            : random.chance(15)
                            ? QStringLiteral("-") + QString::number(random.between(1, 90))
                            : QString::number(random.between(0, 900));
                        items.add({text(store), dayText(day),
                                   text(QStringLiteral("I%1").arg(++itemNumber)),
                                   random.pick(kItemCodes), price,
                                   random.chance(10) ? QStringLiteral("NULL")
                                                     : QString::number(random.between(-2, 20)),
                                   random.amount()});
                    }
                }
                for (const QString &code : {QStringLiteral("'10'"), QStringLiteral("'20'"),
                                            QStringLiteral("'O''K'"), QStringLiteral("'50'")}) {
                    if (random.chance(20))
                        free.add({text(store), dayText(day), code, random.amount()});
                }
                if (random.chance(50)) {
                    daily.add({text(store), dayText(day), random.amount(), random.amount(),
                               random.amount(), QString::number(random.between(0, 50)),
                               random.amount(), random.amount()});
                }
                if (random.chance(20)) {
                    production.add({text(store), dayText(day), QStringLiteral("'P1'"),
                                    random.amount(), QString::number(random.between(0, 5))});
                }
            }
        }
    }
    return f;
}

// --- What a run drew and exported ----------------------------------------------------

struct Output
{
    RunOutcome outcome = RunOutcome::Failed;
    QStringList lines; // the export grid, one line per row, cells joined by "|"
    QStringList drawn; // every drawing step of every page, and the fonts
    int statements = -1; // executed on SQLite; -1 elsewhere
};

QStringList exportLines(const Grid &grid)
{
    QStringList lines;
    for (int row = 0; row < grid.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid.columnCount(); ++column)
            cells << grid.text(row, column);
        lines << cells.join(u'|');
    }
    return lines;
}

QStringList drawnSteps(const output::PreviewDocument &doc)
{
    QStringList steps;
    for (const output::DocumentFont &font : doc.fonts())
        steps << QStringLiteral("font ") + font.family + u' ' + QString::number(font.points) + u' '
                + QString::number(font.bold);
    for (int p = 0; p < doc.PagesTotal(); ++p) {
        const output::DocumentPage &page = doc.page(p);
        steps << QStringLiteral("page %1 %2 %3 %4")
                     .arg(p)
                     .arg(page.size.width())
                     .arg(page.size.height())
                     .arg(page.landscape);
        for (const output::DrawOp &op : page.ops) {
            QString step;
            for (const int n :
                 {int(op.kind), int(op.clip), int(op.font), op.flags, op.rect.x(), op.rect.y(),
                  op.rect.width(), op.rect.height(), int(op.colour), op.index})
                step += QString::number(n) + u' ';
            if (op.kind == output::DrawOp::Kind::Rules)
                for (const QLine &line : doc.rulesOf(op))
                    step += QStringLiteral("%1,%2-%3,%4 ")
                                .arg(line.x1())
                                .arg(line.y1())
                                .arg(line.x2())
                                .arg(line.y2());
            steps << step + op.text;
        }
    }
    return steps;
}

// Where two runs' lines first differ; "" when they are the same.
QString firstDifference(const QStringList &grouped, const QStringList &perDay)
{
    const qsizetype common = std::min(grouped.size(), perDay.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (grouped[i] != perDay[i])
            return QStringLiteral("line %1:\n  grouped: %2\n  per day: %3")
                .arg(i)
                .arg(grouped[i], perDay[i]);
    }
    if (grouped.size() != perDay.size())
        return QStringLiteral("grouped %1 lines, per day %2 lines; the first extra: %3")
            .arg(grouped.size())
            .arg(perDay.size())
            .arg(grouped.size() > perDay.size() ? grouped[common] : perDay[common]);
    return {};
}

// Counts the statements a SQLite connection begins to run.
class StatementCounter
{
public:
    explicit StatementCounter(const QSqlDatabase &database)
    {
        const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3 *const *>(handle.data());
        if (m_db)
            sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementCounter::onStatement, this);
    }
    ~StatementCounter()
    {
        if (m_db)
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }
    StatementCounter(const StatementCounter &) = delete;
    StatementCounter &operator=(const StatementCounter &) = delete;

    bool counts() const { return m_db != nullptr; }
    int count = 0;

private:
    static int onStatement(unsigned, void *counter, void *, void *)
    {
        ++static_cast<StatementCounter *>(counter)->count;
        return 0;
    }
    sqlite3 *m_db = nullptr;
};

// --- The test ----------------------------------------------------------------

class StatementPlanTest : public ::testing::TestWithParam<Target>
{
protected:
    void SetUp() override
    {
        QString cs;
        if (GetParam() == Target::Jet) {
            const QString file = suite.path(QStringLiteral("HQ.MDB"));
            test::makeSqliteFile(file, QString());
            cs = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file
                + QLatin1Char(';');
        } else {
            RZT_REQUIRE_PG(server);
            schema = std::make_unique<test::PgSchema>(*server);
            cs = GetParam() == Target::PostgresOdbc ? server->odbcString(schema->name())
                                                    : server->qpsqlString(schema->name());
        }
        cnn = std::make_shared<db::Connection>(cs);
        cnn->open();
        session = test::makeSession(
            ui, DateDisplay {QStringLiteral("YYYY/MM/DD"), QStringLiteral("/")}, cnn);
        SetDBType(cnn.get());
        const bool postgres = GetParam() != Target::Jet;
        db::runScript(*cnn,
                      db::schemaScript(QStringLiteral("headoffice"),
                                       postgres ? db::Backend::Postgres : db::Backend::Sqlite));
        // Several rows per store, day and shift, as a head office without
        // the key may hold them, under an index of the key's columns.
        cnn->execute(QStringLiteral("drop table possum"));
        cnn->execute(QStringLiteral("create table possum (StoreID varchar(10) not null, "
                                    "OPDate date not null, ShiftID varchar(5) not null, "
                                    "SalesNet decimal(14,2))"));
        cnn->execute(
            QStringLiteral("create index possum_day on possum (StoreID, OPDate, ShiftID)"));
        session->previews().reportPreview().setClock(
            [] { return QDateTime(QDate(2025, 3, 1), QTime(9, 30)); });
    }

    void TearDown() override
    {
        qunsetenv("RZT_STATEMENT_PLAN");
        session->settings().gCnn.reset();
        session.reset();
        cnn.reset();
        schema.reset();
    }

    void load(const Fixture &fixture)
    {
        for (const char *table :
             {"shift", "xxCODE", "possum", "ORDERSUM", "kptypesum", "DSales", "prodrpt"})
            cnn->execute(QStringLiteral("delete from ") + QLatin1String(table));
        for (const QString &statement : fixture.statements)
            cnn->execute(statement);
    }

    Output run(ReportId id, const Fixture &fixture, const char *plan)
    {
        reports::ReportCriteria criteria;
        criteria.txtDateB = fixture.first.toString(QStringLiteral("yyyy/MM/dd"));
        criteria.txtDateE = fixture.last.toString(QStringLiteral("yyyy/MM/dd"));
        criteria.chkFreeAmt2 = fixture.freeFlag;
        for (const QString &store : fixture.stores) {
            criteria.fgStore.appendRow(QString());
            criteria.fgStore.setText(criteria.fgStore.rowCount() - 1, 0, store);
        }
        qputenv("RZT_STATEMENT_PLAN", plan);
        StatementCounter counter(cnn->database());
        Output out;
        out.outcome = reports::runReport(id, *session, criteria);
        if (counter.counts())
            out.statements = counter.count;
        output::ReportPreview &frm = session->previews().reportPreview();
        out.lines = exportLines(frm.ExportGrid());
        out.drawn = drawnSteps(frm.document());
        return out;
    }

    void expectSameFromBothPlans(const Fixture &fixture)
    {
        const int stores = static_cast<int>(fixture.stores.size());
        int salesDays = 0;
        for (const QString &store : fixture.stores)
            salesDays += fixture.salesDays.count(store) ? fixture.salesDays.at(store) : 0;
        const int days = static_cast<int>(fixture.first.daysTo(fixture.last)) + 1;
        const int perDepartment = fixture.departments + (fixture.cake ? 1 : 0);
        struct Case
        {
            ReportId report;
            const char *name;
            int groupedStatements;
            int perDayStatements;
        };
        // Every run begins with the check of the head-office session (one
        // statement). Report E: the shift list, then per store two statements in all, or
        // one per day and another per day with sales. Report D: the
        // department list, whether any has a remark, the cake code; then per
        // store the daily summaries and the losses, and the departments' and
        // cake's items and complimentary amounts: two statements in all, or
        // two per department and two for the cake.
        const Case cases[] = {
            {ReportId::E, "E", 1 + 1 + 2 * stores, 1 + 1 + stores * days + salesDays},
            {ReportId::D, "D", 1 + 3 + stores * (2 + (perDepartment > 0 ? 2 : 0)),
             1 + 3 + stores * (2 + 2 * perDepartment)},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            const Output grouped = run(c.report, fixture, "grouped");
            const Output perDay = run(c.report, fixture, "per-day");
            EXPECT_EQ(grouped.outcome, RunOutcome::Produced);
            EXPECT_EQ(perDay.outcome, RunOutcome::Produced);
            EXPECT_EQ(firstDifference(grouped.lines, perDay.lines), QString()) << "export lines";
            EXPECT_EQ(firstDifference(grouped.drawn, perDay.drawn), QString()) << "drawn pages";
            if (grouped.statements >= 0) {
                EXPECT_EQ(grouped.statements, c.groupedStatements);
                EXPECT_EQ(perDay.statements, c.perDayStatements);
            }
        }
        ASSERT_TRUE(ui.boxes.empty()) << ui.boxes.front().text.toStdString();
    }

    test::ScopedRecordingUi ui;
    std::unique_ptr<reports::Session> session;
    test::SuiteFolder suite;
    std::unique_ptr<test::PgSchema> schema;
    std::shared_ptr<db::Connection> cnn;
};

TEST_P(StatementPlanTest, BothPlansGiveTheSameExportAndPages)
{
    std::vector<quint32> seeds;
    if (qEnvironmentVariableIsSet("RZT_TEST_SEED")) {
        seeds.push_back(qEnvironmentVariable("RZT_TEST_SEED").toUInt());
    } else {
        const quint32 base = std::random_device()();
        const int fixtures = GetParam() == Target::Jet ? kSqliteFixtures : kPostgresFixtures;
        for (int i = 0; i < fixtures; ++i)
            seeds.push_back(base + quint32(i));
    }
    for (const quint32 seed : seeds) {
        SCOPED_TRACE(
            QStringLiteral("seed %1 (RZT_TEST_SEED=%1 repeats it)").arg(seed).toStdString());
        const Fixture fixture = makeFixture(seed);
        load(fixture);
        expectSameFromBothPlans(fixture);
        if (HasFailure())
            break;
    }
}

// On a database server report E's grouped plan reads the stores' sums
// ahead on a second session while it lays out the pages; a database file
// is read on the connection itself. A temporary table of the report's
// connection shows which session read them: it hides the head office's
// possum from that session only.
TEST_P(StatementPlanTest, OnAServerTheStoresSumsAreReadOnASecondSession)
{
    Fixture fixture;
    fixture.first = QDate(2024, 2, 28);
    fixture.last = QDate(2024, 3, 1);
    fixture.stores = {QStringLiteral("S01"), QStringLiteral("S02")};
    fixture.freeFlag = QStringLiteral("N");
    fixture.statements = {
        QStringLiteral("insert into shift (ShiftID, ShiftName) values ('1', '早班')"),
        QStringLiteral("insert into possum (StoreID, OPDate, ShiftID, SalesNet) values ")
            + QStringLiteral("('S01', %1, '1', 100), ('S02', %2, '1', 200)")
                  .arg(dayText(QDate(2024, 2, 29)), dayText(QDate(2024, 3, 1))),
    };
    load(fixture);
    cnn->execute(QStringLiteral("create temp table possum (StoreID varchar(10), OPDate date, "
                                "ShiftID varchar(5), SalesNet decimal(14,2))"));
    cnn->execute(QStringLiteral("insert into possum values ('S01', %1, '1', 7), ('S02', %2, '1', 9)")
                     .arg(dayText(QDate(2024, 2, 29)), dayText(QDate(2024, 3, 1))));
    const bool server = GetParam() != Target::Jet;
    const Output perDay = run(ReportId::E, fixture, "per-day");
    const Output grouped = run(ReportId::E, fixture, "grouped");
    cnn->execute(QStringLiteral("drop table possum")); // the temporary one
    ASSERT_EQ(perDay.outcome, RunOutcome::Produced);
    ASSERT_EQ(grouped.outcome, RunOutcome::Produced);
    // The day line of S01 and of S02: sales, shift total, running totals.
    const QStringList hidden = {QStringLiteral("2024/02/29|7|7|7|7"),
                                QStringLiteral("2024/03/01|9|9|9|9")};
    const QStringList headOffice = {QStringLiteral("2024/02/29|100|100|100|100"),
                                    QStringLiteral("2024/03/01|200|200|200|200")};
    for (const QStringList *expected : {&hidden, &headOffice}) {
        // The per-day plan always reads on the report's own session.
        const bool perDayHas = expected == &hidden;
        const bool groupedHas = (expected == &headOffice) == server;
        for (const QString &line : *expected) {
            EXPECT_EQ(perDay.lines.contains(line), perDayHas) << line.toStdString();
            EXPECT_EQ(grouped.lines.contains(line), groupedHas) << line.toStdString();
        }
    }
}

// A run that writes only the export grid lays out no page: the reports
// write the same lines into the grid, and the document keeps nothing.
TEST_P(StatementPlanTest, WithoutLayoutTheExportIsTheSameAndNoPageIsMade)
{
    const quint32 seed = qEnvironmentVariableIsSet("RZT_TEST_SEED")
        ? qEnvironmentVariable("RZT_TEST_SEED").toUInt()
        : std::random_device()();
    SCOPED_TRACE(QStringLiteral("seed %1 (RZT_TEST_SEED=%1 repeats it)").arg(seed).toStdString());
    const Fixture fixture = makeFixture(seed);
    load(fixture);
    auto &previews = dynamic_cast<output::BatchPreviewPresenter &>(session->previews());
    const output::PreviewDocument &document = previews.reportPreview().document();
    for (const ReportId id : {ReportId::D, ReportId::E}) {
        SCOPED_TRACE(id == ReportId::D ? "D" : "E");
        // The fonts a document measured stay with it: none is added.
        const size_t fonts = document.fonts().size();
        previews.setLaysOutPages(false);
        const Output unlaid = run(id, fixture, "grouped");
        EXPECT_EQ(unlaid.outcome, RunOutcome::Produced);
        EXPECT_EQ(document.PagesTotal(), 0);
        EXPECT_EQ(document.fonts().size(), fonts);
        previews.setLaysOutPages(true);
        const Output laidOut = run(id, fixture, "grouped");
        ASSERT_EQ(laidOut.outcome, RunOutcome::Produced);
        ASSERT_GT(document.PagesTotal(), 0);
        EXPECT_EQ(firstDifference(laidOut.lines, unlaid.lines), QString()) << "export lines";
    }
    previews.setLaysOutPages(true);
    ASSERT_TRUE(ui.boxes.empty()) << ui.boxes.front().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, StatementPlanTest,
                         ::testing::Values(Target::Jet, Target::PostgresLibpq,
                                           Target::PostgresOdbc),
                         targetName);

} // namespace
