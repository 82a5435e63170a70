// What becomes of an item, decided from what was examined of it alone: no disk involved.
#include "EraseJudge.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <vector>

#include <sys/sysmacros.h>

namespace {

using Action = EraseJudge::Action;
using Facts = EraseJudge::Facts;
using Ground = EraseJudge::Ground;
using Position = EraseJudge::Position;
using Write = EraseJudge::Facts::Write;

const QString kPath = QStringLiteral("/home/someone/Bewerbung.txt");

EraseJudge::Listing listedFile(const QString &refusal = {})
{
    return {kPath, false, refusal};
}

EraseJudge::Listing listedFolder()
{
    return {kPath, true, {}};
}

// A free entry examined where it lies: its folder lets it go, and nothing else is known yet.
Facts examined(mode_t type, off_t size = 0)
{
    Facts facts;
    facts.reached = true;
    facts.examined = true;
    facts.entry.st_mode = type | 0644;
    facts.entry.st_size = size;
    facts.entry.st_dev = makedev(8, 3);
    facts.entry.st_ino = 4711;
    facts.entry.st_nlink = 1;
    return facts;
}

Facts file(Write write = Write::Untried)
{
    Facts facts = examined(S_IFREG, 6);
    facts.write = write;
    return facts;
}

Facts with(Facts facts, const std::function<void(Facts &)> &change)
{
    change(facts);
    return facts;
}

const auto notRemovable = [](Facts &facts) {
    facts.notRemovable =
        QStringLiteral("its folder is marked immutable, so it could not be removed; left alone");
};
const auto onSystemFileSystem = [](Facts &facts) {
    facts.systemFileSystem = QStringLiteral("lies on a system file system (proc); left alone");
};

struct Case
{
    const char *what;
    EraseJudge::Listing item;
    Facts facts;
    Action inTurn;
    Ground ground; // of a refusal in turn
    Action ahead;
};

// Every kind of item the worker meets, with what is done in its turn and ahead of it.
std::vector<Case> cases()
{
    Facts unexamined;
    unexamined.reached = true;
    unexamined.examineError = ENOENT;
    unexamined.unexamined = QStringLiteral("No such file or directory");
    Facts unreached;
    unreached.examineError = ELOOP;
    unreached.unexamined = QStringLiteral("a folder on its way is a link or not a folder; left alone");
    return {
        // Refusals, each over facts that would otherwise let the item go.
        {"refused at listing",
         listedFile(kPath + QStringLiteral(" is a mount point of another file system; left alone")),
         file(Write::Opened), Action::Refuse, Ground::Listing, Action::PassOver},
        {"gone", listedFile(), unexamined, Action::Refuse, Ground::Unexamined, Action::NotYet},
        {"a folder on its way swapped for a link", listedFile(), unreached, Action::Refuse,
         Ground::Unexamined, Action::NotYet},
        {"on a system file system", listedFile(), with(file(Write::Opened), onSystemFileSystem),
         Action::Refuse, Ground::SystemFileSystem, Action::NotYet},
        {"a folder listed as a file", listedFile(), examined(S_IFDIR), Action::Refuse,
         Ground::FolderListedAsFile, Action::NotYet},
        {"the root folder", listedFolder(), with(examined(S_IFDIR), [](Facts &f) { f.isRootFolder = true; }),
         Action::Refuse, Ground::RootFolder, Action::PassOver},
        {"listed as a folder, now a file", listedFolder(), file(Write::Opened), Action::Refuse,
         Ground::NoLongerAFolder, Action::PassOver},
        {"a file that cannot leave its folder", listedFile(), with(file(Write::Opened), notRemovable),
         Action::Refuse, Ground::NotRemovable, Action::NotYet},
        {"an empty file that cannot leave its folder", listedFile(), with(examined(S_IFREG), notRemovable),
         Action::Refuse, Ground::NotRemovable, Action::NotYet},
        {"a folder that cannot leave its folder", listedFolder(), with(examined(S_IFDIR), notRemovable),
         Action::Refuse, Ground::NotRemovable, Action::PassOver},
        {"a folder whose way is swapped for a link", listedFolder(), unreached, Action::Refuse,
         Ground::Unexamined, Action::NotYet},

        // Removed directly: nothing of their own to overwrite, nothing the tool may touch.
        {"an emptied folder", listedFolder(), examined(S_IFDIR), Action::RemoveFolder, Ground::None,
         Action::PassOver},
        {"an empty file", listedFile(), examined(S_IFREG), Action::RemoveEntry, Ground::None, Action::NotYet},
        {"a link", listedFile(), examined(S_IFLNK, 12), Action::RemoveEntry, Ground::None, Action::NotYet},
        {"a FIFO", listedFile(), examined(S_IFIFO), Action::RemoveEntry, Ground::None, Action::NotYet},
        {"a device node that claims a size", listedFile(), examined(S_IFBLK, 1 << 20), Action::RemoveEntry,
         Ground::None, Action::NotYet},

        // Files with content: the tool's, once opening them for writing has been tried.
        {"a file not yet opened", listedFile(), file(), Action::ProbeWrite, Ground::None, Action::ProbeWrite},
        {"a writable file", listedFile(), file(Write::Opened), Action::HandToTool, Ground::None,
         Action::HandToTool},
        {"a file even its owner may not write", listedFile(), file(Write::Denied), Action::HandToTool,
         Ground::None, Action::NotYet},
        {"a file with a mark the tool clears", listedFile(), file(Write::Refused), Action::HandToTool,
         Ground::None, Action::NotYet},
    };
}

} // namespace

