// Report E over 100 stores x 366 days with a PDF when the head office is
// far away: between the program and the PostgreSQL test server a proxy
// (rzt_delay_proxy) holds back every answer of the server for the round
// trip asked, 1 ms; at 0 ms the program reaches the server directly. Both
// statement plans (RZT_STATEMENT_PLAN=grouped and per-day), against the
// floor of laying out and writing the same document with no database
// (rzt_shifts_floor). Goals: the grouped plan within 1.2 times the floor at
// 0 ms and within 1.5 times at 1 ms. The statement-per-day plan at 1 ms
// waits well over a minute per run: it gets 3 rounds (--slow-rounds N).
//
//     scripts/bench far

#include "ShiftSuite.h"

#include "db/Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

using namespace rzt::bench;
using namespace rzt::bench::shifts;

namespace {

// The proxy, for as long as the bench runs.
class Proxy
{
public:
    Proxy(const Server &server, int delayMicroseconds)
    {
        m_process.start(QStringLiteral(RZT_PROXY_EXE),
                        {server.port, QString::number(delayMicroseconds)});
        if (!m_process.waitForStarted() || !m_process.waitForReadyRead(10000))
            fail(QStringLiteral("the delay proxy did not start"));
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("port "))
            fail(QStringLiteral("the delay proxy said ") + QString::fromUtf8(line));
        m_port = QString::fromLatin1(line.mid(5));
    }
    ~Proxy()
    {
        m_process.closeWriteChannel(); // it ends when its input closes
        if (!m_process.waitForFinished(5000)) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }
    Q_DISABLE_COPY_MOVE(Proxy)
    const QString &port() const { return m_port; }

private:
    QProcess m_process;
    QString m_port;
};

// The round trip of a trivial statement through a connection string, in
// milliseconds (the median of 200).
double roundTrip(const QString &connection)
{
    rzt::db::Connection cnn(connection);
    cnn.open();
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer clock;
        clock.start();
        cnn.execute(QStringLiteral("select 1")).close();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool small = quick(args);
    const int stores
        = intOption(args, QStringLiteral("--stores"), "RZT_BENCH_STORES", small ? 20 : 100);
    const int days = intOption(args, QStringLiteral("--days"), "RZT_BENCH_DAYS", small ? 92 : 366);
    const int slowRounds = intOption(args, QStringLiteral("--slow-rounds"), "", 3);
    const int delay = intOption(args, QStringLiteral("--delay-us"), "", 1000);
    const Server server = Server::fromEnvironment();
    ShiftSuite suite(server, stores, days);
    Proxy proxy(server, delay);
    progress(QStringLiteral("round trip of \"select 1\": %1 ms direct, %2 ms through the proxy")
                 .arg(roundTrip(server.libpq(suite.schema())), 0, 'f', 3)
                 .arg(roundTrip(server.libpq(suite.schema(), proxy.port())), 0, 'f', 3));

    const QString size = QStringLiteral("%1 x %2").arg(suite.storeCount()).arg(days);
    const QByteArray direct = suite.handOver(server.libpq(suite.schema()));
    const QByteArray far = suite.handOver(server.libpq(suite.schema(), proxy.port()));
    const QString ms = QString::number(delay / 1000.0);
    struct Case
    {
        QString plan;
        bool far;
    };
    // --plan grouped|per-day (or RZT_BENCH_PLAN): only that plan's two measures.
    const qsizetype planAt = args.indexOf(QStringLiteral("--plan"));
    const QString onlyPlan = planAt >= 0 && planAt + 1 < args.size()
        ? args[planAt + 1]
        : qEnvironmentVariable("RZT_BENCH_PLAN");
    for (const Case &c :
         {Case {QStringLiteral("grouped"), false}, Case {QStringLiteral("per-day"), false},
          Case {QStringLiteral("grouped"), true}, Case {QStringLiteral("per-day"), true}}) {
        if (!onlyPlan.isEmpty() && c.plan != onlyPlan)
            continue;
        Measure measure;
        measure.name = QStringLiteral("report E + PDF, %1, libpq at %2 ms, %3 plan")
                           .arg(size, c.far ? ms : QStringLiteral("0"), c.plan);
        measure.program = suite.report(QStringLiteral("rzt0301 E ") + c.plan, c.far ? far : direct,
                                       {{QStringLiteral("RZT_STATEMENT_PLAN"), c.plan}});
        measure.floor = suite.floor();
        if (c.plan == QLatin1String("grouped")) {
            measure.goal = Goal::Time;
            measure.goalRatio = c.far ? 1.5 : 1.2;
        }
        if (c.far && c.plan == QLatin1String("per-day")) {
            measure.rounds = std::min(slowRounds, defaultRounds());
            measure.minRounds = 1;
            measure.note = QStringLiteral("%1 rounds: over a minute per run").arg(measure.rounds);
        }
        if (c.far)
            measure.note += (measure.note.isEmpty() ? QString() : QStringLiteral("; "))
                + QStringLiteral("proxy holds back each answer %1 ms").arg(ms);
        run(measure);
    }
    return 0;
}
