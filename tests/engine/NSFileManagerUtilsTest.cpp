/*
 * Tests solid-state detection against a fake sysfs tree, whose root is swapped in through
 * setSysfsRoot before each fixture test and reset after. A device number resolves through a
 * dev/block/major:minor link to a device folder. A partition takes its disk's answer, and stacked
 * devices such as device-mapper and RAID are followed down through their slaves links, at most
 * nine steps, with queue/rotational 0 meaning solid state. A cache keeps the first answer for each
 * device. The folder-size and folder-creation helpers are covered as well.
 */
#include "NSFileManagerUtils.h"
#include "DormantFileManagerUtils.h"
#include "SolidStateCache.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// A fake sysfs: devices under devices/, their numbers linked from dev/block/ as the kernel does.
class FakeSysfs : public ::testing::Test
{
protected:
    void SetUp() override { NSFileManagerUtils::setSysfsRoot(m_root.path()); }
    void TearDown() override { NSFileManagerUtils::setSysfsRoot(QString()); }

    // Creates the device folder under devices/; when rotational is given it is written with a
    // newline into queue/rotational, otherwise the device has no flag of its own.
    QString device(const QString &relative, const char *rotational = nullptr)
    {
        const QString path = m_root.filePath(QStringLiteral("devices/") + relative);
        QDir().mkpath(path);
        if (rotational) {
            QDir().mkpath(path + QStringLiteral("/queue"));
            write(path + QStringLiteral("/queue/rotational"), QByteArray(rotational) + "\n");
        }
        return path;
    }
    // A partition is a device folder with a partition file and no rotational flag, so its answer
    // has to come from the disk folder enclosing it.
    QString partition(const QString &relative)
    {
        const QString path = device(relative);
        write(path + QStringLiteral("/partition"), "1\n");
        return path;
    }
    // Links dev/block/major:minor to the device by a relative path; for 8:1 the link holds
    // ../../devices/pci0/block/sda/sda1.
    void number(const QString &devicePath, unsigned major, unsigned minor)
    {
        QDir().mkpath(m_root.filePath(QStringLiteral("dev/block")));
        const QString link = m_root.filePath(QStringLiteral("dev/block/%1:%2").arg(major).arg(minor));
        QFile::link(QDir(m_root.filePath(QStringLiteral("dev/block"))).relativeFilePath(devicePath), link);
    }
    // Puts an absolute link to member into holder/slaves, named after the member's folder.
    void slave(const QString &holder, const QString &member)
    {
        QDir().mkpath(holder + QStringLiteral("/slaves"));
        QFile::link(member, holder + QStringLiteral("/slaves/") + QFileInfo(member).fileName());
    }
    // Overwrites the file with the bytes; failures to open or write are not checked.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    QTemporaryDir m_root;
};

} // namespace

TEST_F(FakeSysfs, PartitionAnswersWhatItsDiskReports)
{
    device(QStringLiteral("pci0/block/sda"), "0");
    // sda1 takes sda's rotational 0 and answers true; sdb1 under sdb with 1 answers false; nvme0n1
    // is a whole disk and reads its own flag.
    number(partition(QStringLiteral("pci0/block/sda/sda1")), 8, 1);
    device(QStringLiteral("pci0/block/sdb"), "1");
    number(partition(QStringLiteral("pci0/block/sdb/sdb1")), 8, 17);
    number(device(QStringLiteral("pci0/nvme/nvme0n1"), "0"), 259, 0); // a whole disk, no partition
    EXPECT_TRUE(NSFileManagerUtils::isSolidStateDevice(8, 1));
    EXPECT_FALSE(NSFileManagerUtils::isSolidStateDevice(8, 17));
    EXPECT_TRUE(NSFileManagerUtils::isSolidStateDevice(259, 0));
}

