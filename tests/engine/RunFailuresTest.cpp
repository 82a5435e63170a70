#include "RunFailures.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString kFailed = QStringLiteral("Failed");

FileObjPtr record(const QString &path, const QString &result, bool isDir = false, const QString &reason = {})
{
    auto item = std::make_shared<FileObj>();
    item->setUrl(path);
    item->setIsDir(isDir);
    item->setFailStr(result);
    item->setFailReason(reason);
    return item;
}

} // namespace

// The chosen items as the run marked them, and what the worker handled in its order, with its own
// results: a folder kept by what failed in it, a sibling whose name begins like it, a file that
// failed on its own, one that went.
TEST(RunFailures, EachFailedChosenItemComesWithWhatFailedInsideItAndNothingElse)
{
    const FileObjPtr photos =
        record(QStringLiteral("/d/Photos"), kFailed, true, QStringLiteral("still holds entries"));
    const FileObjPtr photos2 =
        record(QStringLiteral("/d/Photos2"), kFailed, true, QStringLiteral("still holds entries"));
    const FileObjPtr letter =
        record(QStringLiteral("/d/letter"), kFailed, false, QStringLiteral("could not be erased: x"));
    const FileObjPtr gone = record(QStringLiteral("/d/gone"), QStringLiteral("Erased"));
    const FileObjPtr a =
        record(QStringLiteral("/d/Photos/a"), QStringLiteral("Fail"), false, QStringLiteral("why a"));
    const FileObjPtr b = record(QStringLiteral("/d/Photos/b"), QStringLiteral("Success"));
    const FileObjPtr c =
        record(QStringLiteral("/d/Photos/sub/c"), QStringLiteral("Fail"), false, QStringLiteral("why c"));
    const FileObjPtr sub =
        record(QStringLiteral("/d/Photos/sub"), QStringLiteral("Fail"), true, QStringLiteral("holds"));
    const FileObjPtr other =
        record(QStringLiteral("/d/Photos2/x"), QStringLiteral("Fail"), false, QStringLiteral("why x"));
    const FileObjList processed{a, b, c, sub, photos, other, photos2, letter, gone};

    const FileObjList rows = RunFailures::collect({photos, photos2, letter, gone}, kFailed, processed, false);
    EXPECT_EQ(testsupport::urlsOf(rows),
              (QStringList{"/d/Photos", "/d/Photos/a", "/d/Photos/sub/c", "/d/Photos/sub", "/d/Photos2",
                           "/d/Photos2/x", "/d/letter"}));
    EXPECT_EQ(photos->failReason(), RunFailures::keptForEntries(3));
    EXPECT_EQ(photos2->failReason(), RunFailures::keptForEntries(1));
    EXPECT_EQ(RunFailures::keptForEntries(1),
              QStringLiteral("was kept, as 1 item inside it could not be erased (listed below it)"));
    EXPECT_EQ(letter->failReason(), QStringLiteral("could not be erased: x"))
        << "the worker's own reason stays";
    EXPECT_EQ(a->failReason(), QStringLiteral("why a"));
}

TEST(RunFailures, AChosenItemWithoutAReasonGetsOneFromHowTheRunEnded)
{
    // Stop came before the worker reached the first; the second it did reach, and it is still there.
    const FileObjPtr unreached = record(QStringLiteral("/d/unreached"), kFailed);
    const FileObjPtr reached = record(QStringLiteral("/d/reached"), kFailed);
    const FileObjList stopped = RunFailures::collect({unreached, reached}, kFailed, {reached}, true);
    EXPECT_EQ(stopped.size(), 2);
    EXPECT_EQ(unreached->failReason(), RunFailures::notReached());
    EXPECT_EQ(reached->failReason(), RunFailures::stillThere());

    // A link to a folder is an item of its own: nothing below its path is counted as inside it.
    const FileObjPtr link = record(QStringLiteral("/d/link"), kFailed, true);
    link->setIsSymbolicLink(true);
    const FileObjPtr inside = record(QStringLiteral("/d/link/x"), QStringLiteral("Fail"));
    const FileObjList rows = RunFailures::collect({link}, kFailed, {inside, link}, false);
    EXPECT_EQ(testsupport::urlsOf(rows), QStringList{"/d/link"});
    EXPECT_EQ(link->failReason(), RunFailures::stillThere());
}
