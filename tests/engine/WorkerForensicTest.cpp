// What a run of the erasure worker leaves on the device, with the real tool: a folder of 40 files,
// an empty file, a link and a sub-folder erased whole, and a file, an empty file and a link erased
// from a folder that stays, searched for on the raw image afterwards (content, names, attribute
// values; inside the journal and out). Needs root and loop devices.
#include "RemoveFileAndFolder.h"
#include "WorkListBuilder.h"

#include "common/ForensicScene.h"
#include "common/TestSupport.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using testsupport::ForensicScene;
using testsupport::LoopImage;

struct EndDelegate : RemoveFileAndFolderDelegate
{
    int ends = 0;
    void removeObjEnd(const FileObjList &) override { ++ends; }
};

FileObjPtr item(const QString &path)
{
    const QFileInfo info(path);
    auto obj = std::make_shared<FileObj>();
    obj->setUrl(path);
    obj->setName(info.fileName());
    obj->setSize(info.isDir() ? 0 : info.size());
    obj->setIsDir(info.isDir() && !info.isSymLink());
    obj->setIsSelect(true);
    return obj;
}

} // namespace

TEST(WorkerForensic, ARunLeavesNoContentNameOrAttributeValueOfWhatItErased)
{
    testsupport::TempBundle bundle;
    QFile tool(QStringLiteral(NULLWELL_RESOURCES "/srm"));
    ASSERT_TRUE(tool.open(QIODevice::ReadOnly));
    QFile::setPermissions(bundle.writeResource(QStringLiteral("srm"), tool.readAll()),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    for (const QString &kind : {QStringLiteral("ext4"), QStringLiteral("xfs")}) {
        const std::string fileSystem = kind.toStdString();
        if (const QString why = LoopImage::unavailableReason(kind); !why.isEmpty()) {
            std::printf("[ SKIPPED  ] %s: %s\n", fileSystem.c_str(), why.toLocal8Bit().constData());
            continue;
        }
        for (const int times : {1, 3, 7, 35}) {
            UserDefaults::standard().setObject(times, QStringLiteral("EraserTimes"));
            QTemporaryDir folder;
            ForensicScene scene(folder.path(), kind, true);
            ASSERT_TRUE(scene.ready()) << fileSystem << ": " << scene.error().toStdString();
            FileObjList chosen;
            for (const QString &path : scene.chosen())
                chosen << item(path);
            const FileObjList list = WorkListBuilder().build(chosen);
            ASSERT_EQ(list.size(), 48) << "the folder: 40 files, 2 entries, a sub-folder and its file; 3 beside";
            EndDelegate delegate;
            RemoveFileAndFolder worker;
            worker.setDelegate(&delegate);
            worker.benginToTraskWithArr(list);
            ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.ends > 0; }, 60000)) << fileSystem;
            for (const FileObjPtr &done : list)
                EXPECT_EQ(done->failStr(), QStringLiteral("Success")) << done->url().toStdString();

            scene.expectNothingLeft(fileSystem + ", " + std::to_string(times) + " passes", kind);
        }
    }
    UserDefaults::standard().removeObjectForKey(QStringLiteral("EraserTimes"));
}

// Many small files, handed to the tool in groups that it writes as batches (one sync of the file
// system for each pass of a few hundred files): the run leaves no more than it leaves of a few.
TEST(WorkerForensic, ThousandsOfSmallFilesErasedInBatchesLeaveNoContentNameOrAttributeValue)
{
    if (const QString why = LoopImage::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    testsupport::TempBundle bundle;
    QFile tool(QStringLiteral(NULLWELL_RESOURCES "/srm"));
    ASSERT_TRUE(tool.open(QIODevice::ReadOnly));
    QFile::setPermissions(bundle.writeResource(QStringLiteral("srm"), tool.readAll()),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    UserDefaults::standard().setObject(1, QStringLiteral("EraserTimes"));
    QTemporaryDir folder;
    ForensicScene scene(folder.path(), QStringLiteral("ext4"), false, 2000);
    ASSERT_TRUE(scene.ready()) << scene.error().toStdString();
    FileObjList chosen;
    for (const QString &path : scene.chosen())
        chosen << item(path);
    const FileObjList list = WorkListBuilder().build(chosen);
    ASSERT_EQ(list.size(), 2002);

    // The tool's calls are recorded: how often it synced a whole file system, and a file alone.
    const QString log = folder.filePath(QStringLiteral("calls.log"));
    const QByteArray sanitizer = qgetenv("ASAN_OPTIONS");
    qputenv("LD_PRELOAD", NULLWELL_SYSCALL_RECORDER);
    qputenv("NULLWELL_SYSCALL_LOG", QFile::encodeName(log));
    qputenv("ASAN_OPTIONS", sanitizer + (sanitizer.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    EndDelegate delegate;
    RemoveFileAndFolder worker;
    worker.setDelegate(&delegate);
    worker.benginToTraskWithArr(list);
    const bool ended = testsupport::waitUntil([&] { return delegate.ends > 0; }, 300000);
    qunsetenv("LD_PRELOAD");
    qunsetenv("NULLWELL_SYSCALL_LOG");
    sanitizer.isEmpty() ? qunsetenv("ASAN_OPTIONS") : qputenv("ASAN_OPTIONS", sanitizer);
    UserDefaults::standard().removeObjectForKey(QStringLiteral("EraserTimes"));
    ASSERT_TRUE(ended);
    int failed = 0;
    for (const FileObjPtr &done : list)
        failed += done->failStr() != QStringLiteral("Success");
    EXPECT_EQ(failed, 0);

    int fileSystemSyncs = 0;
    int fileSyncs = 0;
    QFile calls(log);
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    for (const QByteArray &line : calls.readAll().split('\n')) {
        fileSystemSyncs += line.startsWith("syncall ");
        fileSyncs += line.startsWith("sync ");
    }
    std::printf("2,000 files: %d syncs of the file system, %d of single files\n", fileSystemSyncs, fileSyncs);
    EXPECT_GT(fileSystemSyncs, 0);
    // What remains synced one by one is the attribute values of the files that have them.
    EXPECT_LT(fileSystemSyncs + fileSyncs, 1000) << "erased one by one, their passes alone would take 4,000";
    scene.expectNothingLeft("ext4, 2,000 files", QStringLiteral("ext4"));
}
