// The one rule that says whether an entry can leave its folder, asked before anything of it is
// written. Marks need a file system that keeps them (ext4, which tmpfs is not); the sticky rule
// needs an account that is not the administrator, so it runs in a child that drops to one.
#include "FileHelpers.h"
#include "RemovalRule.h"
#include "base/Descriptor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Entry
{
    base::Descriptor folder;
    struct stat info
    {
    };
};

Entry entryAt(const QString &folder, const char *name)
{
    Entry entry;
    entry.folder = base::Descriptor(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ::fstatat(entry.folder.get(), name, &entry.info, AT_SYMLINK_NOFOLLOW);
    return entry;
}

std::string verdict(const QString &folder, const char *name)
{
    const Entry entry = entryAt(folder, name);
    return srm::removal::whyNotRemovable(entry.folder.get(), entry.info);
}

TEST(RemovalRule, AFreeFolderLetsGoAndMarkedFoldersKeepTheirEntries)
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/removal-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("free")));
    EXPECT_EQ(verdict(dir.path(), "free"), "");

    for (const auto &[mark, word] : {std::pair{QStringLiteral("i"), "immutable"}, {QStringLiteral("a"), "append-only"}}) {
        const QString locked = dir.filePath(QStringLiteral("locked"));
        QDir().mkpath(locked);
        writeFile(locked + QStringLiteral("/kept"));
        if (!changeAttributes(locked, QStringLiteral("+") + mark))
            GTEST_SKIP() << "this file system or account cannot mark a folder " << word;
        const std::string reason = verdict(locked, "kept");
        changeAttributes(locked, QStringLiteral("-") + mark);
        EXPECT_NE(reason.find(word), std::string::npos) << reason;
        QDir(locked).removeRecursively();
    }
}

TEST(RemovalRule, AStickyFolderKeepsWhatBelongsToOthersFromAnOrdinaryAccount)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the entries of two accounts can only be set up by an administrator";
    QTemporaryDir dir(QStringLiteral("/tmp/sticky-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    ::chmod(QFile::encodeName(dir.path()).constData(), 01777);
    const QByteArray folder = QFile::encodeName(dir.path());
    writeFile(dir.filePath(QStringLiteral("roots")));
    writeFile(dir.filePath(QStringLiteral("theirs")));
    ::chown((folder + "/theirs").constData(), 65534, 65534);

    // The verdicts of an ordinary account, from a child that is one: 0 free, 1 kept, 2 unexpected.
    const auto asNobody = [&](const char *name) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            const std::string reason = verdict(dir.path(), name);
            ::_exit(reason.empty() ? 0 : reason.find("belongs to someone else") != std::string::npos ? 1 : 2);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(asNobody("theirs"), 0) << "its owner may remove it";
    EXPECT_EQ(asNobody("roots"), 1) << "someone else's entry in a sticky folder";
    EXPECT_EQ(verdict(dir.path(), "theirs"), "") << "an administrator may remove anything there";
}

} // namespace
