// Files the kernel holds for itself, with a real loop device and a real swap file. Needs root and
// loop devices; skipped with a message elsewhere.
#include "KernelHeld.h"
#include "FileHelpers.h"
#include "common/LoopImage.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using srm::KernelHeld;
using testsupport::LoopImage;

namespace {

struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
};

// Follows symlinks. If stat fails it returns the zero pair, and callers pass that on to KernelHeld
// unchecked.
Identity identityOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino};
}

// Opens the path with the given flags plus O_CLOEXEC, then stats it by name while the descriptor
// is still open, so both refer to the same file. An empty result means the file is not held, so a
// failed open returns "cannot open" instead; that way a missing file never passes an EXPECT_EQ
// against "".
std::string reasonFor(const QString &path, int flags = O_RDONLY)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return "cannot open";
    const Identity identity = identityOf(path);
    std::string reason = KernelHeld::reason(fd, identity.device, identity.inode);
    ::close(fd);
    return reason;
}

// Waits up to 60 s and returns only trimmed standard output; the exit status is ignored. Callers
// detect a failed losetup by checking that the output does not start with /dev/loop.
QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// What the tool made of one file, asked once by name and once in batch mode as the worker lists it.
struct ToolAnswers
{
    // Stays -1 when the process crashed or timed out, because an exit code means nothing unless
    // the exit was normal.
    int byName = -1;
    QString errors;
    int batch = -1;
    QByteArray answer; // the batch's line
};

// Runs srm twice on the same path: once with the path as an argument, and once in --batch mode
// with the path written to stdin as a NUL-terminated listed entry. Closing the write channel gives
// the batch run end of input. The batch answer starts with the entry's index, which is 0 for this
// single entry.
ToolAnswers askTheTool(const QString &path)
{
    ToolAnswers answers;
    QProcess tool;
    tool.start(QStringLiteral(NULLWELL_RESOURCES "/srm"), {QStringLiteral("-fsz"), path});
    tool.waitForFinished(120000);
    answers.byName = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    answers.errors = QString::fromLocal8Bit(tool.readAllStandardError());
    QProcess batch;
    batch.start(QStringLiteral(NULLWELL_RESOURCES "/srm"),
                {QStringLiteral("-fsz"), QStringLiteral("--batch")});
    batch.write(listed(QFile::encodeName(path)) + '\0');
    batch.closeWriteChannel();
    batch.waitForFinished(120000);
    answers.batch = batch.exitStatus() == QProcess::NormalExit ? batch.exitCode() : -1;
    answers.answer = batch.readAllStandardOutput().trimmed();
    return answers;
}

// Gives the SHA-256 of the whole file, or an empty array if it cannot be opened or read. Matching
// digests before and after show the tool wrote nothing.
QByteArray digestOf(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

// Detaches or turns off what a test attached, whatever the test's outcome.
struct Undo
{
    QString program;
    QStringList arguments;
    // Runs the command only when a program was set. Because it runs from a destructor, it also
    // runs when a fatal ASSERT returns early from the test. The result of LoopImage::run is
    // ignored, so undoing something already undone does no harm.
    ~Undo()
    {
        if (!program.isEmpty())
            LoopImage::run(program, arguments);
    }
};

} // namespace

