// The tool's --version: it answers and erases nothing, whatever else the command line holds.
#include "FileHelpers.h"

#include "base/Version.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

// Exit code and standard output of one run of the tool; standard error is not kept.
struct Answer
{
    // Stays -1 when the tool did not end normally, for example killed by a signal, so a crash
    // never passes as an exit code of 0.
    int exitCode = -1;
    QString output;
};

// Runs the built tool with the given arguments in folder, or in this process's working folder when
// folder is empty, and waits up to a minute for it.
Answer runTool(const QStringList &arguments, const QString &folder = QString())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(NULLWELL_RESOURCES "/srm"), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput())};
}

} // namespace

TEST(SrmVersion, AnswersTheProgramsVersionAndLeavesEveryFileGiven)
{
    QTemporaryDir dir;
    const QString kept = writeFile(dir.filePath(QStringLiteral("kept.txt")));
    const QString expected = QStringLiteral("srm (Ostrivan Nullwell) %1\n").arg(QLatin1String(base::kVersion));
    // Three command lines: the option alone, with options before it and a real file after it, and
    // with recursion and batching asked for; each must print exactly the version line and exit
    // with 0.
    for (const QStringList &arguments : {QStringList{QStringLiteral("--version")},
                                         QStringList{QStringLiteral("-fsz"), QStringLiteral("--version"), kept},
                                         QStringList{QStringLiteral("-rf"), QStringLiteral("--batch"),
                                                     QStringLiteral("--version")}}) {
        const Answer answer = runTool(arguments);
        EXPECT_EQ(answer.exitCode, 0) << arguments.join(' ').toStdString();
        EXPECT_EQ(answer.output, expected) << arguments.join(' ').toStdString();
    }
    // The file named on the second command line is still there, so the version answer erased
    // nothing.
    EXPECT_TRUE(existsNoFollow(kept));
    EXPECT_TRUE(runTool({QStringLiteral("--help")}).output.contains(QStringLiteral("--version")));

    // After "--", or after the first path, it is a name like any other.
    const QString named = writeFile(dir.filePath(QStringLiteral("--version")));
    // Run inside dir so that the relative name "--version" is the file just written there; "--"
    // ends the options.
    const Answer erased =
        runTool({QStringLiteral("-fsz"), QStringLiteral("--"), QStringLiteral("--version")}, dir.path());
    EXPECT_EQ(erased.exitCode, 0);
    // An erase that succeeds prints nothing on standard output, unlike the version answer.
    EXPECT_TRUE(erased.output.isEmpty());
    EXPECT_FALSE(existsNoFollow(named));
}
