#include "RemovalRule.h"

#include "base/Descriptor.h"
#include "base/ErrorText.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace srm::removal {

std::string whyNotRemovable(int folderFd, const struct stat &entry)
{
    struct stat folder
    {
    };
    if (::fstat(folderFd, &folder) != 0)
        return "cannot examine its folder (" + base::errorText(errno) + "); left alone";
    // Effective ids: the tool and the worker run as whoever started them, not as who owns the files.
    if (::faccessat(folderFd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        const int error = errno;
        if (error == EROFS)
            return "lies on a file system mounted read-only; left alone";
        if (error == EPERM)
            return "its folder is marked immutable, so it could not be removed; left alone";
        return "its folder cannot be changed (" + base::errorText(error) + "), so it could not be removed; left alone";
    }
    // The marks are read through a real descriptor: a bare reference (O_PATH) takes no ioctl.
    const base::Descriptor real(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    int flags = 0;
    if (real.valid() && ::ioctl(real.get(), FS_IOC_GETFLAGS, &flags) == 0) {
        if (flags & FS_IMMUTABLE_FL)
            return "its folder is marked immutable, so it could not be removed; left alone";
        if (flags & FS_APPEND_FL)
            return "its folder is marked append-only, so nothing in it can be removed; left alone";
    }
    if (folder.st_mode & S_ISVTX) {
        const uid_t me = ::geteuid();
        if (me != 0 && entry.st_uid != me && folder.st_uid != me)
            return "its folder lets only the owners of its items remove them, and it belongs to "
                   "someone else; left alone";
    }
    return {};
}

} // namespace srm::removal