TEST(KernelHeld, TheDiskImageBehindALoopDeviceIsHeldWhetherMountedOrNotAndWhateverItsName)
{
    if (const QString why = LoopImage::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("stick.img"));
    // A 1 MiB file of 'P's beside the image is never attached, so it shows that only the attached
    // file is reported.
    const QString plain = writeFile(folder.filePath(QStringLiteral("plain.img")), QByteArray(1 << 20, 'P'));
    ASSERT_TRUE(QFile(image).open(QIODevice::WriteOnly));
    // The image is a 16 MiB file with nothing written, for mkfs.ext4 to format in place.
    ASSERT_TRUE(QFile::resize(image, 16 << 20));
    ASSERT_TRUE(
        LoopImage::run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), image}));

    const QString device =
        output(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image});
    // losetup -f --show prints the device it picked, so any other output means the attach failed.
    ASSERT_TRUE(device.startsWith(QStringLiteral("/dev/loop"))) << device.toStdString();
    Undo detach{QStringLiteral("losetup"), {QStringLiteral("-d"), device}};

    // Attached only: anything may mount it at any moment.
    std::string reason = reasonFor(image, O_RDWR);
    EXPECT_NE(reason.find(device.toStdString()), std::string::npos) << reason;
    EXPECT_NE(reason.find("left alone"), std::string::npos) << reason;
    // Finds the loop device from the image's device and inode pair alone, with no descriptor
    // involved.
    EXPECT_EQ(KernelHeld::loopDeviceBackedBy(identityOf(image).device, identityOf(image).inode),
              device.toStdString());
    EXPECT_EQ(reasonFor(plain, O_RDWR), "") << "a file beside it is no disk image";

    // Mounted, and renamed: the driver holds the file itself, not its name.
    const QString mountPoint = folder.filePath(QStringLiteral("mnt"));
    QDir().mkpath(mountPoint);
    ASSERT_TRUE(LoopImage::run(QStringLiteral("mount"), {device, mountPoint}));
    // Locals are destroyed in reverse order, so this umount runs before the losetup -d declared
    // above it.
    Undo unmount{QStringLiteral("umount"), {mountPoint}};
    const QString renamed = folder.filePath(QStringLiteral("renamed.img"));
    // A rename keeps the inode, so the identity passed to KernelHeld stays the same under the new
    // name.
    ASSERT_TRUE(QFile::rename(image, renamed));
    reason = reasonFor(renamed);
    EXPECT_NE(reason.find(device.toStdString()), std::string::npos) << reason;

    // Undoes the mount and attach explicitly so the detached state can be checked. The two Undo
    // objects still run at scope end, against a mount and device that are already gone.
    ASSERT_TRUE(LoopImage::run(QStringLiteral("umount"), {mountPoint}));
    ASSERT_TRUE(LoopImage::run(QStringLiteral("losetup"), {QStringLiteral("-d"), device}));
    // Detaching may finish a moment after the command returns.
    for (int wait = 0; wait < 50 && !reasonFor(renamed).empty(); ++wait)
        ::usleep(20000);
    // The wait loop above polls for up to 50 × 20 ms = 1 s before this final check opens the file
    // for writing.
    EXPECT_EQ(reasonFor(renamed, O_RDWR), "") << "once detached, the image is a file like any other";
}

// Each pass writes three files, and only the middle one, 64 KiB of 'I', is attached to a loop
// device. First the tool reads the list from stdin in batch mode, then it walks the folder with
// -r.
TEST(KernelHeld, AmongSmallFilesErasedTogetherTheDiskImageAloneIsLeftAsItWas)
{
    if (const QString why = LoopImage::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QString why;
    const std::unique_ptr<QTemporaryDir> folder = batchingTempDir(why);
    if (!folder)
        GTEST_SKIP() << why.toStdString();
    // Given to the tool the way the window gives its files, and as a tree: the kernel's tables are
    // read once for all the files written together, after each was opened.
    for (const bool tree : {false, true}) {
        const QString root = folder->filePath(QStringLiteral("tree"));
        QDir().mkpath(root);
        const QByteArray image(64 * 1024, 'I');
        QStringList files;
        QByteArray input;
        for (int i = 0; i < 3; ++i) {
            files << writeFile(root + QStringLiteral("/file%1").arg(i),
                               i == 1 ? image : QByteArray(5000, 'S'));
            // Batch input is each listed path followed by a NUL, in the order 0, 1, 2. The batch
            // output lines carry those indexes.
            input += listed(QFile::encodeName(files.last())) + '\0';
        }
        {
            const QString device =
                output(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), files[1]});
            ASSERT_TRUE(device.startsWith(QStringLiteral("/dev/loop"))) << device.toStdString();
            // The Undo sits inside this inner block, so the device is detached before
            // removeRecursively deletes the image at the end of the pass.
            const Undo detach{QStringLiteral("losetup"), {QStringLiteral("-d"), device}};
            QProcess tool;
            tool.start(QStringLiteral(NULLWELL_RESOURCES "/srm"),
                       tree ? QStringList{QStringLiteral("-fsrz"), root}
                            : QStringList{QStringLiteral("-fsz"), QStringLiteral("--batch")});
            tool.write(tree ? QByteArray() : input);
            tool.closeWriteChannel();
            ASSERT_TRUE(tool.waitForFinished(60000));
            const QString errors = QString::fromLocal8Bit(tool.readAllStandardError());
            // A single file left alone makes the whole run exit with 1, while the other two files
            // are still erased.
            EXPECT_EQ(tool.exitCode(), 1);
            EXPECT_TRUE(errors.contains(
                files[1] + QStringLiteral(": is the disk image behind the loop device ") + device))
                << errors.toStdString();
            if (!tree) {
                const QList<QByteArray> lines = tool.readAllStandardOutput().split('\n');
                ASSERT_GE(lines.size(), 3);
                // Answers come back in input order: files 0 and 2 are erased, and file 1 is
                // reported with its reason.
                EXPECT_EQ(lines[0], "0 ok");
                EXPECT_TRUE(lines[1].startsWith("1 fail ")) << lines[1].constData();
                EXPECT_EQ(lines[2], "2 ok");
            }
            // The image keeps its exact bytes, while its neighbours are gone. existsNoFollow
            // checks them without following links.
            EXPECT_EQ(readFile(files[1]), image);
            EXPECT_FALSE(existsNoFollow(files[0]) || existsNoFollow(files[2]));
        }
        QDir(root).removeRecursively();
    }
}

