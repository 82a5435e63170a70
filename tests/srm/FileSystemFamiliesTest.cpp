// What each family decides where there is no device to search (memory, network file systems, the
// FUSE drivers told apart by the mount table), and the exFAT fill's cover of removed names, tried
// on a real exFAT volume through its FUSE driver where one can be mounted.
#include "FileHelpers.h"
#include "common/ExfatStick.h"
#include "common/ImageSearch.h"
#include "fs/ExfatFamily.h"
#include "fs/FileSystemFamily.h"
#include "fs/FileSystemTable.h"
#include "fs/FuseFamily.h"
#include "fs/MemoryFamily.h"
#include "fs/MountInfo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

using srm::fs::ExfatFamily;
using srm::fs::FileSystemType;
using srm::fs::FuseFamily;
using srm::fs::MemoryFamily;
using srm::fs::MountInfo;
using testsupport::ImageSearch;

namespace {

std::string refusalOf(std::uint32_t magic)
{
    const FileSystemType &type = srm::fs::typeFor(magic);
    return type.family.untouchable(type);
}

// The same swap table seen by the family, for the length of a test.
struct SwapTable
{
    explicit SwapTable(const char *table) { MemoryFamily::setSwapTableForTests(table); }
    ~SwapTable() { MemoryFamily::setSwapTableForTests(nullptr); }
};

constexpr std::uint32_t kTmpfs = 0x01021994;
const char kHeading[] = "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n";

MountInfo mountLine(const std::string &line)
{
    MountInfo info;
    EXPECT_TRUE(MountInfo::find(line, 47, info)) << line;
    return info;
}

} // namespace

TEST(FileSystemFamilies, MemoryIsErasedOnlyWhileNothingSwapsToADisk)
{
    {
        const SwapTable none(kHeading);
        EXPECT_EQ(refusalOf(kTmpfs), "");
    }
    {
        const std::string zram = std::string(kHeading) + "/dev/zram0  partition\t4194300\t0\t100\n";
        const SwapTable compressed(zram.c_str());
        EXPECT_EQ(refusalOf(kTmpfs), "") << "compressed memory is no disk";
    }
    for (const char *area :
         {"/dev/sda2  partition\t8388604\t0\t-2\n", "/swap\\040file  file\t1048572\t0\t-3\n"}) {
        const std::string table = std::string(kHeading) + "/dev/zram0  partition\t4194300\t0\t100\n" + area;
        const SwapTable disk(table.c_str());
        const std::string reason = refusalOf(kTmpfs);
        EXPECT_NE(reason.find("swap"), std::string::npos) << area << reason;
        EXPECT_NE(reason.find("left alone"), std::string::npos) << reason;
    }
    // Memory the kernel never swaps out is plain.
    EXPECT_EQ(refusalOf(0x858458f6), "");
}

TEST(FileSystemFamilies, NetworkCopyOnWriteLogStructuredAndUnknownTypesAreRefusedWithWhatWouldSurvive)
{
    for (const std::uint32_t network : {0x6969u, 0xFF534D42u, 0xFE534D42u, 0x01021997u, 0x00c36400u})
        EXPECT_NE(refusalOf(network).find("another machine"), std::string::npos) << std::hex << network;
    EXPECT_NE(refusalOf(0x9123683e).find("names"), std::string::npos) << "btrfs";
    EXPECT_NE(refusalOf(0xF2F52010).find("names"), std::string::npos) << "f2fs";
    EXPECT_NE(refusalOf(0x3434).find("content and names"), std::string::npos) << "nilfs2";
    EXPECT_NE(refusalOf(0x7366746e).find("name"), std::string::npos) << "ntfs3";
    EXPECT_NE(refusalOf(0x12345678).find("does not know"), std::string::npos) << "a type nobody listed";
    // Erased: their families reach what a removal leaves.
    for (const std::uint32_t reached : {0xEF53u, 0x4d44u, 0x58465342u})
        EXPECT_EQ(refusalOf(reached), "") << std::hex << reached;
}

