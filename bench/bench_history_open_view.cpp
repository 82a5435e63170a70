// The first opening of the history pane as the history grows: its time and the process's peak memory.
//
//   build/bench/bench_history_open_view [folder] [runs,runs,...]     (default 10000,50000)
//   BUSY=1 build/bench/bench_history_open_view ...                    every core kept busy meanwhile
//
// For each size a history of runs of 10 items is written below the folder (default: the system's
// temporary folder), and fresh processes, in rounds that alternate, either
//   open   show the main window, then press its history button until the history has been drawn;
//          then go back and open it again (the reload every later visit does), drawn again;
//   alone  show the main window only (the program without its history);
//   floor  step once over every record of the store with SQLite, keeping nothing.
// Each process reports its times and its peak memory, the open's after the first opening and again
// after the reopening; medians of ROUNDS (default 5) are printed, with the reopening's peak over the
// first opening's (at most a little over 1 when the old history is let go before the new one is read).
// BASELINE=old/build/bench/bench_history_open_view adds, in the same rounds, the earlier build's
// "open" on the same store, and the median of each round's ratio (this build / the earlier one). An
// earlier build that does not reopen shows no reopening figures. EACH=1 also prints every round.

#include "BenchBundle.h"
#include "BenchTiming.h"
#include "HistoryBenchDatabase.h"
#include "HistoryColumns.h"
#include "HistoryWindowController.h"
#include "MainWindowController.h"
#include "VQCustomOutlineView.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
// One measurement in this process; prints "milliseconds peak-KiB", and for the open mode then
// "reopen-milliseconds peak-KiB-after-reopening".
int child(const QString &mode, const QString &bundle, int argc, char **argv)
{
    if (mode == QStringLiteral("floor")) {
        QElapsedTimer clock;
        clock.start();
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(bundle + QStringLiteral("/Contents/Resources/DataBase.db")).constData(),
                        &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, HistoryColumns::selectAllRecords().c_str(), -1, &statement, nullptr);
        long bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            bytes += sqlite3_column_bytes(statement, 1);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        std::printf("%.2f %ld\n", double(clock.nsecsElapsed()) / 1e6, peakKiB() + 0 * bytes);
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::setLogSink([](const QString &) {});
    QTemporaryDir home;
    UserDefaults defaults(home.filePath(QStringLiteral("defaults.conf")));
    UserDefaults::setStandardOverride(&defaults);
    Bundle::setMainBundleOverride(bundle);
    {
        MainWindowController controller;
        controller.window()->show();
        QCoreApplication::processEvents();
        // The history button, until the history has been drawn; milliseconds.
        const auto openHistory = [&controller] {
            QElapsedTimer clock;
            clock.start();
            controller.showLogWindow();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            controller.historyWC()->historyOutlineView()->viewport()->repaint();
            return double(clock.nsecsElapsed()) / 1e6;
        };
        if (mode == QStringLiteral("open")) {
            const double first = openHistory();
            const long firstPeak = peakKiB();
            controller.backButtonAction();
            QCoreApplication::processEvents();
            const double again = openHistory();
            std::printf("%.2f %ld %.2f %ld\n", first, firstPeak, again, peakKiB());
        } else {
            std::printf("%.2f %ld\n", 0.0, peakKiB());
        }
        std::fflush(stdout);
    }
    UserDefaults::setStandardOverride(nullptr);
    Bundle::setMainBundleOverride(QString());
    return 0;
}

