// A device that fails the tool's writes must fail the file, with the reason, and keep it: an erase
// the disk refused is no erase. The device-mapper targets run inside the user-mode kernel.
#include "common/UmlMachine.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

using testsupport::UmlMachine;

TEST(WriteErrors, ADeviceThatFailsTheWritesFailsTheFileWithTheReasonAndKeepsIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make images";
    if (const QString why = UmlMachine::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir scratch;
    const QString disk = scratch.filePath(QStringLiteral("disk.img"));
    QFile image(disk);
    ASSERT_TRUE(image.open(QIODevice::WriteOnly) && image.resize(64 << 20));
    image.close();
    const QString script = QStringLiteral("env 'NW_TOOL=" NULLWELL_RESOURCES
                                          "/srm' NW_CONTENT=NWCwriteerror sh '" NULLWELL_SOURCE_DIR
                                          "/tests/fs/write-errors.sh'\n");
    const UmlMachine::Result result = UmlMachine::run(scratch.path(), script, {disk});
    if (!result.ran)
        GTEST_SKIP() << "the user-mode kernel did not run: " << result.console.right(1000).toStdString();
    ASSERT_EQ(result.status, 0) << result.output.toStdString();
    std::printf("%s\n", result.output.toLocal8Bit().constData());

    // The error target over the file's own blocks; dm-flakey refusing every write.
    for (const char *device : {"error-target", "flakey-error-writes"}) {
        const QRegularExpression line(QString::fromLatin1(device) +
                                      QStringLiteral(" status=(\\d+) kept=(\\w+)\\n((?:srm: .*\\n)*)"));
        const QRegularExpressionMatch match = line.match(result.output);
        ASSERT_TRUE(match.hasMatch()) << device << ": " << result.output.toStdString();
        EXPECT_EQ(match.captured(1), QStringLiteral("1")) << device;
        EXPECT_EQ(match.captured(2), QStringLiteral("yes")) << device << ": the file was removed";
        EXPECT_TRUE(match.captured(3).contains(QStringLiteral("/run/mnt/marked.txt: ")) &&
                    match.captured(3).contains(QStringLiteral("Input/output error")))
            << device << ": " << match.captured(3).toStdString();
    }
}