TEST_F(FakeSysfs, CacheProbesEachDeviceOnceAndNewCachesAskAfresh)
{
    const QString disk = device(QStringLiteral("pci0/block/sde"), "0");
    number(disk, 8, 64);
    SolidStateCache cache;
    EXPECT_TRUE(cache.isSolidStateDevice(makedev(8, 64)));
    // The disk turns rotational after the first query, so a second true can only come from the
    // cached answer, while a fresh cache reads the new 1.
    write(disk + QStringLiteral("/queue/rotational"), "1\n");
    EXPECT_TRUE(cache.isSolidStateDevice(makedev(8, 64))) << "answered from the cache";
    EXPECT_FALSE(SolidStateCache().isSolidStateDevice(makedev(8, 64)));
    // 0:42 has no dev/block link, so there is no device to ask.
    EXPECT_FALSE(cache.isSolidStateDevice(makedev(0, 42))) << "no block device, no drive";
    EXPECT_FALSE(cache.isSolidState(QFile::encodeName(m_root.filePath(QStringLiteral("absent")))));
}

TEST_F(FakeSysfs, DeviceMapperAndRaidReachTheDisksUnderThem)
{
    const QString ssd = device(QStringLiteral("pci0/block/sdc"), "0");
    const QString hdd = device(QStringLiteral("pci0/block/sdd"), "1");
    // dm-0 reports 1 yet the expected answer is true, so a stacked device's own flag yields to its
    // member sdc2, whose disk sdc reports 0.
    const QString crypt = device(QStringLiteral("virtual/block/dm-0"), "1"); // older kernels say 1 for dm
    slave(crypt, partition(QStringLiteral("pci0/block/sdc/sdc2")));
    number(crypt, 253, 0);
    EXPECT_TRUE(NSFileManagerUtils::isSolidStateDevice(253, 0));

    const QString raid = device(QStringLiteral("virtual/block/md0"));
    slave(raid, hdd);
    number(raid, 9, 0);
    // md0 has no flag of its own and its only member sdd is rotational, so the answer is false.
    EXPECT_FALSE(NSFileManagerUtils::isSolidStateDevice(9, 0));
    (void)ssd;
}

TEST_F(FakeSysfs, WalkStopsAfterNineStepsAndMissingDevicesAnswerNo)
{
    // dm-0 -> dm-1 -> ... -> dm-N -> sda (solid state): N+1 steps up from dm-0.
    const auto chain = [&](int length, unsigned minor) {
        QString top;
        QString previous = device(QStringLiteral("pci1/block/sd%1").arg(minor), "0");
        for (int i = length - 1; i >= 0; --i) {
            const QString node = device(QStringLiteral("virtual/block/c%1-dm-%2").arg(minor).arg(i));
            slave(node, previous);
            previous = node;
        }
        number(previous, 253, minor);
    };
    chain(9, 9);   // the disk is the ninth step
    chain(10, 10); // the tenth
    EXPECT_TRUE(NSFileManagerUtils::isSolidStateDevice(253, 9));
    // With ten stacked nodes the disk is the tenth step, past the limit, so the answer is false
    // although the disk is solid state.
    EXPECT_FALSE(NSFileManagerUtils::isSolidStateDevice(253, 10));

    testsupport::LogCapture log;
    // 8:99 has no link at all, which is logged as the disk-lookup failure.
    EXPECT_FALSE(NSFileManagerUtils::isSolidStateDevice(8, 99));
    EXPECT_TRUE(log.contains(QStringLiteral("Could not find io classes of disk")));

    const QString broken = device(QStringLiteral("virtual/block/dm-7"), "1");
    QDir().mkpath(broken + QStringLiteral("/slaves"));
    // dm-7's only slave points nowhere, so stepping to its member fails and logs the parent-entry
    // message.
    QFile::link(QStringLiteral("/nonexistent/sdz"), broken + QStringLiteral("/slaves/sdz"));
    number(broken, 253, 7);
    EXPECT_FALSE(NSFileManagerUtils::isSolidStateDevice(253, 7));
    EXPECT_TRUE(log.contains(QStringLiteral("Error while getting parent service entry")));

    // Here the link exists but the device folder it names does not, which logs a different message
    // from a missing link.
    QFile::link(QStringLiteral("../../devices/gone"), m_root.filePath(QStringLiteral("dev/block/8:200")));
    EXPECT_FALSE(NSFileManagerUtils::isSolidStateDevice(8, 200));
    EXPECT_TRUE(log.contains(QStringLiteral("Can't iterate services")));
}

