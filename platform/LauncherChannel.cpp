/*
 * Decides whether standard input is the companion's end of the socket pair. programEnd picks the
 * uid the peer must have (PKEXEC_UID when effectively root under pkexec, else the real uid), and
 * isCompanionSocket checks for a Unix-domain socket whose peer runs as that uid.
 */
#include "platform/LauncherChannel.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

bool LauncherChannel::isCompanionSocket(int fd, uid_t person)
{
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
        return false;
    int domain = 0;
    socklen_t length = sizeof domain;
    if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0 || domain != AF_UNIX)
        return false;
    ucred peer{};
    length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == person;
}

int LauncherChannel::programEnd()
{
    uid_t person = ::getuid();
    if (::geteuid() == 0 && qEnvironmentVariableIsSet("PKEXEC_UID")) {
        bool ok = false;
        const uint uid = qEnvironmentVariable("PKEXEC_UID").toUInt(&ok);
        // An unreadable PKEXEC_UID gives -1 instead of falling back to the real uid.
        if (!ok)
            return -1;
        person = uid;
    }
    return isCompanionSocket(STDIN_FILENO, person) ? STDIN_FILENO : -1;
}