TEST(EraseJudge, EachKindOfItemIsRefusedRemovedOrHandedInItsTurnAndAheadOfIt)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.what);
        const EraseJudge::Decision inTurn = EraseJudge::decide(c.item, c.facts, Position::InTurn);
        EXPECT_EQ(inTurn.action, c.inTurn);
        EXPECT_EQ(inTurn.ground, c.ground);
        EXPECT_EQ(inTurn.reason.isEmpty(), c.inTurn != Action::Refuse) << inTurn.reason.toStdString();
        EXPECT_FALSE(inTurn.reason.contains(kPath)) << "the reason is read beside the name";
        EXPECT_EQ(EraseJudge::decide(c.item, c.facts, Position::Ahead).action, c.ahead);
    }
}

TEST(EraseJudge, NothingGoesAheadOfItsTurnThatItsTurnWouldRefuseOrChangeFirst)
{
    // Whatever the facts, the look-ahead hands over only what the item's own turn would hand over
    // as it is: the rules live in one place, and the early road cannot skip one.
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.what);
        const EraseJudge::Decision ahead = EraseJudge::decide(c.item, c.facts, Position::Ahead);
        const EraseJudge::Decision inTurn = EraseJudge::decide(c.item, c.facts, Position::InTurn);
        if (ahead.action == Action::HandToTool) {
            EXPECT_EQ(inTurn.action, Action::HandToTool);
            EXPECT_FALSE(inTurn.makeOwnerWritable);
        }
        if (inTurn.action == Action::Refuse) {
            EXPECT_NE(ahead.action, Action::HandToTool);
        }
        EXPECT_FALSE(ahead.makeOwnerWritable);
    }
}

TEST(EraseJudge, TheToolIsToldTheIdentityExaminedAndTheNamesChosen)
{
    Facts facts = file(Write::Denied);
    facts.entry.st_nlink = 3;
    facts.chosenNames = 2;
    const EraseJudge::Decision decision = EraseJudge::decide(listedFile(), facts, Position::InTurn);
    ASSERT_EQ(decision.action, Action::HandToTool);
    EXPECT_EQ(decision.entry.st_dev, makedev(8, 3));
    EXPECT_EQ(decision.entry.st_ino, 4711u);
    EXPECT_EQ(decision.names, 2u);
    EXPECT_TRUE(decision.makeOwnerWritable);

    // A removal is told what it is to find too.
    const EraseJudge::Decision folder =
        EraseJudge::decide(listedFolder(), examined(S_IFDIR), Position::InTurn);
    EXPECT_EQ(folder.entry.st_ino, 4711u);
}

TEST(EraseJudge, ReasonsReadAsPlainWordsWithoutThePath)
{
    const auto reasonOf = [](const EraseJudge::Listing &item, const Facts &facts) {
        return EraseJudge::decide(item, facts, Position::InTurn).reason;
    };
    EXPECT_EQ(reasonOf(listedFile(kPath + QStringLiteral(": Permission denied; left alone")), file()),
              QStringLiteral("Permission denied; left alone"));
    EXPECT_EQ(
        reasonOf(listedFile(kPath + QStringLiteral(" is a mount point of another file system; left alone")),
                 file()),
        QStringLiteral("is a mount point of another file system; left alone"));
    EXPECT_EQ(reasonOf(listedFile(), with(file(), notRemovable)),
              QStringLiteral("its folder is marked immutable, so it could not be removed; left alone"));

    // A name mangled on its way here is said to be the likely cause of its absence.
    Facts gone;
    gone.reached = true;
    gone.examineError = ENOENT;
    gone.unexamined = QStringLiteral("No such file or directory");
    EXPECT_EQ(reasonOf(listedFile(), gone), QStringLiteral("No such file or directory"));
    const EraseJudge::Listing mangled{
        QStringLiteral("/home/someone/M") + QChar::ReplacementCharacter, false, {}};
    EXPECT_TRUE(reasonOf(mangled, gone).endsWith(QStringLiteral("may not have survived the way here)")));
    gone.examineError = EACCES;
    EXPECT_FALSE(reasonOf(mangled, gone).contains(QStringLiteral("survived")));
}
