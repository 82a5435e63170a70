/* What the scripts inside the user-mode kernel need of the kernel and cannot get from the host's
 * tools there: the host's modprobe gives up on the modules before asking the kernel, and its mount
 * fails in libmount (EINVAL) before calling mount(2), though the kernel takes both requests.
 *
 *   helper insmod FILE...                  loads modules (one already loaded counts as loaded)
 *   helper mount TYPE SOURCE TARGET [DATA]  mounts, DATA as the file system's options
 *   helper umount TARGET                   unmounts
 *
 * Plain C, like the launcher. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

static int failed(const char *what)
{
    fprintf(stderr, "helper: %s: %s\n", what, strerror(errno));
    return 1;
}

int main(int argc, char **argv)
{
    if (argc >= 2 && strcmp(argv[1], "insmod") == 0) {
        int status = 0;
        for (int i = 2; i < argc; ++i) {
            const int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
            if (fd < 0 || (syscall(SYS_finit_module, fd, "", 0) != 0 && errno != EEXIST))
                status = failed(argv[i]);
            if (fd >= 0)
                close(fd);
        }
        return status;
    }
    if ((argc == 5 || argc == 6) && strcmp(argv[1], "mount") == 0)
        return mount(argv[3], argv[4], argv[2], 0, argc == 6 ? argv[5] : NULL) == 0 ? 0 : failed(argv[4]);
    if (argc == 3 && strcmp(argv[1], "umount") == 0)
        return umount(argv[2]) == 0 ? 0 : failed(argv[2]);
    fprintf(stderr, "usage: helper insmod FILE... | mount TYPE SOURCE TARGET [DATA] | umount TARGET\n");
    return 2;
}
