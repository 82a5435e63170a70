// What an erase leaves on each file system the kernel offers, searched on the raw device: either
// nothing of the chosen files survives (content, names, attribute values, journal and log copies
// included), or every one of them is refused untouched with the reason. A plain rm beside each run
// shows that the search finds what is there. Types the host's kernel lacks run inside the user-mode
// kernel. A refusal names what would have survived. Types with no device to search (tmpfs, network
// file systems) are decided without one: FileSystemFamiliesTest.
#include "FsEvidence.h"

#include <gtest/gtest.h>

namespace {

// survives: what the reason of a refusal must name.
void expectErasedOrRefused(const FsEvidence::Setup &setup, const char *survives = "")
{
    FsEvidence evidence(setup);
    if (const QString why = evidence.unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    if (!evidence.run() && evidence.unavailable())
        GTEST_SKIP() << evidence.error().toStdString();
    ASSERT_TRUE(evidence.error().isEmpty()) << evidence.error().toStdString();
    evidence.expectErasedOrRefused(QString::fromUtf8(survives));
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

// The log is written round once at the end of the run: nothing it held before is left in it.
TEST(FileSystemEvidence, XfsLeavesNothing)
{
    expectErasedOrRefused(onHost("xfs", 320));
}

TEST(FileSystemEvidence, BtrfsWithCopyOnWriteIsRefused)
{
    expectErasedOrRefused(onHost("btrfs", 128), "old copies");
}

// Content kept in place is no help: btrfs copies its metadata, names included, on every change.
TEST(FileSystemEvidence, BtrfsWithoutCopyOnWriteIsRefusedForTheCopiesOfItsNames)
{
    FsEvidence::Setup setup = onHost("btrfs", 128);
    setup.noCopyOnWrite = true;
    expectErasedOrRefused(setup, "names");
}

TEST(FileSystemEvidence, OverlayIsRefused)
{
    expectErasedOrRefused(onHost("overlay"), "lower one");
}

TEST(FileSystemEvidence, ExfatThroughFuseLeavesNothing)
{
    expectErasedOrRefused(onHost("exfat"));
}

TEST(FileSystemEvidence, NtfsThroughFuseIsRefused)
{
    expectErasedOrRefused(onHost("ntfs-3g"), "name");
}

// A FUSE bind passes removals on to the file system below, whose journal and folders keep the
// names out of the bind's reach: refused, and the files below stay whole.
TEST(FileSystemEvidence, AFuseBindIsRefusedForTheNamesItWouldLeaveBelow)
{
    expectErasedOrRefused(onHost("bindfs"), "names removed through it stay");
}

TEST(FileSystemEvidence, Ntfs3IsRefused)
{
    // Neither this machine's kernel nor the user-mode one has the driver: skipped with that reason
    // where it is missing.
    expectErasedOrRefused(onHost("ntfs3"), "name");
}

TEST(FileSystemEvidence, VfatLeavesNothing)
{
    expectErasedOrRefused(inside("vfat"));
}

TEST(FileSystemEvidence, F2fsIsRefused)
{
    expectErasedOrRefused(inside("f2fs"), "names");
}

TEST(FileSystemEvidence, Nilfs2IsRefused)
{
    expectErasedOrRefused(inside("nilfs2", 160), "content and names");
}
