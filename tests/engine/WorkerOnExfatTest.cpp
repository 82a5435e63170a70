// A run of the worker with the real tool on an exFAT stick mounted through its FUSE driver: the
// tool erases the files, the worker removes the emptied folder itself (put off to the run's end,
// with the freed slots covered), and the run ends clean with nothing of the names or the content
// on the device.
#include "RemoveFileAndFolder.h"

#include "common/ExfatStick.h"
#include "common/ImageSearch.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

struct Outcome : RemoveFileAndFolderDelegate
{
    int ends = 0;
    int fails = 0;
    void removeObjEnd(const FileObjList &) override { ++ends; }
    void haveFailEraser() override { ++fails; }
};

FileObjPtr listed(const QString &path, bool isDir = false)
{
    auto item = std::make_shared<FileObj>();
    item->setUrl(path);
    item->setName(QFileInfo(path).fileName());
    item->setSize(isDir ? 0 : QFileInfo(path).size());
    item->setIsDir(isDir);
    item->setIsSelect(true);
    return item;
}

} // namespace

TEST(WorkerOnExfat, AChosenFolderOfPhotosLeavesNoNameOrContentOnTheStickAndTheRunEndsClean)
{
    testsupport::ExfatStick stick;
    if (!stick.mounted())
        GTEST_SKIP() << stick.error().toStdString();
    testsupport::TempBundle bundle;
    QFile tool(QStringLiteral(NULLWELL_RESOURCES "/srm"));
    ASSERT_TRUE(tool.open(QIODevice::ReadOnly));
    QFile::setPermissions(bundle.writeResource(QStringLiteral("srm"), tool.readAll()),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString folder = stick.mountPoint() + QStringLiteral("/DCIM/Xqvzt-summer");
    FileObjList items;
    for (int i = 1; i <= 5; ++i)
        items << listed(testsupport::writeFileAt(folder + QStringLiteral("/Xqvzt-beach-%1.jpg").arg(i),
                                                 QByteArray(20000 * i, 'J').prepend("NWJPEGmarker")));
    // Nothing to overwrite: the worker removes it itself, put off with the folder.
    items << listed(testsupport::writeFileAt(folder + QStringLiteral("/Xqvzt-empty.txt"), {}));
    items << listed(folder, true);
    testsupport::writeFileAt(stick.mountPoint() + QStringLiteral("/DCIM/stays.jpg"), "kept");

    RemoveFileAndFolder worker;
    Outcome outcome;
    worker.setDelegate(&outcome);
    worker.benginToTraskWithArr(items);
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.ends > 0; }, 60000));
    for (const FileObjPtr &item : items)
        EXPECT_EQ(item->failStr(), QStringLiteral("Success"))
            << item->url().toStdString() << ": " << item->failReason().toStdString();
    EXPECT_EQ(outcome.fails, 0) << worker.runFailReason().toStdString();
    EXPECT_EQ(
        QDir(stick.mountPoint() + QStringLiteral("/DCIM")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("stays.jpg")})
        << "no throwaway left";
    stick.unmount();

    testsupport::ImageSearch::Copies names;
    testsupport::ImageSearch::Copies content;
    testsupport::ImageSearch::Copies kept;
    ASSERT_TRUE(
        testsupport::ImageSearch::count(stick.image(), testsupport::ImageSearch::nameForms("Xqvzt"), names));
    ASSERT_TRUE(testsupport::ImageSearch::count(stick.image(), {"NWJPEGmarker"}, content));
    ASSERT_TRUE(
        testsupport::ImageSearch::count(stick.image(), testsupport::ImageSearch::nameForms("stays"), kept));
    EXPECT_EQ(names.total(), 0);
    EXPECT_EQ(content.total(), 0);
    EXPECT_GT(kept.total(), 0) << "the search finds what is there";
}
