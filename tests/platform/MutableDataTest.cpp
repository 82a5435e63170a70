// Where the history and the settings list live: in a bundle run from the build folder, among its
// resources; in an installed one, in the folder its install named, made from the pristine copies.
#include "platform/MutableData.h"

#include "common/TestSupport.h"
#include "platform/Bundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kDatabase = QStringLiteral("DataBase.db");
const QString kSettings = QStringLiteral("StringMessage.plist");

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeTo(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

struct stat statusOf(const QString &path)
{
    struct stat status = {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

// A bundle as an install leaves it: the pristine history and settings, and the folder it names.
struct InstalledBundle
{
    testsupport::TempBundle bundle;
    QString folder = bundle.root() + QStringLiteral("/var/lib/nullwell");

    InstalledBundle()
    {
        QDir().mkpath(bundle.root() + QStringLiteral("/var/lib"));
        bundle.writeResource(kDatabase, "pristine history");
        bundle.writeResource(kSettings, "pristine settings");
        bundle.writeResource(MutableData::kFolderResource, QFile::encodeName(folder) + '\n');
    }
    QString shipped(const QString &name) const { return bundle.resourcePath() + QLatin1Char('/') + name; }
    QString live(const QString &name) const { return folder + QLatin1Char('/') + name; }
    QString lookUp(const QString &name) const
    {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        return Bundle::mainBundle().pathForResource(name.left(dot), name.mid(dot + 1));
    }
};

// Runs body in a child process as an account other than root; true when it returned true.
bool asAnotherAccount(const std::function<bool()> &body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && body();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(MutableData, AnInstalledBundleKeepsLiveCopiesInItsFolderAndItsOwnPristine)
{
    InstalledBundle installed;
    const QString database = installed.lookUp(kDatabase);
    const QString settings = installed.lookUp(kSettings);
    EXPECT_EQ(database, installed.live(kDatabase));
    EXPECT_EQ(settings, installed.live(kSettings));
    EXPECT_EQ(contentOf(database), "pristine history");
    EXPECT_EQ(contentOf(settings), "pristine settings");

    // The history names erased files: root's alone, from the first moment on.
    EXPECT_EQ(statusOf(installed.folder).st_mode & 07777, 0700u);
    for (const QString &path : {database, settings}) {
        const struct stat status = statusOf(path);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_mode & 07777, 0600u) << path.toStdString();
        EXPECT_EQ(status.st_uid, 0u);
    }
    EXPECT_EQ(QDir(installed.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{kDatabase, kSettings}))
        << "no temporary copy stays behind";

    // What the program writes goes to the live copy and stays there; the bundle's is never touched.
    writeTo(database, "two runs");
    EXPECT_EQ(installed.lookUp(kDatabase), database);
    EXPECT_EQ(contentOf(database), "two runs");
    EXPECT_EQ(contentOf(installed.shipped(kDatabase)), "pristine history");

    // Removed by hand (or by a purge while the program ran): the next look-up starts afresh.
    QFile::remove(database);
    EXPECT_EQ(contentOf(installed.lookUp(kDatabase)), "pristine history");

    // Anything else in the bundle is its own, wherever the data lives.
    const QString srm = installed.bundle.writeResource(QStringLiteral("srm"), "#!/bin/sh\n");
    EXPECT_EQ(Bundle::mainBundle().pathForResource(QStringLiteral("srm")), srm);
}

TEST(MutableData, ABundleWithoutAFolderOfItsOwnKeepsItsDataAsBefore)
{
    testsupport::TempBundle bundle;
    EXPECT_TRUE(Bundle::mainBundle().pathForResource(kDatabase).isEmpty());
    const QString database = bundle.writeResource(kDatabase, "runs from the build folder");
    EXPECT_EQ(Bundle::mainBundle().pathForResource(kDatabase), database);
    EXPECT_EQ(QDir(bundle.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Test.app"});
}

TEST(MutableData, RunsAnEarlierInstallRecordedBecomeTheLiveHistoryOnce)
{
    {
        InstalledBundle installed;
        const QString recorded = installed.bundle.writeResource(MutableData::kRecordedHistory, "older runs");
        EXPECT_EQ(contentOf(installed.lookUp(kDatabase)), "older runs");
        EXPECT_FALSE(QFileInfo::exists(recorded)) << "moved, not copied: the bundle keeps no names";
        EXPECT_EQ(statusOf(installed.live(kDatabase)).st_mode & 07777, 0600u);
        EXPECT_EQ(contentOf(installed.shipped(kDatabase)), "pristine history");
    }
    {
        // A history begun before the older runs were set aside is not replaced; the runs stay put.
        InstalledBundle installed;
        QDir().mkpath(installed.folder);
        ::chmod(QFile::encodeName(installed.folder).constData(), 0700);
        writeTo(installed.live(kDatabase), "newer runs");
        const QString recorded = installed.bundle.writeResource(MutableData::kRecordedHistory, "older runs");
        testsupport::LogCapture log;
        EXPECT_EQ(contentOf(installed.lookUp(kDatabase)), "newer runs");
        EXPECT_EQ(contentOf(recorded), "older runs");
        EXPECT_TRUE(log.contains(recorded));
    }
}

TEST(MutableData, OlderRunsOnAnotherFileSystemAreCopiedAndTheirOldBlocksOverwritten)
{
    InstalledBundle installed;
    QDir().mkpath(installed.folder);
    ::chmod(QFile::encodeName(installed.folder).constData(), 0700);
    const QByteArray runs(200 * 1024, 'R');
    const QString recorded = installed.bundle.writeResource(MutableData::kRecordedHistory, runs);
    // In a child with a mount namespace of its own, the folder on a tmpfs of its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const QByteArray folder = QFile::encodeName(installed.folder);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("nullwell-data", folder.constData(), "tmpfs", 0, "mode=0700") != 0)
            ::_exit(77);
        const int oldCopy = ::open(QFile::encodeName(recorded).constData(), O_RDONLY | O_CLOEXEC);
        if (contentOf(installed.lookUp(kDatabase)) != runs)
            ::_exit(10);
        if (QFileInfo::exists(recorded))
            ::_exit(11);
        QByteArray left(runs.size(), 'x');
        if (::pread(oldCopy, left.data(), size_t(left.size()), 0) != left.size() ||
            left != QByteArray(runs.size(), '\0'))
            ::_exit(12); // the old copy's blocks still hold the runs
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(MutableData, AFolderOrFileOthersCouldSwapIsRefusedAndNothingIsWrittenThere)
{
    testsupport::LogCapture log;
    {
        // A link in the folder's place leads nowhere: nothing is made where it points.
        InstalledBundle installed;
        const QString elsewhere = installed.bundle.root() + QStringLiteral("/elsewhere");
        QDir().mkpath(elsewhere);
        ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
        QFile::link(elsewhere, installed.folder);
        EXPECT_TRUE(installed.lookUp(kDatabase).isEmpty());
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
    }
    {
        // A folder others may write in, or one of another account, could have its files swapped.
        InstalledBundle installed;
        QDir().mkpath(installed.folder);
        ::chmod(QFile::encodeName(installed.folder).constData(), 0777);
        EXPECT_TRUE(installed.lookUp(kSettings).isEmpty());
        ::chmod(QFile::encodeName(installed.folder).constData(), 0700);
        ::chown(QFile::encodeName(installed.folder).constData(), 65534, 65534);
        EXPECT_TRUE(installed.lookUp(kSettings).isEmpty());
        EXPECT_TRUE(QDir(installed.folder).isEmpty());
    }
    {
        // The live copy's name taken by a link: the history is not opened through it.
        InstalledBundle installed;
        QDir().mkpath(installed.folder);
        ::chmod(QFile::encodeName(installed.folder).constData(), 0700);
        const QString target = installed.bundle.root() + QStringLiteral("/target");
        writeTo(target, "someone else's");
        QFile::link(target, installed.live(kDatabase));
        EXPECT_TRUE(installed.lookUp(kDatabase).isEmpty());
        EXPECT_EQ(contentOf(target), "someone else's");
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot keep DataBase.db")));
}

TEST(MutableData, AFolderNameThatIsNotOneAbsolutePlainPathKeepsNothingAnywhere)
{
    InstalledBundle installed;
    const QByteArray folder = QFile::encodeName(installed.folder);
    const QByteArray root = QFile::encodeName(installed.bundle.root());
    for (const QByteArray &named : {folder.mid(1) + '\n', folder + "/\n", root + "/var/../var/lib/nullwell\n",
                                    QByteArray("/\n"), folder + '\n' + folder + "2\n", QByteArray()}) {
        installed.bundle.writeResource(MutableData::kFolderResource, named);
        testsupport::LogCapture log;
        EXPECT_TRUE(installed.lookUp(kDatabase).isEmpty()) << named.constData();
        EXPECT_FALSE(log.lines().isEmpty()) << named.constData();
        EXPECT_FALSE(QFileInfo::exists(installed.folder)) << named.constData();
    }
}

TEST(MutableData, AnotherAccountReadsThePristineCopiesAndMakesNothing)
{
    InstalledBundle installed;
    // The other account must be able to reach the bundle at all.
    for (QString path = installed.bundle.resourcePath(); path.size() > 1; path = QFileInfo(path).path()) {
        ::chmod(QFile::encodeName(path).constData(), 0755);
        if (path == installed.bundle.root())
            break;
    }
    ::chmod(QFile::encodeName(installed.shipped(kSettings)).constData(), 0644);
    const QString expected = installed.shipped(kSettings);
    EXPECT_TRUE(asAnotherAccount([&] { return Bundle::mainBundle().pathForResource(QStringLiteral("StringMessage"),
                                                                                   QStringLiteral("plist")) == expected; }));
    EXPECT_FALSE(QFileInfo::exists(installed.folder));
}