TEST(KernelHeld, AnActiveSwapFileIsHeldThroughTheSwapTableAndThroughItsOwnMark)
{
    if (const QString why = LoopImage::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QFile known(QStringLiteral("/proc/swaps"));
    if (!known.exists())
        GTEST_SKIP() << "this kernel has no swap";
    QTemporaryDir folder;
    LoopImage image(folder.path());
    ASSERT_TRUE(image.mounted()) << image.error().toStdString();
    // A blank and a backslash in the name: the swap table writes them as octal escapes.
    const QString swap = image.mountPoint() + QStringLiteral("/swap file\\1");
    writeFile(swap, QByteArray(16 << 20, '\0'));
    ASSERT_EQ(::chmod(QFile::encodeName(swap).constData(), 0600), 0);
    ASSERT_TRUE(LoopImage::run(QStringLiteral("mkswap"), {swap}));
    QString error;
    // swapon can fail on some kernels or file systems, so that case skips the test instead of
    // failing it.
    if (!LoopImage::run(QStringLiteral("swapon"), {swap}, &error))
        GTEST_SKIP() << "swapon: " << error.toStdString();
    Undo off{QStringLiteral("swapoff"), {swap}};

    const Identity identity = identityOf(swap);
    // listedAsSwap reads the table by device and inode, while markedAsSwap asks through a
    // descriptor.
    EXPECT_TRUE(KernelHeld::listedAsSwap(identity.device, identity.inode));
    const int writer = ::open(QFile::encodeName(swap).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_TRUE(KernelHeld::markedAsSwap(writer));
    const std::string reason = KernelHeld::reason(writer, identity.device, identity.inode);
    EXPECT_NE(reason.find("swap"), std::string::npos) << reason;
    const int reader = ::open(QFile::encodeName(swap).constData(), O_RDONLY | O_CLOEXEC);
    // With a read-only descriptor the mark cannot be read, but reason() still reports the file
    // through the swap table.
    EXPECT_FALSE(KernelHeld::markedAsSwap(reader)) << "a read-only descriptor cannot ask the inode";
    EXPECT_NE(KernelHeld::reason(reader, identity.device, identity.inode), "") << "the table still tells";
    ::close(reader);

    // After swapoff both checks turn false and reason() returns empty, so a file that was once
    // swap is not held forever.
    ASSERT_TRUE(LoopImage::run(QStringLiteral("swapoff"), {swap}));
    EXPECT_FALSE(KernelHeld::listedAsSwap(identity.device, identity.inode));
    EXPECT_FALSE(KernelHeld::markedAsSwap(writer));
    EXPECT_EQ(KernelHeld::reason(writer, identity.device, identity.inode), "");
    ::close(writer);
}

TEST(KernelHeld, NamesInTheKernelsTablesComeBackAsTheyWere)
{
    // Each \ooo octal escape becomes its byte: 040 becomes a space, 134 a backslash, 011 a tab and
    // 012 a newline.
    EXPECT_EQ(KernelHeld::unescaped("/mnt/swap\\040file\\134x\\011y\\012"), "/mnt/swap file\\x\ty\n");
    // Not an escape: kept as it stands.
    EXPECT_EQ(KernelHeld::unescaped("a\\09b\\1"), "a\\09b\\1");
    EXPECT_EQ(KernelHeld::unescaped("plain"), "plain");
}

// Through the tool as the worker starts it: the disk image of an attached and mounted loop device,
// and an active swap file, are never written, and the reason reaches both the error stream and the
// batch's answer.
TEST(KernelHeld, TheToolLeavesHeldFilesAsTheyWereAndSaysWhy)
{
    if (const QString why = LoopImage::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("stick.img"));
    ASSERT_TRUE(QFile(image).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::resize(image, 16 << 20));
    ASSERT_TRUE(
        LoopImage::run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), image}));
    const QString device =
        output(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image});
    ASSERT_TRUE(device.startsWith(QStringLiteral("/dev/loop"))) << device.toStdString();
    Undo detach{QStringLiteral("losetup"), {QStringLiteral("-d"), device}};
    const QString mountPoint = folder.filePath(QStringLiteral("mnt"));
    QDir().mkpath(mountPoint);
    ASSERT_TRUE(LoopImage::run(QStringLiteral("mount"), {device, mountPoint}));
    Undo unmount{QStringLiteral("umount"), {mountPoint}};
    writeFile(mountPoint + QStringLiteral("/inside"), QByteArray(4096, 'I'));
    ::sync();
    const QByteArray imageBefore = digestOf(image);

    const ToolAnswers loop = askTheTool(image);
    EXPECT_EQ(loop.byName, 1);
    EXPECT_TRUE(
        loop.errors.contains(image + QStringLiteral(": is the disk image behind the loop device ") + device))
        << loop.errors.toStdString();
    EXPECT_EQ(loop.batch, 1);
    // The batch answer is the index 0, then "fail", then the same reason that went to standard
    // error.
    EXPECT_TRUE(loop.answer.startsWith("0 fail is the disk image behind the loop device " + device.toUtf8()))
        << loop.answer.constData();
    EXPECT_EQ(digestOf(image), imageBefore);
    // The mounted file system still reads back what was written, so the image was not touched
    // through the mount either.
    EXPECT_EQ(readFile(mountPoint + QStringLiteral("/inside")), QByteArray(4096, 'I'));

    QFile known(QStringLiteral("/proc/swaps"));
    if (!known.exists())
        GTEST_SKIP() << "this kernel has no swap";
    const QString swap = mountPoint + QStringLiteral("/swapfile");
    writeFile(swap, QByteArray(8 << 20, '\0'));
    ASSERT_EQ(::chmod(QFile::encodeName(swap).constData(), 0600), 0);
    ASSERT_TRUE(LoopImage::run(QStringLiteral("mkswap"), {swap}));
    QString error;
    if (!LoopImage::run(QStringLiteral("swapon"), {swap}, &error))
        GTEST_SKIP() << "swapon: " << error.toStdString();
    Undo off{QStringLiteral("swapoff"), {swap}};
    const QByteArray swapBefore = digestOf(swap);

    // The swap file sits on the mounted loop image, and the same two calls must report it as swap.
    const ToolAnswers held = askTheTool(swap);
    EXPECT_EQ(held.byName, 1);
    EXPECT_TRUE(held.errors.contains(swap + QStringLiteral(": is an active swap file")))
        << held.errors.toStdString();
    EXPECT_EQ(held.batch, 1);
    EXPECT_TRUE(held.answer.startsWith("0 fail is an active swap file")) << held.answer.constData();
    EXPECT_EQ(digestOf(swap), swapBefore);
    // An active swap file is neither overwritten nor unlinked.
    EXPECT_TRUE(existsNoFollow(swap));
}
