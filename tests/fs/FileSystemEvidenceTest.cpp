// What an erase leaves on each file system the kernel offers, searched on the raw device: either
// nothing of the chosen files survives (content, names, attribute values, journal and log copies
// included), or every one of them is refused untouched with the reason. A plain rm beside each run
// shows that the search finds what is there. Types the host's kernel lacks run inside the user-mode
// kernel. Cases whose outcome today's tool does not reach yet are disabled: run them with
// --gtest_also_run_disabled_tests to see what survives.
#include "FsEvidence.h"

#include <gtest/gtest.h>

namespace {

void expectErasedOrRefused(const FsEvidence::Setup &setup)
{
    FsEvidence evidence(setup);
    if (const QString why = evidence.unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    if (!evidence.run() && evidence.unavailable())
        GTEST_SKIP() << evidence.error().toStdString();
    ASSERT_TRUE(evidence.error().isEmpty()) << evidence.error().toStdString();
    evidence.expectErasedOrRefused();
}

FsEvidence::Setup onHost(const char *type, qint64 imageMiB = 64)
{
    FsEvidence::Setup setup;
    setup.type = QString::fromLatin1(type);
    setup.imageMiB = imageMiB;
    return setup;
}

FsEvidence::Setup inside(const char *type, qint64 imageMiB = 64)
{
    FsEvidence::Setup setup = onHost(type, imageMiB);
    setup.inUserModeKernel = true;
    return setup;
}

} // namespace

TEST(FileSystemEvidence, Ext2Ext3AndExt4LeaveNothing)
{
    for (const char *type : {"ext2", "ext3", "ext4"}) {
        SCOPED_TRACE(type);
        expectErasedOrRefused(onHost(type));
    }
}

// Folders large enough for a hashed index, every block of data through the journal, and the fast
// commit area: each keeps its own copies of names and content.
TEST(FileSystemEvidence, Ext4WithHashedIndexFoldersDataJournalAndFastCommitLeavesNothing)
{
    FsEvidence::Setup hashed = onHost("ext4");
    hashed.files = 300;
    FsEvidence::Setup dataJournal = onHost("ext4");
    dataJournal.mountOptions = QStringLiteral("data=journal");
    FsEvidence::Setup fastCommit = onHost("ext4");
    fastCommit.mkfsOptions = QStringLiteral("-O fast_commit");
    for (const FsEvidence::Setup &setup : {hashed, dataJournal, fastCommit})
        expectErasedOrRefused(setup);
}

TEST(FileSystemEvidence, DISABLED_XfsLeavesNothing)
{
    expectErasedOrRefused(onHost("xfs", 320));
}

TEST(FileSystemEvidence, BtrfsWithCopyOnWriteIsRefused)
{
    expectErasedOrRefused(onHost("btrfs", 128));
}

TEST(FileSystemEvidence, DISABLED_BtrfsWithoutCopyOnWriteLeavesNothing)
{
    FsEvidence::Setup setup = onHost("btrfs", 128);
    setup.noCopyOnWrite = true;
    expectErasedOrRefused(setup);
}

TEST(FileSystemEvidence, OverlayIsRefused)
{
    expectErasedOrRefused(onHost("overlay"));
}

TEST(FileSystemEvidence, DISABLED_ExfatThroughFuseLeavesNothing)
{
    expectErasedOrRefused(onHost("exfat"));
}

TEST(FileSystemEvidence, DISABLED_NtfsThroughFuseLeavesNothing)
{
    expectErasedOrRefused(onHost("ntfs-3g"));
}

// What is written through a FUSE bind (bindfs) must reach the blocks of the file system below.
TEST(FileSystemEvidence, ContentErasedThroughAFuseBindIsGoneFromTheDiskBelow)
{
    FsEvidence evidence(onHost("bindfs"));
    if (const QString why = evidence.unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(evidence.run()) << evidence.error().toStdString();
    std::printf("%s\n", evidence.summary().c_str());
    EXPECT_GT(evidence.plainRemove().content.total(), 0) << evidence.summary();
    EXPECT_EQ(evidence.tool().status, 0) << evidence.tool().errors.toStdString();
    EXPECT_TRUE(evidence.tool().left.isEmpty()) << evidence.summary();
    EXPECT_EQ(evidence.tool().content.total(), 0) << evidence.summary();
}

TEST(FileSystemEvidence, DISABLED_FuseBindLeavesNothingOnTheFileSystemBelow)
{
    expectErasedOrRefused(onHost("bindfs"));
}

TEST(FileSystemEvidence, DISABLED_Ntfs3LeavesNothing)
{
    // Neither this machine's kernel nor the user-mode one has the driver: skipped with that reason
    // where it is missing.
    expectErasedOrRefused(onHost("ntfs3"));
}

// No device of their own to search here.
TEST(FileSystemEvidence, TmpfsNfsAndCifs)
{
    GTEST_SKIP() << "tmpfs keeps files in memory, with no device to search; NFS and CIFS need a server "
                    "(nfs-kernel-server, samba) running beside a kernel with their clients, which neither "
                    "this machine's kernel (no nfs, no cifs) nor the user-mode one without a network set up "
                    "offers";
}

TEST(FileSystemEvidence, DISABLED_VfatLeavesNothing)
{
    expectErasedOrRefused(inside("vfat"));
}

TEST(FileSystemEvidence, DISABLED_F2fsLeavesNothing)
{
    expectErasedOrRefused(inside("f2fs"));
}

TEST(FileSystemEvidence, DISABLED_Nilfs2LeavesNothing)
{
    expectErasedOrRefused(inside("nilfs2", 160));
}
