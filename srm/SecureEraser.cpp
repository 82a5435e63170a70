#include "SecureEraser.h"

#include "ClearedMarks.h"
#include "ExtendedAttributes.h"
#include "KernelHeld.h"
#include "PathResolver.h"
#include "RemovalRule.h"
#include "StorageKind.h"
#include "base/Descriptor.h"
#include "base/ErrorText.h"
#include "fs/FileSystemFamily.h"
#include "fs/FileSystemTable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace srm {

namespace {

const char *typeName(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    return "not a regular file";
}

// One folder of the walk below a folder being erased. Only the deepest one is open: the way back
// up goes through "..", checked against the identity remembered here, so neither descriptors nor
// stack grow with the depth of the tree.
struct Level
{
    std::string name; // in its parent
    FileIdentity identity;
    std::vector<std::string> entries;
    std::size_t next = 0;
    std::size_t parentDisplayLength = 0;
    // Whether every entry went; shared with what of the folder waits in the batch.
    std::shared_ptr<bool> complete = std::make_shared<bool>(true);
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A batch holds about two descriptors per file: a quarter of what the tool may open goes to it, the
// rest to the folders and objects the journal may hold (some hundreds each) and to the walk.
PassBatch::Limits batchLimits()
{
    PassBatch::Limits limits;
    struct rlimit open
    {
    };
    if (::getrlimit(RLIMIT_NOFILE, &open) == 0 && open.rlim_cur != RLIM_INFINITY)
        limits.descriptors = int(std::min<rlim_t>(open.rlim_cur / 4, rlim_t(limits.descriptors)));
    limits.descriptors = std::max(limits.descriptors, 8);
    return limits;
}

std::string otherNames(unsigned long count)
{
    return count == 1 ? "has 1 other name that was not chosen; overwriting it would empty that name too; "
                        "left alone"
                      : "has " + std::to_string(count) +
                            " other names that were not chosen; overwriting it would empty those names "
                            "too; left alone";
}

} // namespace

SecureEraser::SecureEraser(const SrmOptions &options, std::FILE *out, std::FILE *err)
    : m_options(options),
      m_writer(passesFor(options.method, options.zeroPass), options.verbose ? out : nullptr),
      m_out(options.verbose ? out : nullptr), m_err(err),
      m_journal([err](const std::string &line) { std::fprintf(err, "srm: %s\n", line.c_str()); }),
      m_batch(m_writer, batchLimits())
{
    m_rootKnown = FileIdentity::ofPath("/", m_root);
    // Where the file system keeps removed names in place, the entries go when the run ends (for the
    // worker: it removes a folder there only after the batch that erased its files has ended).
    m_journal.setRemovalsDeferred(true);
}

void SecureEraser::setStopCheck(bool (*stopped)())
{
    m_stopped = stopped;
    m_writer.setStopCheck(stopped);
}

SecureEraser::~SecureEraser()
{
    // Nothing of a batch that never ran was written: each file gets its marks back.
    m_batch.abandon();
    for (const auto &[fileSystem, fd] : m_pendingSyncs)
        ::close(fd);
}

bool SecureEraser::fail(const std::string &display, const std::string &reason)
{
    std::fprintf(m_err, "srm: %s: %s\n", display.c_str(), reason.c_str());
    if (!m_failure.failed)
        m_failure = {true, display, reason};
    return false;
}

bool SecureEraser::failErrno(const std::string &display, const std::string &what, int error)
{
    return fail(display, what + ": " + base::errorText(error));
}

bool SecureEraser::examinePath(const std::string &path, bool listed, Examined &entry, bool &answer)
{
    PathResolver::Result &where = entry.where;
    answer = false;
    const auto missing = [&] {
        if (listed)
            fail(path, "is gone since it was listed (moved or removed); not erased");
        else
            answer = m_options.force || failErrno(path, "cannot examine", ENOENT);
        return false;
    };
    m_failure = {};
    if (path.empty()) {
        fail("''", "no such file or folder");
        return false;
    }
    where = PathResolver::resolve(path);
    switch (where.outcome) {
    case PathResolver::Outcome::Found:
        break;
    case PathResolver::Outcome::Missing:
        return missing();
    case PathResolver::Outcome::ThroughLink:
        fail(path, "goes through the link '" + where.link + "'; refused");
        return false;
    case PathResolver::Outcome::IsRoot:
        fail(path, "refusing to erase the root folder");
        return false;
    case PathResolver::Outcome::DotEntry:
        fail(path, "refusing to erase '.' or '..'");
        return false;
    case PathResolver::Outcome::Failed:
        failErrno(path, "cannot open its folder", where.error);
        return false;
    }
    if (!FileIdentity::of(where.folder.get(), entry.container)) {
        failErrno(path, "cannot examine its folder", errno);
        return false;
    }
    if (::fstatat(where.folder.get(), where.name.c_str(), &entry.info, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    if (errno == ENOENT)
        return missing();
    failErrno(path, "cannot examine", errno);
    return false;
}

bool SecureEraser::erase(const std::string &path, unsigned long names)
{
    m_changedText = "changed while being opened; left alone";
    Examined entry;
    bool answer = false;
    if (!examinePath(path, false, entry, answer))
        return answer;
    const struct stat &info = entry.info;
    const FileIdentity &container = entry.container;
    const PathResolver::Result &where = entry.where;
    const int dirFd = where.folder.get();
    // Whatever the entry is: removing a link or a folder there (a cgroup, say) changes the machine
    // as surely as writing into a file does. Mounts are never entered, so a tree stays on this one.
    if (const std::string reason = storage::systemFileSystem(dirFd); !reason.empty())
        return fail(path, reason);
    m_journal.touch(dirFd);
    if (S_ISDIR(info.st_mode) && m_rootKnown && m_root.sameInode(info))
        return fail(path, "refusing to erase the root folder");
    // "name/" asks for a folder, as it does everywhere else on the system.
    if (!S_ISDIR(info.st_mode) && path.back() == '/')
        return fail(path, "not a folder; left alone");

    std::string display = path;
    bool erased = false;
    m_chosenNames = S_ISDIR(info.st_mode) ? 1 : std::max(names, 1ul);
    if (!S_ISDIR(info.st_mode))
        erased = eraseNonFolder(dirFd, container, where.name, info, display);
    else if (!m_options.recursive)
        return fail(path, "is a folder (use -r)");
    else
        erased = eraseTree(dirFd, container, where.name, info, display);
    return erased && folderChanged(dirFd, container, path);
}

bool SecureEraser::eraseListed(const std::string &path, const Listed &listed)
{
    bool result = false;
    eraseListed(path, listed,
                [&result](bool erased, const std::string &, const std::string &) { result = erased; });
    runBatch();
    return result;
}

void SecureEraser::eraseListed(const std::string &path, const Listed &listed, const Answer &answer)
{
    // Another name of a file that waits in the batch: the count of its names holds once that one
    // has gone, as it would have had the files gone one by one.
    if (m_batch.holds(listed.device, listed.inode))
        runBatch();
    m_changedText = "changed since it was listed; left alone";
    Examined entry;
    bool erased = false;
    if (!examinePath(path, true, entry, erased))
        return answerInTurn(answer, erased);
    const struct stat &info = entry.info;
    const int dirFd = entry.where.folder.get();
    m_journal.touch(dirFd, entry.container.device, entry.container.inode);
    if (path.back() == '/')
        return answerInTurn(answer, fail(path, "not a folder; left alone"));
    if (!S_ISREG(info.st_mode) || info.st_dev != listed.device || info.st_ino != listed.inode)
        return answerInTurn(answer, fail(path, m_changedText));
    m_chosenNames = std::max(listed.names, 1ul);
    const Later later{answer, true};
    bool queued = false;
    erased = eraseRegularFile(dirFd, entry.container, entry.where.name, info, path, &later, &queued);
    if (!queued)
        answerInTurn(answer, erased && folderChanged(dirFd, entry.container, path));
}

void SecureEraser::answerInTurn(const Answer &answer, bool erased)
{
    if (m_batch.empty())
        return answer(erased, m_failure.entry, m_failure.reason);
    m_batch.addStep([answer, erased, failure = m_failure] { answer(erased, failure.entry, failure.reason); });
}

void SecureEraser::runBatch()
{
    // The kernel's tables are read once for the batch: after every file of it was opened, before
    // the first byte is written, as they are read for a file erased by itself.
    if (m_batch.files() > 0) {
        const KernelHeld::Tables tables = KernelHeld::read();
        m_batch.refuse([&tables](int fd, dev_t device, ino_t inode) {
            return KernelHeld::reason(fd, device, inode, tables);
        });
    }
    m_batch.run(m_stopped);
}

bool SecureEraser::eraseNonFolder(int dirFd, const FileIdentity &container, const std::string &name,
                                  const struct stat &info, const std::string &display, const Later *later,
                                  bool *queued)
{
    if (S_ISLNK(info.st_mode)) {
        // The link goes; what it points to is never touched.
        if (::unlinkat(dirFd, name.c_str(), 0) != 0)
            return failErrno(display, "cannot remove the link", errno);
        if (m_out)
            std::fprintf(m_out, "srm: %s: link removed\n", display.c_str());
        return true;
    }
    if (!S_ISREG(info.st_mode))
        return fail(display, std::string("is ") + typeName(info.st_mode) + "; only regular files are erased");
    return eraseRegularFile(dirFd, container, name, info, display, later, queued);
}

bool SecureEraser::openFolder(int dirFd, const std::string &name, const struct stat &info,
                              const FileIdentity &container, const std::string &display, Descriptor &folder,
                              FileIdentity &identity)
{
    folder.reset(::openat(dirFd, name.c_str(), kFolderFlags));
    if (!folder.valid() && errno == EACCES && m_options.force &&
        changeModeOfEntry(dirFd, name, info, (info.st_mode & 07777) | S_IRWXU))
        folder.reset(::openat(dirFd, name.c_str(), kFolderFlags));
    if (!folder.valid()) {
        if (errno == ELOOP || errno == ENOTDIR)
            return fail(display, "changed while being opened; left alone");
        return failErrno(display, "cannot open the folder", errno);
    }
    if (!FileIdentity::of(folder.get(), identity))
        return failErrno(display, "cannot examine the folder", errno);
    if (!identity.sameInode(info))
        return fail(display, "changed while being opened; left alone");
    if (m_rootKnown && identity.sameInode(m_root))
        return fail(display, "refusing to erase the root folder");
    if (identity.device != container.device || !identity.sameMount(container))
        return fail(display, "is a mount point (another file system); left alone");
    if (m_options.force && (identity.mode & S_IRWXU) != S_IRWXU)
        ::fchmod(folder.get(), (identity.mode & 07777) | S_IRWXU);
    return true;
}

bool SecureEraser::listFolder(int fd, std::vector<std::string> &names, const std::string &display)
{
    // A second descriptor for the listing: closing the listing must not close the folder.
    const int listFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR *listing = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!listing) {
        const int error = errno;
        if (listFd >= 0)
            ::close(listFd);
        return failErrno(display, "cannot list the folder", error);
    }
    errno = 0;
    while (const dirent *entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    const int error = errno;
    ::closedir(listing);
    return error == 0 || failErrno(display, "cannot list the folder", error);
}

bool SecureEraser::eraseTree(int dirFd, const FileIdentity &container, const std::string &name,
                             const struct stat &info, std::string &display)
{
    const auto removed = std::make_shared<bool>(false);
    const bool walked = walkTree(dirFd, container, name, info, display, removed);
    // Whatever of the tree waits in the batch goes now (nothing, after a stop).
    runBatch();
    return walked && *removed;
}

bool SecureEraser::walkTree(int dirFd, const FileIdentity &container, const std::string &name,
                            const struct stat &info, std::string &display,
                            const std::shared_ptr<bool> &removed)
{
    Descriptor current;
    FileIdentity tree;
    if (!openFolder(dirFd, name, info, container, display, current, tree))
        return false;
    std::vector<Level> levels(1);
    levels[0].name = name;
    levels[0].identity = tree;
    levels[0].parentDisplayLength = display.size();
    if (!listFolder(current.get(), levels[0].entries, display))
        return false;

    while (true) {
        Level &level = levels.back();
        if (level.next < level.entries.size() && stopRequested())
            return fail(display, "asked to stop: what is left of the folder stays as it was");
        if (level.next < level.entries.size()) {
            const std::string child = std::move(level.entries[level.next++]);
            const std::size_t length = display.size();
            display += '/';
            display += child;
            struct stat childInfo
            {
            };
            bool erased = false;
            if (::fstatat(current.get(), child.c_str(), &childInfo, AT_SYMLINK_NOFOLLOW) != 0) {
                erased = (errno == ENOENT && m_options.force) || failErrno(display, "cannot examine", errno);
            } else if (S_ISDIR(childInfo.st_mode)) {
                Descriptor sub;
                Level next;
                if (openFolder(current.get(), child, childInfo, tree, display, sub, next.identity) &&
                    listFolder(sub.get(), next.entries, display)) {
                    next.name = child;
                    next.parentDisplayLength = length;
                    levels.push_back(std::move(next));
                    current = std::move(sub);
                    continue;
                }
            } else {
                // A file may wait in the batch: its outcome then reaches the folder's account later.
                const Later later{
                    [complete = level.complete](bool went, const std::string &, const std::string &) {
                        *complete = *complete && went;
                    },
                    false};
                erased = eraseNonFolder(current.get(), tree, child, childInfo, display, &later);
            }
            *level.complete = *level.complete && erased;
            display.resize(length);
            continue;
        }

        // Every entry had its turn: back up to the parent, and remove the folder if it is empty.
        Level done = std::move(levels.back());
        levels.pop_back();
        Descriptor parent;
        if (!levels.empty()) {
            reach(Moment::BeforeClimb, display);
            parent.reset(::openat(current.get(), "..", kFolderFlags));
            FileIdentity found;
            if (!parent.valid() || !FileIdentity::of(parent.get(), found))
                return failErrno(display, "cannot go back to the folder above; stopped", errno);
            if (!found.sameInode(levels.back().identity))
                return fail(display, "was moved while its folder was being erased; stopped");
        }
        const int parentFd = levels.empty() ? dirFd : parent.get();
        // Where files of the folder (or of a folder below) wait in the batch, its removal waits
        // behind them, holding the folder and its parent.
        constexpr int kHeldByRemoval = 2;
        if (!m_batch.empty() && !m_batch.hasRoomFor(kHeldByRemoval))
            runBatch();
        const std::shared_ptr<bool> account = levels.empty() ? removed : levels.back().complete;
        if (m_batch.empty()) {
            const bool gone = removeEmptiedFolder(parentFd, current, done.name, done.identity,
                                                  !done.entries.empty(), *done.complete, display);
            *account = levels.empty() ? gone : *account && gone;
        } else {
            Descriptor heldParent(levels.empty() ? -1 : ::fcntl(parentFd, F_DUPFD_CLOEXEC, 0));
            if (!levels.empty() && !heldParent.valid())
                return failErrno(display, "cannot keep the folder above open; stopped", errno);
            auto folder = std::make_shared<Descriptor>(std::move(current));
            auto above = std::make_shared<Descriptor>(std::move(heldParent));
            m_batch.addStep(
                [this, folder, above, parentFd, top = levels.empty(), name = done.name,
                 identity = done.identity, hadEntries = !done.entries.empty(), complete = done.complete,
                 account, display = display] {
                    const bool gone = removeEmptiedFolder(top ? parentFd : above->get(), *folder, name,
                                                          identity, hadEntries, *complete, display);
                    *account = top ? gone : *account && gone;
                    folder->reset();
                    above->reset();
                },
                kHeldByRemoval);
        }
        // A folder that keeps a failed entry stays; each failure was reported where it happened.
        display.resize(done.parentDisplayLength);
        if (levels.empty())
            return true;
        current = std::move(parent);
    }
}

bool SecureEraser::removeEmptiedFolder(int parentFd, Descriptor &folder, const std::string &name,
                                       const FileIdentity &identity, bool hadEntries, bool complete,
                                       const std::string &display)
{
    std::string reason;
    if (!complete)
        return false;
    if (!scrubExtendedAttributes(folder.get(), reason, &m_journal))
        return fail(display, reason);
    // Freed before its emptied version went home, the folder's block would keep the names.
    if (hadEntries && !keepFolderUntilHome(folder.get(), reason))
        return fail(display, reason);
    if (!folderChanged(folder.get(), identity, display))
        return false;
    // It goes by its name: the entry there must still be the folder emptied, not one put in its
    // place since (its removal may have waited for a batch).
    struct stat named
    {
    };
    if (::fstatat(parentFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !identity.sameInode(named))
        return fail(display,
                    "was replaced by another entry while it was emptied: the entry now there is left "
                    "alone");
    folder.reset();
    if (!m_journal.deferFolderRemoval(parentFd, name, identity.inode) &&
        ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0)
        return failErrno(display, "cannot remove the folder", errno);
    if (m_out)
        std::fprintf(m_out, "srm: %s: folder removed\n", display.c_str());
    return true;
}

bool SecureEraser::eraseRegularFile(int dirFd, const FileIdentity &container, const std::string &name,
                                    const struct stat &info, const std::string &display, const Later *later,
                                    bool *queued)
{
    if (queued)
        *queued = false;
    auto file = std::make_unique<OpenedFile>();
    const fs::FileSystemType *type = nullptr;
    if (!openForErase(dirFd, container, name, info, display, *file, type))
        return false;
    if (!later || !m_batching || file->identity.size > kLargestBatched ||
        !type->family.syncsWrittenTogether()) {
        // Files go in the order they came: what waits in the batch goes first.
        runBatch();
        // What the kernel holds for itself (a loop device's disk image, an active swap file) is never
        // written; asked through the write descriptor, which lets the inode itself answer for swap.
        if (const std::string held =
                KernelHeld::reason(file->file.get(), file->identity.device, file->identity.inode);
            !held.empty())
            return fail(display, held);
        return overwriteAndRemove(*file);
    }
    PassWriter::Plan plan;
    if (!m_writer.plan(file->file.get(), std::int64_t(file->identity.size), plan))
        return fail(display, m_writer.reason());
    // Its caller's turn ends before the batch runs: the file keeps its folder open itself.
    file->ownFolder.reset(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    if (!file->ownFolder.valid())
        return failErrno(display, "cannot keep its folder open", errno);
    file->folderFd = file->ownFolder.get();
    if (!m_batch.accepts(file->identity.device, plan.bytes, file->descriptors()))
        runBatch();
    queue(std::move(file), std::move(plan), *type, *later);
    if (queued)
        *queued = true;
    return true;
}

bool SecureEraser::openForErase(int dirFd, const FileIdentity &container, const std::string &name,
                                const struct stat &info, const std::string &display, OpenedFile &file,
                                const fs::FileSystemType *&type)
{
    file.folderFd = dirFd;
    file.container = container;
    file.name = name;
    file.display = display;
    reach(Moment::BeforeOpen, display);
    // Everything is judged on the entry itself before anything is opened for writing or unmarked.
    const Descriptor entry(::openat(dirFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry.valid())
        return errno == ENOENT ? fail(display, m_changedText) : failErrno(display, "cannot examine", errno);
    FileIdentity seen;
    if (!FileIdentity::of(entry.get(), seen))
        return failErrno(display, "cannot examine", errno);
    if (!S_ISREG(seen.mode) || !seen.sameInode(info))
        return fail(display, m_changedText);
    // A file mounted over another one belongs to a different file system.
    if (!seen.sameMount(container))
        return fail(display, "is a mount point (another file system); left alone");
    // Asked through the entry's mount, which is the folder's: the writer below is held to it too.
    std::uint32_t magic = 0;
    if (!m_mountTypes.typeOf(entry.get(), seen, magic))
        return fail(display, "cannot tell its file system; left alone");
    type = &fs::typeFor(magic);
    if (const std::string reason = type->family.untouchable(*type); !reason.empty())
        return fail(display, reason);
    if (seen.links > m_chosenNames)
        return fail(display, otherNames(static_cast<unsigned long>(seen.links - m_chosenNames)));
    // Overwritten and then kept, the file would be lost and still there.
    if (const std::string reason = removal::whyNotRemovable(dirFd, info); !reason.empty())
        return fail(display, reason);
    reach(Moment::AfterEntryOpen, display);

    // Read-only and non-blocking: the marks and the extent map need a real descriptor, and a
    // FIFO swapped in must not hang the tool.
    file.reader.reset(
        ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    FileIdentity read;
    if (file.reader.valid() && (!FileIdentity::of(file.reader.get(), read) || !read.sameInode(seen)))
        return fail(display, m_changedText);
    int flags = 0;
    const long marks =
        file.reader.valid() && ::ioctl(file.reader.get(), FS_IOC_GETFLAGS, &flags) == 0 ? long(flags) : -1;
    if (const std::string reason =
            type->family.refusal({file.reader.valid() ? file.reader.get() : entry.get(), marks, seen.mode});
        !reason.empty())
        return fail(display, reason);
    reach(Moment::AfterReadOpen, display);
    file.marks = std::make_unique<ClearedMarks>(file.reader.get(), marks);
    if (!file.marks->clear())
        return failErrno(display, "cannot clear its immutable or append-only mark", errno);
    // Only marks to put back need the reader any longer.
    if (!file.marks->cleared()) {
        file.marks.reset();
        file.reader.reset();
    }

    // Never follow a link put in the file's place, and never block on a FIFO swapped in.
    const int writeFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    file.file.reset(::openat(dirFd, name.c_str(), writeFlags));
    if (!file.file.valid() && errno == EACCES && m_options.force &&
        changeModeOfEntry(dirFd, name, info, (info.st_mode & 07777) | S_IWUSR))
        file.file.reset(::openat(dirFd, name.c_str(), writeFlags));
    // A link or a folder in the file's place since it was examined.
    if (!file.file.valid() && (errno == ELOOP || errno == EISDIR))
        return fail(display, m_changedText);
    if (!file.file.valid())
        return failErrno(display, "cannot open for writing", errno);
    FileIdentity &opened = file.identity;
    if (!FileIdentity::of(file.file.get(), opened))
        return failErrno(display, "cannot examine", errno);
    if (!S_ISREG(opened.mode) || !opened.sameInode(seen) || !opened.sameMount(container))
        return fail(display, m_changedText);
    reach(Moment::AfterWriteOpen, display);
    return true;
}

bool SecureEraser::overwriteAndRemove(OpenedFile &file)
{
    if (!m_writer.overwrite(file.file.get(), file.display, std::int64_t(file.identity.size)))
        return fail(file.display, m_writer.reason());
    return removeOverwritten(file);
}

void SecureEraser::queue(std::unique_ptr<OpenedFile> file, PassWriter::Plan plan,
                         const fs::FileSystemType &type, const Later &later)
{
    const int fd = file->file.get();
    const dev_t device = file->identity.device;
    const ino_t inode = file->identity.inode;
    const int descriptors = file->descriptors();
    const std::string label = file->display;
    std::shared_ptr<OpenedFile> held(std::move(file));
    m_batch.add(fd, device, inode, std::move(plan), label, descriptors, type.family,
                [this, held, later](const PassWriter::Plan &written, bool passed, const std::string &why) {
                    // The first failure of the erase that queued it stays the one told; the file's
                    // own goes to its answer.
                    const Failure before = std::exchange(m_failure, {});
                    bool erased = passed ? m_writer.overwriteRest(held->file.get(), written, held->display) ||
                                               fail(held->display, m_writer.reason())
                                         : fail(held->display, why);
                    erased =
                        erased && removeOverwritten(*held) &&
                        (!later.syncsFolder || folderChanged(held->folderFd, held->container, held->display));
                    const Failure own = m_failure;
                    if (before.failed)
                        m_failure = before;
                    held->close();
                    later.answer(erased, own.entry, own.reason);
                });
}

bool SecureEraser::removeOverwritten(OpenedFile &file)
{
    const int dirFd = file.folderFd;
    const int fd = file.file.get();
    const std::string &name = file.name;
    const std::string &display = file.display;
    std::string reason;
    if (!scrubExtendedAttributes(fd, reason, &m_journal))
        return fail(display, reason);

    // Overwrite the name as well: the folder entry keeps the old one otherwise.
    std::string current = name;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string candidate = randomNameLike(name);
        if (::renameat2(dirFd, current.c_str(), dirFd, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            current = candidate;
            break;
        }
        if (errno != EEXIST)
            break; // e.g. a file system without no-replace renames: the content is gone all the same
    }
    // The file written is the one opened; the entry removed must be it too, not one put in its place.
    struct stat named
    {
    };
    if (::fstatat(dirFd, current.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !file.identity.sameInode(named)) {
        if (current != name)
            ::renameat2(dirFd, current.c_str(), dirFd, name.c_str(), RENAME_NOREPLACE);
        return fail(display, "was replaced by another entry while it was overwritten: what it held is "
                             "overwritten, the entry now there is left alone");
    }
    if (::ftruncate(fd, 0) != 0)
        return failErrno(display, "cannot truncate", errno);
    // The folder's sync (now or at the end of a batch) makes the new size durable as well.
    if (!m_deferSyncs)
        ::fdatasync(fd);
    // Where the file system keeps removed names in place, the entry goes at the end of the run.
    if (!m_journal.deferRemoval(dirFd, file.container.device, current) &&
        ::unlinkat(dirFd, current.c_str(), 0) != 0)
        return failErrno(
            display, m_writer.wroteData() ? "overwritten but cannot be removed" : "cannot be removed", errno);
    if (m_out)
        std::fprintf(m_out, "srm: %s: removed\n", display.c_str());
    if (file.marks)
        file.marks->erased();
    return true;
}

bool SecureEraser::keepFolderUntilHome(int fd, std::string &reason)
{
    if (m_journal.holdUntilHome(fd))
        return true;
    m_journal.touch(fd);
    return m_journal.settle(fd, reason);
}

bool SecureEraser::folderChanged(int dirFd, const FileIdentity &identity, const std::string &display)
{
    if (!m_deferSyncs) {
        if (::fsync(dirFd) != 0 && errno != EINVAL)
            return failErrno(display, "cannot sync its folder", errno);
        return true;
    }
    const std::uint64_t fileSystem = identity.knowsMount ? identity.mount : std::uint64_t(identity.device);
    if (m_pendingSyncs.count(fileSystem) == 0) {
        const int kept = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
        if (kept < 0)
            return failErrno(display, "cannot keep its folder for the final sync", errno);
        m_pendingSyncs.emplace(fileSystem, kept);
    }
    return true;
}

bool SecureEraser::syncDeferred()
{
    bool synced = true;
    for (const auto &[fileSystem, fd] : m_pendingSyncs) {
        std::uint32_t magic = 0;
        if (!fs::typeFor(storage::typeOf(fd, magic) ? magic : 0).family.sync(fd)) {
            std::fprintf(m_err, "srm: cannot sync a file system of the erased files: %s\n",
                         base::errorText(errno).c_str());
            synced = false;
        }
        ::close(fd);
    }
    m_pendingSyncs.clear();
    return m_journal.finish(m_clearJournals) && synced;
}

std::string SecureEraser::randomNameLike(const std::string &name)
{
    return RandomStream::randomName(name.size());
}

} // namespace srm