TEST(FileSystemFamilies, FuseDriversAreToldApartByTheirSubtypeOrWhatTheirDeviceHolds)
{
    const std::string exfatSector = std::string("\xEB\x76\x90", 3) + "EXFAT   " + std::string(5, '\0');
    const std::string ntfsSector = std::string("\xEB\x52\x90", 3) + "NTFS    " + std::string(5, '\0');
    const MountInfo block =
        mountLine("47 25 7:0 / /media/stick rw,nosuid,relatime shared:9 - fuseblk /dev/sdb1 rw,user_id=0\n");
    EXPECT_STREQ(FuseFamily::driverOf(block, exfatSector).name, "fuse (exFAT)");
    EXPECT_STREQ(FuseFamily::driverOf(block, ntfsSector).name, "fuse (NTFS)");
    EXPECT_STREQ(FuseFamily::driverOf(block, "").name, "fuse")
        << "a device that cannot be read proves nothing";
    EXPECT_STREQ(FuseFamily::driverOf(block, std::string(16, 'x')).name, "fuse");

    EXPECT_STREQ(
        FuseFamily::driverOf(mountLine("47 25 0:41 / /m rw - fuseblk.exfat /dev/sdb1 rw\n"), "").name,
        "fuse (exFAT)");
    EXPECT_STREQ(FuseFamily::driverOf(mountLine("47 25 0:41 / /m rw - fuse.ntfs-3g /dev/sdb1 rw\n"), "").name,
                 "fuse (NTFS)");
    // A bind names its folder below as its source; its subtype, when it gives one, says so too.
    EXPECT_STREQ(FuseFamily::driverOf(mountLine("47 25 0:41 / /m rw - fuse /home/a\\040b rw\n"), "").name,
                 "fuse (bind)");
    EXPECT_STREQ(FuseFamily::driverOf(mountLine("47 25 0:41 / /m rw - fuse.bindfs /srv rw\n"), "").name,
                 "fuse (bind)");
    EXPECT_STREQ(FuseFamily::driverOf(mountLine("47 25 0:41 / /m rw - fuse.sshfs me@host:/ rw\n"), "").name,
                 "fuse (network)");
    EXPECT_STREQ(FuseFamily::driverOf(mountLine("47 25 0:41 / /m rw - fuse.mystery mystery rw\n"), "").name,
                 "fuse");
    // The exFAT device's signature does not make a driver of another kind exFAT's.
    EXPECT_STREQ(
        FuseFamily::driverOf(mountLine("47 25 0:41 / /m rw - fuse.mystery /dev/sdb1 rw\n"), exfatSector).name,
        "fuse");
    for (const char *driver : {"fuse (NTFS)", "fuse (bind)", "fuse (network)", "fuse"}) {
        MountInfo info;
        info.type = "fuse";
        info.subtype = std::string(driver) == "fuse (NTFS)"      ? "ntfs"
                       : std::string(driver) == "fuse (bind)"    ? "bindfs"
                       : std::string(driver) == "fuse (network)" ? "sshfs"
                                                                 : "mystery";
        const FileSystemType &type = FuseFamily::driverOf(info, "");
        EXPECT_NE(type.family.untouchable(type).find("left alone"), std::string::npos) << driver;
    }
}

TEST(FileSystemFamilies, TheMountTableIsReadWithItsEscapesAndOptionalFields)
{
    const std::string table =
        "22 1 0:21 / /proc rw - proc proc rw\n"
        "47 25 7:3 /sub /media/my\\040stick rw shared:9 master:2 - fuseblk.exfat /dev/sdb1 rw\n";
    MountInfo info;
    ASSERT_TRUE(MountInfo::find(table, 47, info));
    EXPECT_EQ(info.root, "/sub");
    EXPECT_EQ(info.mountPoint, "/media/my stick");
    EXPECT_EQ(info.type, "fuseblk");
    EXPECT_EQ(info.subtype, "exfat");
    EXPECT_EQ(info.source, "/dev/sdb1");
    EXPECT_FALSE(MountInfo::find(table, 4, info));
    EXPECT_FALSE(MountInfo::find("47 25 7:3 / /m rw\n", 47, info)) << "no type after the separator";
}