// The first three figures of /proc/loadavg: how busy the machine was.
QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("unknown");
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "child")
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), argc, argv);

    QCoreApplication core(argc, argv);
    platform::setLogSink([](const QString &) {});
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QList<int> sizes;
    for (const QByteArray &part : QByteArray(argc > 2 ? argv[2] : "10000,50000").split(','))
        sizes << part.toInt();
    const int rounds = qEnvironmentVariableIsSet("ROUNDS") ? qEnvironmentVariableIntValue("ROUNDS") : 5;

    std::vector<pid_t> spinners;
    if (qEnvironmentVariableIntValue("BUSY") == 1) {
        for (unsigned i = 0; i < std::thread::hardware_concurrency(); ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long sink = 0;
                for (unsigned long n = 0;; ++n)
                    sink = n;
                (void)sink;
            }
            spinners.push_back(pid);
        }
    }

    historybench::Database database(folder);
    // The built bundle's images and settings, with the bench's history in place of the shipped one.
    QTemporaryDir bundleHome(folder + QStringLiteral("/bench_history_open-XXXXXX"));
    const QString bundle = bundleHome.filePath(QStringLiteral("Bench.app"));
    if (!benchbundle::copyTree(QStringLiteral(NULLWELL_INNER_BUNDLE), bundle)) {
        std::fprintf(stderr, "cannot copy the built bundle\n");
        return 1;
    }
    const QString storePath = bundle + QStringLiteral("/Contents/Resources/DataBase.db");

    std::printf("History pane, first opening and reopening; runs of 10 items; medians of %d rounds%s; load %s\n",
                rounds, spinners.empty() ? "" : ", every core busy", loadAverage().constData());
    const QString baseline = qEnvironmentVariable("BASELINE");
    std::printf("%7s | %8s %8s %10s | %9s | %8s %9s %9s %8s", "runs", "open ms", "floor ms", "open/floor",
                "reopen ms", "peak MB", "reopen MB", "reopen/1st", "alone MB");
    if (!baseline.isEmpty())
        std::printf(" | %8s %8s %9s %9s", "base ms", "base MB", "base re MB", "open/base");
    std::printf("\n");
    for (int runs : sizes) {
        database.fill(runs, 10);
        QFile::remove(storePath);
        QFile::copy(database.path(), storePath);
        std::vector<double> open, openPeak, reopen, reopenPeak, reopenGrowth, alone, floorTime, openOverFloor;
        std::vector<double> base, basePeak, baseReopenPeak, ratio;
        QStringList modes{QStringLiteral("open"), QStringLiteral("alone"), QStringLiteral("floor")};
        if (!baseline.isEmpty())
            modes << QStringLiteral("base");
        for (int round = 0; round < rounds; ++round) {
            // Which of this build and the earlier one goes first changes from round to round.
            if (!baseline.isEmpty() && round > 0)
                modes.swapItemsAt(0, 3);
            for (const QString &name : modes) {
                const QByteArray mode = name.toLatin1();
                const bool isBase = mode == "base";
                QProcess process;
                process.start(isBase ? baseline : QCoreApplication::applicationFilePath(),
                              {QStringLiteral("child"), isBase ? QStringLiteral("open") : name, bundle});
                process.waitForFinished(-1);
                const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
                // An earlier build's open may print the first opening only.
                if (fields.size() != 2 && !(fields.size() == 4 && (mode == "open" || isBase))) {
                    std::fprintf(stderr, "the %s process failed\n", mode.constData());
                    return 1;
                }
                const double ms = fields[0].toDouble();
                const double mb = fields[1].toDouble() / 1024.0;
                const double againMs = fields.size() == 4 ? fields[2].toDouble() : 0;
                const double againMb = fields.size() == 4 ? fields[3].toDouble() / 1024.0 : 0;
                if (mode == "open") {
                    open.push_back(ms);
                    openPeak.push_back(mb);
                    reopen.push_back(againMs);
                    reopenPeak.push_back(againMb);
                    reopenGrowth.push_back(againMb / mb);
                } else if (isBase) {
                    base.push_back(ms);
                    basePeak.push_back(mb);
                    baseReopenPeak.push_back(againMb);
                } else if (mode == "alone") {
                    alone.push_back(mb);
                } else {
                    floorTime.push_back(ms);
                }
            }
            // The floor of this round, taken beside the open: the ratio least moved by other work.
            openOverFloor.push_back(open.back() / floorTime.back());
            if (!baseline.isEmpty())
                ratio.push_back(open.back() / base.back());
        }
        std::printf("%7d | %8.1f %8.1f %10.2f | %9.1f | %8.1f %9.1f %9.2f %8.1f", runs, median(open),
                    median(floorTime), median(openOverFloor), median(reopen), median(openPeak), median(reopenPeak),
                    median(reopenGrowth), median(alone));
        if (!baseline.isEmpty())
            std::printf(" | %8.1f %8.1f %9.1f %9.2f", median(base), median(basePeak), median(baseReopenPeak),
                        median(ratio));
        std::printf("\n");
        if (qEnvironmentVariableIntValue("EACH") == 1) {
            const auto each = [](const char *name, const std::vector<double> &values) {
                std::printf("    %s, each round:", name);
                for (double value : values)
                    std::printf(" %.1f", value);
                std::printf("\n");
            };
            each("open ms", open);
            each("floor ms", floorTime);
            each("peak MB", openPeak);
            each("reopen MB", reopenPeak);
        }
        std::fflush(stdout);
    }
    for (pid_t pid : spinners) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return 0;
}
