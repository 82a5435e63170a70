#include "XfsFamily.h"

#include "MountInfo.h"
#include "RandomStream.h"
#include "XfsLog.h"
#include "base/ErrorText.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace srm::fs {

namespace {

// Entry sizes grow in steps of 8 bytes with the name; from long to short names, each step takes the
// gaps the longer ones could not. An entry is 12 bytes and its name, rounded up to 8 with bytes left
// as they were: names 4 bytes past a multiple of 8 leave none of an old name in that padding.
constexpr int kNameLengths[] = {252, 196, 148, 100, 60, 36, 20, 12, 4};
// A folder of a million removed entries stays far below this; it only bounds a misjudged loop.
constexpr std::size_t kMostThrowaways = 1 << 20;

// Freezing a file system takes the administrator's right, which the process may hold without being
// root (or lack while root, in a container).
bool mayFreeze()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[CAP_SYS_ADMIN / 32].effective & (1u << (CAP_SYS_ADMIN % 32))) != 0;
}

} // namespace

std::string XfsFamily::unreachable(int fd) const
{
    if (m_freeze == Freeze::No)
        return {};
    if (!mayFreeze())
        return "lies on XFS, whose metadata and log keep erased names and attribute values until they "
               "are written over, which needs an administrator; left alone";
    if (const std::string why = XfsLog::whyNotFollowed(fd); !why.empty())
        return "lies on XFS, whose log keeps erased names and attribute values until it is written "
               "round, and " +
               why + "; left alone";
    return {};
}

bool XfsFamily::holdsUntilHome(mode_t mode) const
{
    return !S_ISDIR(mode);
}

bool XfsFamily::putsRemovalsOff() const
{
    return true;
}

bool XfsFamily::syncsWrittenTogether() const
{
    return true;
}

bool XfsFamily::syncWritten(int fd) const
{
    // The sync forces the log, which flushes the disk's cache only when the log holds something; a
    // data sync of a file whose data is already written flushes it in any case.
    return sync(fd) && ::fdatasync(fd) == 0;
}

bool XfsFamily::fillFreedEntries(int folderFd, std::vector<std::string> &throwaways) const
{
    return fill(folderFd, throwaways);
}

FileSystemFamily::Home XfsFamily::writeFilledHome(int fd) const
{
    if (m_freeze == Freeze::No)
        return Home::NoJournal; // nothing of the machine's own file systems is frozen
    return freezeAndThaw(fd) ? Home::Done : Home::Failed;
}

std::string XfsFamily::notWrittenHome(int error) const
{
    if (error == ETIMEDOUT)
        return "the log of the file system could not be written round in the time its size allows: names "
               "and attribute values of erased files may stay in it until it overwrites them";
    return "the metadata and log of the file system could not be written over (" + base::errorText(error) +
           "; that needs an administrator): names and attribute values of erased files may stay there "
           "until it overwrites them";
}

FileSystemFamily::Home XfsFamily::writeJournalHome(int fd, bool clear) const
{
    // Without clearing, nothing to ask for: the sync forces the log, which goes home by itself.
    if (!clear || m_freeze == Freeze::No)
        return sync(fd) ? Home::Unsupported : Home::Failed;
    // Everything in the log first (what the run changed last included), then the log written round
    // from there, so that none of its old records (names, attribute values) is left.
    const base::Descriptor folder = MountInfo::liveFolderOn(fd);
    if (!folder.valid() || !sync(fd) || !XfsLog::writeRound(fd, folder.get()))
        return Home::Failed;
    return Home::Cleared;
}

std::string XfsFamily::whatMayStay() const
{
    return "this file system keeps its own log and free space: copies of erased names and attribute "
           "values may stay there until it overwrites them";
}

bool XfsFamily::fill(int folderFd, std::vector<std::string> &throwaways)
{
    struct stat before
    {
    };
    if (::fstat(folderFd, &before) != 0)
        return false;
    if (before.st_blocks == 0)
        return true;
    for (const int length : kNameLengths) {
        // The folder grows a block once no room of its old blocks takes a name this long.
        while (throwaways.size() < kMostThrowaways) {
            const std::string name = RandomStream::randomName(std::size_t(length));
            const int fd = ::openat(folderFd, name.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0)
                return false;
            ::close(fd);
            struct stat now
            {
            };
            if (::fstat(folderFd, &now) != 0)
                return false;
            if (now.st_size > before.st_size) {
                if (::unlinkat(folderFd, name.c_str(), 0) != 0)
                    throwaways.push_back(name);
                break;
            }
            throwaways.push_back(name);
        }
    }
    return true;
}

bool XfsFamily::freezeAndThaw(int fd)
{
    // Nothing may write to the file system while it is frozen, signal handlers included: they wait.
    sigset_t all, previous;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    int done[2];
    if (::pipe2(done, O_CLOEXEC) != 0) {
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return false;
    }
    const pid_t watchdog = ::fork();
    if (watchdog == 0) {
        // Its own session and all signals blocked: it outlives whatever stops the eraser, and
        // thaws unless told that the thaw happened.
        ::close(done[1]);
        ::setsid();
        char byte = 0;
        ssize_t got;
        do
            got = ::read(done[0], &byte, 1);
        while (got < 0 && errno == EINTR);
        if (got != 1)
            ::ioctl(fd, FITHAW, 0);
        ::_exit(0);
    }
    ::close(done[0]);
    bool frozen = false;
    int error = errno;
    if (watchdog > 0) {
        frozen = ::ioctl(fd, FIFREEZE, 0) == 0;
        error = errno;
        if (frozen && s_frozenHook)
            s_frozenHook();
        if (frozen)
            ::ioctl(fd, FITHAW, 0);
        const char byte = 't';
        (void)!::write(done[1], &byte, 1);
    }
    ::close(done[1]);
    if (watchdog > 0)
        while (::waitpid(watchdog, nullptr, 0) < 0 && errno == EINTR) {
        }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return frozen;
}

} // namespace srm::fs
