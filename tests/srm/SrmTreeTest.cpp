// A tree changed under the tool while it erases it, at the moment the walk relies on what it saw.
#include "FileHelpers.h"
#include "SecureEraser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <sys/xattr.h>

TEST(SrmTree, AFolderMovedOutOfTheTreeWhileItIsEmptiedStopsTheWalkBeforeAnythingOutsideIsTouched)
{
    QTemporaryDir dir;
    const QString tree = dir.filePath(QStringLiteral("tree"));
    QDir().mkpath(tree + QStringLiteral("/middle/deep"));
    writeFile(tree + QStringLiteral("/middle/deep/one"));
    writeFile(tree + QStringLiteral("/middle/deep/two"));
    // Someone's folder outside the tree, with an attribute and a file of its own.
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    const QString kept = writeFile(elsewhere + QStringLiteral("/kept"), "not chosen");
    const QByteArray elsewherePath = QFile::encodeName(elsewhere);
    if (::setxattr(elsewherePath.constData(), "user.note", "not chosen", 10, 0) != 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";

    srm::SrmOptions options;
    options.method = srm::Method::Single;
    options.force = true;
    options.recursive = true;
    srm::SecureEraser eraser(options, nullptr, stderr);
    // The deepest folder is emptied; before the walk climbs back out of it, it is moved into the
    // folder outside. Going up through "..", the walk would now be there.
    int climbs = 0;
    eraser.setHook([&](srm::SecureEraser::Moment moment, const std::string &display) {
        if (moment != srm::SecureEraser::Moment::BeforeClimb)
            return;
        ++climbs;
        if (QFile::decodeName(display.c_str()) == tree + QStringLiteral("/middle/deep"))
            QFile::rename(tree + QStringLiteral("/middle/deep"), elsewhere + QStringLiteral("/deep"));
    });
    EXPECT_FALSE(eraser.erase(QFile::encodeName(tree).toStdString()));
    EXPECT_EQ(climbs, 1);
    EXPECT_EQ(eraser.failureReason(), "was moved while its folder was being erased; stopped");

    EXPECT_EQ(readFile(kept), "not chosen");
    char note[32] = {};
    EXPECT_EQ(::getxattr(elsewherePath.constData(), "user.note", note, sizeof note), 10);
    EXPECT_STREQ(note, "not chosen");
    EXPECT_EQ(
        QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        (QStringList{QStringLiteral("deep"), QStringLiteral("kept")}))
        << "the moved folder, emptied of what was chosen, stays where it was put";
    EXPECT_TRUE(QDir(elsewhere + QStringLiteral("/deep")).isEmpty());
    EXPECT_TRUE(QDir(tree + QStringLiteral("/middle")).exists()) << "the walk stopped where it was";
}

TEST(SrmTree, AnEmptyFolderPutInThePlaceOfAnEmptiedOneBeforeItsRemovalStays)
{
    // Removed at once, or once the batch that holds its files has run.
    for (const bool batching : {false, true}) {
        QString why;
        std::unique_ptr<QTemporaryDir> dir =
            batching ? batchingTempDir(why) : std::make_unique<QTemporaryDir>();
        if (!dir) {
            std::printf("[ SKIPPED  ] batching: %s\n", why.toLocal8Bit().constData());
            continue;
        }
        const QString tree = dir->filePath(QStringLiteral("tree"));
        QDir().mkpath(tree + QStringLiteral("/sub"));
        writeFile(tree + QStringLiteral("/sub/one"));
        writeFile(tree + QStringLiteral("/sub/two"));
        srm::SrmOptions options;
        options.method = srm::Method::Single;
        options.force = true;
        options.recursive = true;
        srm::SecureEraser eraser(options, nullptr, stderr);
        eraser.setBatching(batching);
        // Emptied, the folder moves aside within the tree, and someone's empty folder takes its name.
        eraser.setHook([&](srm::SecureEraser::Moment moment, const std::string &display) {
            if (moment != srm::SecureEraser::Moment::BeforeClimb ||
                QFile::decodeName(display.c_str()) != tree + QStringLiteral("/sub"))
                return;
            QFile::rename(tree + QStringLiteral("/sub"), tree + QStringLiteral("/aside"));
            QDir().mkpath(tree + QStringLiteral("/sub"));
        });
        EXPECT_FALSE(eraser.erase(QFile::encodeName(tree).toStdString())) << batching;
        EXPECT_EQ(eraser.failureReason(),
                  "was replaced by another entry while it was emptied: the entry now there is left alone")
            << batching;
        EXPECT_TRUE(QDir(tree + QStringLiteral("/sub")).exists())
            << batching << ": the folder put there stays";
        EXPECT_TRUE(QDir(tree + QStringLiteral("/aside")).isEmpty())
            << batching << ": emptied of what was chosen";
    }
}
