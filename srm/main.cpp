// The overwrite tool started by the erasure worker: paths on the command line, or with --batch a
// stream of them on standard input, each answered on standard output.
#include "BatchRunner.h"
#include "PathResolver.h"
#include "SecureEraser.h"
#include "SrmOptions.h"
#include "StopRequest.h"
#include "base/Version.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Inode = std::pair<dev_t, ino_t>;

// The file a path names, examined without following anything; false when there is none.
bool inodeOf(const std::string &path, Inode &inode)
{
    const srm::PathResolver::Result where = srm::PathResolver::resolve(path);
    struct stat info
    {
    };
    if (where.outcome != srm::PathResolver::Outcome::Found ||
        ::fstatat(where.folder.get(), where.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return false;
    inode = {info.st_dev, info.st_ino};
    return true;
}

// A batch of small files holds each open until its passes are on the disk, beside the folders and
// objects the journal holds: the tool may open as many files as the system lets it, up to a few
// thousand, rather than the thousand a process starts with.
void raiseOpenFileLimit()
{
    struct rlimit open
    {
    };
    if (::getrlimit(RLIMIT_NOFILE, &open) != 0)
        return;
    const rlim_t wanted = open.rlim_max == RLIM_INFINITY ? 4096 : std::min<rlim_t>(open.rlim_max, 4096);
    if (open.rlim_cur != RLIM_INFINITY && open.rlim_cur < wanted) {
        open.rlim_cur = wanted;
        ::setrlimit(RLIMIT_NOFILE, &open);
    }
}

// --version anywhere among the options answers at once and erases nothing, whatever else was given.
bool asksForVersion(const std::vector<std::string> &arguments)
{
    for (const std::string &argument : arguments) {
        if (argument == "--version")
            return true;
        if (argument == "--" || argument == "--help" || argument == "-h" || argument.size() < 2 || argument[0] != '-')
            return false;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (asksForVersion(arguments)) {
        std::printf("srm (%s) %s\n", base::kProductName, base::kVersion);
        return 0;
    }
    srm::SrmOptions options;
    std::string error;
    if (!srm::parseArguments(arguments, options, error)) {
        std::fprintf(stderr, "srm: %s\nTry 'srm --help'.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(srm::helpText().c_str(), stdout);
        return 0;
    }
    if (options.batch || options.recursive)
        raiseOpenFileLimit();
    if (options.batch) {
        // Standard output carries the result lines alone, so -v reports nothing there.
        srm::SecureEraser eraser(options, nullptr, stderr);
        srm::StopRequest::install(true);
        eraser.setStopCheck(srm::StopRequest::requested);
        eraser.setDeferFolderSyncs(true);
        eraser.setBatching(true);
        // The worker clears the journals once, when its whole run has ended.
        eraser.setJournalClearing(false);
        return srm::BatchRunner(eraser, STDIN_FILENO, stdout).run();
    }
    // A file may be erased under one name only when every other name of it was given as well.
    std::map<Inode, unsigned long> namesGiven;
    std::vector<std::pair<bool, Inode>> inodes;
    for (const std::string &path : options.paths) {
        Inode inode;
        const bool found = inodeOf(path, inode);
        inodes.emplace_back(found, inode);
        if (found)
            ++namesGiven[inode];
    }
    srm::SecureEraser eraser(options);
    srm::StopRequest::install(false);
    eraser.setStopCheck(srm::StopRequest::requested);
    // A tree's truncated files and emptied folders reach the disk with one sync per file system at
    // the end, as in batch mode; the exit status waits for it.
    eraser.setDeferFolderSyncs(options.recursive);
    // A tree's small files share the syncs of their passes.
    eraser.setBatching(options.recursive);
    bool allErased = true;
    for (std::size_t i = 0; i < options.paths.size() && !eraser.stopRequested(); ++i) {
        unsigned long names = 1;
        if (inodes[i].first)
            names = namesGiven[inodes[i].second]--; // the names still to come, this one included
        allErased = eraser.erase(options.paths[i], names) && allErased;
    }
    return eraser.syncDeferred() && allErased ? 0 : 1;
}
