#include "EraseJudge.h"

#include <QChar>

#include <cerrno>

namespace {

EraseJudge::Decision refuse(EraseJudge::Ground ground, const QString &reason)
{
    EraseJudge::Decision decision;
    decision.action = EraseJudge::Action::Refuse;
    decision.ground = ground;
    decision.reason = reason;
    return decision;
}

EraseJudge::Decision act(EraseJudge::Action action, const EraseJudge::Facts &facts)
{
    EraseJudge::Decision decision;
    decision.action = action;
    decision.entry = facts.entry;
    return decision;
}

} // namespace

QString EraseJudge::withoutPath(const QString &path, const QString &text)
{
    if (text.startsWith(path + QStringLiteral(": ")))
        return text.mid(path.size() + 2);
    if (text.startsWith(path + QLatin1Char(' ')))
        return text.mid(path.size() + 1);
    return text;
}

EraseJudge::Decision EraseJudge::decide(const Listing &item, const Facts &facts, Position position)
{
    if (position == Position::InTurn)
        return inTurn(item, facts);
    // Ahead of its turn only a file that needs nothing changed goes to the tool. A folder is
    // removed in its turn, once every answer before it is in, and an item refused at listing is
    // never touched: the tool need not wait for either.
    if (!item.refusal.isEmpty())
        return act(Action::PassOver, facts);
    if (item.isDir)
        return act(facts.reached ? Action::PassOver : Action::NotYet, facts);
    const Decision decision = inTurn(item, facts);
    if (decision.action == Action::ProbeWrite ||
        (decision.action == Action::HandToTool && facts.write == Facts::Write::Opened))
        return decision;
    return act(Action::NotYet, facts);
}

EraseJudge::Decision EraseJudge::inTurn(const Listing &item, const Facts &facts)
{
    if (!item.refusal.isEmpty())
        return refuse(Ground::Listing, withoutPath(item.path, item.refusal));
    if (!facts.examined) {
        QString reason = facts.unexamined;
        if (facts.examineError == ENOENT && item.path.contains(QChar::ReplacementCharacter))
            reason += QStringLiteral(
                " (its name held bytes that are not text and may not have survived the way here)");
        return refuse(Ground::Unexamined, reason);
    }
    if (!facts.systemFileSystem.isEmpty())
        return refuse(Ground::SystemFileSystem, facts.systemFileSystem);

    const mode_t type = facts.entry.st_mode;
    if (S_ISDIR(type)) {
        if (!item.isDir)
            return refuse(Ground::FolderListedAsFile,
                          QStringLiteral("is a folder but was listed as something else; left alone"));
        if (facts.isRootFolder)
            return refuse(Ground::RootFolder, QStringLiteral("is the root folder; left alone"));
    } else if (item.isDir) {
        return refuse(Ground::NoLongerAFolder,
                      QStringLiteral("was listed as a folder but is no longer one; left alone"));
    }
    // Asked before anything is written: a file whose content is gone but whose name stays would
    // be lost and still there.
    if (!facts.notRemovable.isEmpty())
        return refuse(Ground::NotRemovable, facts.notRemovable);
    if (S_ISDIR(type))
        return act(Action::RemoveFolder, facts);
    // An empty file, a link (never its target) or a special file has nothing of its own to
    // overwrite, and a device node must never reach the tool, which would overwrite the device.
    if (!S_ISREG(type) || facts.entry.st_size <= 0)
        return act(Action::RemoveEntry, facts);

    if (facts.write == Facts::Write::Untried)
        return act(Action::ProbeWrite, facts);
    Decision decision = act(Action::HandToTool, facts);
    decision.names = facts.chosenNames;
    // Marks (immutable, append-only) are the tool's to clear, on the file it has checked; a mode
    // that keeps even its owner out is changed here.
    decision.makeOwnerWritable = facts.write == Facts::Write::Denied;
    return decision;
}