// Free stretches of a folder (slots below 0x80; 0 never used, 0x41 a piece of a name) are covered
// exactly by sets of 3 to 19 slots, from their start to their last removed slot.
TEST(FileSystemFamilies, ExfatCoversEachStretchThatHoldsARemovedEntryExactly)
{
    using Slots = std::vector<std::uint8_t>;
    const auto removed = [](int sets, int size) {
        Slots part;
        for (int i = 0; i < sets; ++i) {
            part.push_back(0x05);
            part.push_back(0x40);
            for (int k = 2; k < size; ++k)
                part.push_back(0x41);
        }
        return part;
    };
    const auto live = [](int size) {
        Slots part{0x85, 0xC0};
        part.insert(part.end(), std::size_t(size - 2), 0xC1);
        return part;
    };
    const auto join = [](std::initializer_list<Slots> parts) {
        Slots all;
        for (const Slots &part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const auto sum = [](const std::vector<int> &sets) {
        int total = 0;
        for (const int set : sets) {
            EXPECT_GE(set, 3);
            EXPECT_LE(set, 19);
            total += set;
        }
        return total;
    };

    // Sets of 5, 5, 3 and 3 between two live files: sixteen slots, which sets of 5 from the top
    // down would leave one short (the end of a name).
    const Slots mixed = join({live(3), removed(2, 5), removed(2, 3), live(4)});
    EXPECT_EQ(ExfatFamily::coveringSets(mixed), std::vector<int>{16});
    // Longer than the largest set: parts as even as can be.
    const Slots many = join({removed(8, 5), live(3)});
    const std::vector<int> parts = ExfatFamily::coveringSets(many);
    EXPECT_EQ(sum(parts), 40);
    EXPECT_EQ(parts.size(), 3u);
    // At the end, covered up to the last removed slot; a short one reaches into what was never used.
    Slots tail = join({live(3), removed(1, 4)});
    tail.resize(tail.size() + 20, 0);
    EXPECT_EQ(ExfatFamily::coveringSets(tail), std::vector<int>{4});
    Slots shortTail = join({live(3), Slots{0x41}});
    shortTail.resize(shortTail.size() + 5, 0);
    EXPECT_EQ(ExfatFamily::coveringSets(shortTail), std::vector<int>{3});
    // Two stretches, in the folder's order; one of two slots between live files cannot be covered.
    const Slots two = join({removed(1, 3), live(3), Slots{0x40, 0x41}, live(3), removed(1, 6), live(3)});
    EXPECT_EQ(ExfatFamily::coveringSets(two), (std::vector<int>{3, 6}));
    EXPECT_EQ(ExfatFamily::uncoveredNames(two), (std::vector<std::size_t>{2, 13, 14, 15, 16}));
    EXPECT_TRUE(ExfatFamily::coveringSets(join({live(3), live(5)})).empty());
}

// Removed files with names of different lengths, between two that stay: afterwards no piece of any
// removed name is left on the device, and the throwaways are what the caller removes.
TEST(FileSystemFamilies, ExfatThroughFuseLeavesNoPieceOfARemovedNameBetweenFilesThatStay)
{
    testsupport::ExfatStick stick;
    if (!stick.mounted())
        GTEST_SKIP() << stick.error().toStdString();
    const QString mount = stick.mountPoint();
    const QString folder = mount + QStringLiteral("/DCIM");
    QDir().mkpath(folder);
    // Five slots, five, three, three: what a blind fill from the longest sets down would leave a
    // piece of. Then one that stays, then one more removed.
    const QStringList gone{QStringLiteral("Qzkwa-holiday-at-the-seaside-number-1.jpg"),
                           QStringLiteral("Qzkwb-holiday-at-the-seaside-number-2.jpg"),
                           QStringLiteral("Qzkwc-a.jpg"), QStringLiteral("Qzkwd-b.jpg")};
    writeFile(folder + QStringLiteral("/first-stays.jpg"), "a");
    for (const QString &name : gone)
        writeFile(folder + QLatin1Char('/') + name, "x");
    writeFile(folder + QStringLiteral("/last-stays.jpg"), "b");
    writeFile(folder + QStringLiteral("/Qzkwe-after-the-others.jpg"), "y");
    for (const QString &name : gone + QStringList{QStringLiteral("Qzkwe-after-the-others.jpg")})
        ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + name));

    const ExfatFamily family(ExfatFamily::Driver::Fuse);
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    EXPECT_EQ(family.unreachable(folderFd), "");
    std::vector<std::string> throwaways;
    EXPECT_TRUE(family.fillFreedEntries(folderFd, throwaways)) << family.notFilled(errno);
    EXPECT_FALSE(throwaways.empty());
    for (const std::string &name : throwaways)
        EXPECT_EQ(::unlinkat(folderFd, name.c_str(), 0), 0) << name;
    EXPECT_TRUE(family.sync(folderFd));
    ::close(folderFd);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{QStringLiteral("first-stays.jpg"), QStringLiteral("last-stays.jpg")}));
    stick.unmount();

    ImageSearch::Copies names;
    ASSERT_TRUE(ImageSearch::count(stick.image(), ImageSearch::nameForms("Qzkw"), names));
    EXPECT_EQ(names.total(), 0);
    ImageSearch::Copies kept;
    ASSERT_TRUE(ImageSearch::count(stick.image(), ImageSearch::nameForms("first-stays"), kept));
    EXPECT_GT(kept.total(), 0) << "the search finds what is there";
}
