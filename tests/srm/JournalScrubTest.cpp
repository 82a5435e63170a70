// The journal scrub on a real ext4 (journal on, 4 KiB blocks): how often it writes the journal home
// and clears it, and that a run lets go of the file systems it touched (these need root and loop
// devices); and how a removal put off to the end of the run is judged.
#include "JournalScrub.h"

#include "FileHelpers.h"
#include "common/LoopImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

using testsupport::LoopImage;

int openFolder(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

TEST(JournalScrub, OneClearingPerTouchedFileSystemAndNothingHeldAfterTheRun)
{
    if (const QString why = LoopImage::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir folder;
    LoopImage image(folder.path());
    ASSERT_TRUE(image.mounted()) << image.error().toStdString();
    QDir(image.mountPoint()).mkpath(QStringLiteral("a/b"));
    const int a = openFolder(image.mountPoint() + QStringLiteral("/a"));
    const int b = openFolder(image.mountPoint() + QStringLiteral("/a/b"));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);

    srm::JournalScrub scrub;
    std::string reason;
    EXPECT_TRUE(scrub.settle(a, reason));
    EXPECT_EQ(scrub.checkpoints(), 0) << "nothing touched, nothing to write home";
    scrub.touch(a);
    scrub.touch(b);
    struct stat untouched
    {
    };
    ASSERT_EQ(::fstat(b, &untouched), 0);
    untouched.st_ino += 1000;
    EXPECT_TRUE(scrub.settle(a, reason, &untouched));
    EXPECT_EQ(scrub.checkpoints(), 0) << "only the touched folder's removal waits for the journal";
    EXPECT_TRUE(scrub.settle(a, reason));
    EXPECT_EQ(scrub.checkpoints(), 1);

    // A removed folder stays allocated until the end of the run, which then lets go of everything.
    ASSERT_TRUE(scrub.holdUntilHome(b));
    ::close(b);
    ASSERT_EQ(::rmdir(QFile::encodeName(image.mountPoint() + QStringLiteral("/a/b")).constData()), 0);
    ::close(a);
    EXPECT_FALSE(image.unmount()) << "the run still holds the file system";
    EXPECT_TRUE(scrub.finish());
    EXPECT_EQ(scrub.clearings(), 1) << "one clearing of the journal per run, however many touches";
    EXPECT_TRUE(image.unmount()) << "nothing of the run keeps the file system busy";
}

TEST(JournalScrub, ManyHeldObjectsWriteTheJournalHomeOnceInAWhileNotPerObject)
{
    if (const QString why = LoopImage::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir folder;
    LoopImage image(folder.path());
    ASSERT_TRUE(image.mounted()) << image.error().toStdString();
    const int root = openFolder(image.mountPoint());
    ASSERT_GE(root, 0);
    srm::JournalScrub scrub;
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(scrub.holdUntilHome(root));
    EXPECT_EQ(scrub.checkpoints(), 1);
    EXPECT_TRUE(scrub.finish(false));
    EXPECT_EQ(scrub.clearings(), 0) << "a batch leaves the clearing to its caller";
    ::close(root);
    EXPECT_TRUE(image.unmount());
}

TEST(JournalScrub, ARemovalPutOffIsJudgedByItsOwnEntryNotByWhatTookItsNameMeanwhile)
{
    QTemporaryDir dir;
    const QString chosen = writeFile(dir.filePath(QStringLiteral("chosen")), "chosen");
    const int folder = openFolder(dir.path());
    ASSERT_GE(folder, 0);
    struct stat examined
    {
    };
    ASSERT_EQ(::fstatat(folder, "chosen", &examined, AT_SYMLINK_NOFOLLOW), 0);

    // Any file system stands in for one that puts removals off to the end of the run.
    srm::JournalScrub::setRemovalsPutOffEverywhere(true);
    std::string outcome = "not told";
    {
        srm::JournalScrub scrub;
        scrub.setRemovalsDeferred(true);
        EXPECT_TRUE(scrub.deferEntryRemoval(folder, "chosen", examined,
                                            [&](const std::string &reason) { outcome = reason; }));
        EXPECT_FALSE(existsNoFollow(chosen)) << "renamed at once";
        // The name is free: another entry put off in the same folder may draw it as its random
        // name, or someone puts a file of their own there.
        writeFile(chosen, "someone else's");
        EXPECT_TRUE(scrub.finish());
    }
    srm::JournalScrub::setRemovalsPutOffEverywhere(false);
    ::close(folder);
    EXPECT_EQ(outcome, "") << "the entry put off went";
    EXPECT_EQ(readFile(chosen), "someone else's");
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("chosen")});
}

TEST(JournalScrub, NoEntryPutOffTakesTheNameAnotherOneLeft)
{
    // One-letter names, so that random names of the same length often meet the ones left free; a
    // round where none does proves nothing, so there are many.
    const QStringList names{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    srm::JournalScrub::setRemovalsPutOffEverywhere(true);
    for (int round = 0; round < 20; ++round) {
        QTemporaryDir dir;
        for (const QString &name : names)
            writeFile(dir.filePath(name), "chosen");
        const int folder = openFolder(dir.path());
        ASSERT_GE(folder, 0);
        srm::JournalScrub scrub;
        scrub.setRemovalsDeferred(true);
        for (const QString &name : names) {
            struct stat examined
            {
            };
            ASSERT_EQ(::fstatat(folder, name.toLatin1().constData(), &examined, AT_SYMLINK_NOFOLLOW), 0);
            ASSERT_TRUE(scrub.deferEntryRemoval(folder, name.toStdString(), examined, {}));
        }
        for (const QString &name : names)
            EXPECT_FALSE(existsNoFollow(dir.filePath(name)))
                << "round " << round << ": " << name.toStdString();
        EXPECT_TRUE(scrub.finish());
        ::close(folder);
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
    }
    srm::JournalScrub::setRemovalsPutOffEverywhere(false);
}
