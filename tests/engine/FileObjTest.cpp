/*
 * Checks the FileObj record. A default-constructed record has null strings, zero size and every
 * flag off. The static symbolic-link test looks at the path itself rather than its target. Each
 * flag setter called with no argument recomputes the flag from the stored URL, while the form
 * taking a bool stores it as given, and whichever runs last wins. The solid-state flag stays off
 * for an empty or nonexistent URL, and the disk-lookup failure is logged.
 */
#include "FileObj.h"

#include "DormantFileManagerUtils.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(FileObj, FreshRecordIsEmptyAndSymbolicLinkTestLooksAtTheItemItself)
{
    const FileObj fresh;
    EXPECT_TRUE(fresh.name().isNull());
    EXPECT_TRUE(fresh.url().isNull());
    EXPECT_TRUE(fresh.icon().isNull());
    EXPECT_EQ(fresh.size(), 0);
    EXPECT_FALSE(fresh.isDir() || fresh.isSelect() || fresh.isSymbolicLink() || fresh.isSSD());

    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(folder, link));
    EXPECT_TRUE(FileObj::isFileSymbolicLink(link));
    EXPECT_FALSE(FileObj::isFileSymbolicLink(folder));
    // A missing path and an empty string both answer false rather than failing.
    EXPECT_FALSE(FileObj::isFileSymbolicLink(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(FileObj::isFileSymbolicLink(QString()));
    EXPECT_EQ(DormantFileManagerUtils::isFileSymbolicLink(link), true);

    // The computing form and the storing form overwrite each other in call order.
    FileObj obj;
    obj.setUrl(link);
    obj.setIsSymbolicLink();
    EXPECT_TRUE(obj.isSymbolicLink());
    obj.setIsSymbolicLink(false);
    EXPECT_FALSE(obj.isSymbolicLink());
    obj.setIsSymbolicLink();
    EXPECT_TRUE(obj.isSymbolicLink());
}

TEST(FileObj, SolidStateFlagOfAnEmptyOrMissingPathIsOff)
{
    testsupport::LogCapture log;
    FileObj obj;
    obj.setIsSSD(true);
    // With no URL set, the computing form clears the true that was stored just before.
    obj.setIsSSD();
    EXPECT_FALSE(obj.isSSD());
    obj.setUrl(QStringLiteral("/no/such/path/anywhere"));
    obj.setIsSSD(true);
    // A URL that does not exist clears it as well.
    obj.setIsSSD();
    EXPECT_FALSE(obj.isSSD());
    EXPECT_TRUE(log.contains(QStringLiteral("Could not find io classes of disk")));
}