TEST_F(FakeSysfs, PathIsMatchedThroughItsFileSystemsDevice)
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("f"));
    FakeSysfs::write(path, "x");
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Pseudo file systems such as tmpfs report major number 0 and have no block device to map.
    if (::major(info.st_dev) == 0)
        GTEST_SKIP() << "the temporary folder has no block device";
    // The fake device gets the real device number of the temporary file system, so isSolidState
    // has to stat the path and look up its st_dev.
    number(device(QStringLiteral("pci0/block/vtest"), "0"), ::major(info.st_dev), ::minor(info.st_dev));
    EXPECT_TRUE(NSFileManagerUtils::isSolidState(QFile::encodeName(path).constData()));

    testsupport::LogCapture log;
    EXPECT_FALSE(NSFileManagerUtils::isSolidState("/definitely/not/here"));
    EXPECT_FALSE(NSFileManagerUtils::isSolidState(""));
    // Each of the two failed lookups writes exactly one log line.
    EXPECT_EQ(log.lines().size(), 2);
}

TEST(DormantFileManagerUtils, FolderSizeIsTheSumOfLogicalSizesWithoutFollowingLinks)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("many"));
    QDir().mkpath(folder + QStringLiteral("/sub/deeper"));
    // The flat files add 1+2+…+300 = 45150 bytes, and the nested file adds 5000 more.
    quint64 expected = 0;
    for (int i = 1; i <= 300; ++i) {
        QFile file(folder + QStringLiteral("/f%1").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(i, 'x'));
        expected += quint64(i);
    }
    QFile deep(folder + QStringLiteral("/sub/deeper/d"));
    deep.open(QIODevice::WriteOnly);
    deep.write(QByteArray(5000, 'y'));
    deep.close();
    expected += 5000;
    // A sparse file counts its logical length, not its blocks.
    QFile sparse(folder + QStringLiteral("/sparse"));
    sparse.open(QIODevice::WriteOnly);
    // resize extends the file without writing data, so its logical size is 10 MiB while it has
    // almost no blocks.
    sparse.resize(10 * 1024 * 1024);
    sparse.close();
    expected += 10 * 1024 * 1024;
    // A link inside counts as itself (its target's path length), not as the big file it names.
    const QString big = dir.filePath(QStringLiteral("big"));
    QFile bigFile(big);
    bigFile.open(QIODevice::WriteOnly);
    bigFile.write(QByteArray(100000, 'z'));
    bigFile.close();
    QFile::link(big, folder + QStringLiteral("/link"));
    // A symbolic link's lstat size is the byte length of the target path it stores.
    expected += quint64(QFile::encodeName(big).size());

    EXPECT_EQ(DormantFileManagerUtils::fileSize(folder), expected);
    // A file or a link passed directly answers with its own size, the link again with its stored
    // path length.
    EXPECT_EQ(DormantFileManagerUtils::fileSize(folder + QStringLiteral("/f300")), 300u);
    EXPECT_EQ(DormantFileManagerUtils::fileSize(folder + QStringLiteral("/link")),
              quint64(QFile::encodeName(big).size()));

    testsupport::LogCapture log;
    // A missing path gives 0 and logs the reference failure.
    EXPECT_EQ(DormantFileManagerUtils::fileSize(dir.filePath(QStringLiteral("missing"))), 0u);
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to create FSRef.")));
}

TEST(DormantFileManagerUtils, CreatesMissingParentsWithTheGivenMode)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a/b/c"));
    // The mode comes from the attribute map under NSFilePosixPermissions; 0700 is an octal
    // literal.
    EXPECT_TRUE(DormantFileManagerUtils::createDirectoryAtPathWithIntermediateDirectories(
        target, {{QStringLiteral("NSFilePosixPermissions"), 0700}}));
    EXPECT_TRUE(QFileInfo(target).isDir());
    struct stat info
    {
    };
    ::stat(QFile::encodeName(dir.filePath(QStringLiteral("a/b"))).constData(), &info);
    // It is checked on the intermediate a/b, so the mode applies to each parent created along the
    // way, not only to the last folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Existing folders and trailing slashes are fine; the answer is always yes.
    EXPECT_TRUE(DormantFileManagerUtils::createDirectoryAtPathWithIntermediateDirectories(
        target + QStringLiteral("/"), {}));
    // Even an empty path answers true.
    EXPECT_TRUE(DormantFileManagerUtils::createDirectoryAtPathWithIntermediateDirectories(QString(), {}));
}
