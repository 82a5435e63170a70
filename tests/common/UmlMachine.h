#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// A user-mode Linux kernel (Debian's user-mode-linux), for file systems and device-mapper targets
// the host's kernel lacks: it runs as an ordinary process with the real drivers, its root the
// host's own, read-only; the scratch folder is writable inside at the same path. Each run boots,
// runs one shell script as root with the given images as disks (/dev/ubdb, /dev/ubdc, ...), and
// stops. A boot takes a few seconds: run a test case's whole work in one script.
class UmlMachine
{
public:
    struct Result
    {
        bool ran = false; // the script ran to its end and left its status
        int status = -1;  // its exit status
        QString output;   // its standard output and error
        QString console;  // the kernel's messages, for a run that went wrong
    };

    // Why no user-mode kernel can run here, or empty.
    static QString unavailableReason();
    // Runs the script inside; scratch must be an absolute folder that the images may lie in. The
    // script finds the kernel's modules in $NW_MODULES and loads and mounts through $NW_HELPER
    // (tests/common/uml/helper.c): the host's modprobe and mount do not work there.
    static Result run(const QString &scratch, const QString &script, const QStringList &images,
                      int timeoutSeconds = 300);
};

} // namespace testsupport
