#include "SingleInstance.h"

#include "platform/LauncherChannel.h"
#include "platform/Log.h"

#include <QtGlobal>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kSocketName[] = "ostrivan-nullwell.instance";

// A folder of the person's alone: anyone else who could write there could put a socket of theirs
// in our place.
bool privateFolder(const QByteArray &folder, uid_t uid)
{
    struct stat info;
    return folder.startsWith('/') && ::lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == uid && (info.st_mode & 077) == 0;
}

} // namespace

SingleInstance::SingleInstance()
{
    m_usable = addressFor(qgetenv("XDG_RUNTIME_DIR"), ::getuid(), &m_address, &m_length);
}

bool SingleInstance::addressFor(const QByteArray &runtimeFolder, uid_t uid, sockaddr_un *address,
                                socklen_t *length)
{
    *address = {};
    address->sun_family = AF_UNIX;
    QByteArray path;
    if (privateFolder(runtimeFolder, uid))
        path = runtimeFolder + '/' + kSocketName;
    if (!path.isEmpty() && size_t(path.size()) < sizeof address->sun_path) {
        std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
        *length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()) + 1);
        return true;
    }
    // The abstract namespace: a leading NUL, then the name; nothing on disk to clean up.
    const QByteArray name = QByteArray(kSocketName) + '.' + QByteArray::number(uid);
    std::memcpy(address->sun_path + 1, name.constData(), size_t(name.size()));
    *length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    return true;
}

SingleInstance::Knock SingleInstance::knock() const
{
    const base::Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid() ||
        ::connect(socket.get(), reinterpret_cast<const sockaddr *>(&m_address), m_length) != 0)
        return Knock::Nobody;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid())
        return Knock::Stranger;
    // The companion answers at once; one that does not is not trusted with the start.
    QByteArray answer;
    for (pollfd wait{socket.get(), POLLIN, 0}; ::poll(&wait, 1, kAnswerTimeoutMs) > 0;) {
        char buffer[32];
        const ssize_t got = ::read(socket.get(), buffer, sizeof buffer);
        if (got <= 0)
            break;
        answer.append(buffer, got);
        if (answer.endsWith('\n'))
            break;
    }
    if (answer == LauncherChannel::kTaken)
        return Knock::Running;
    return answer == LauncherChannel::kStarting ? Knock::Starting : Knock::Silent;
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!m_usable)
        return Claim::Unavailable;
    const bool inFileSystem = m_address.sun_path[0] != '\0';
    // Two starts at once: the one that loses the race to bind finds the other one listening.
    for (int attempt = 0; attempt < 3; ++attempt) {
        switch (knock()) {
        case Knock::Running:
            return Claim::AlreadyRunning;
        case Knock::Starting:
            return Claim::AlreadyStarting;
        case Knock::Stranger:
            platform::log(QStringLiteral("The instance socket is held by another user's process; starting "
                                         "without the one-window guard."));
            return Claim::Unavailable;
        case Knock::Nobody:
        case Knock::Silent:
            break;
        }
        base::Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!socket.valid())
            return Claim::Unavailable;
        if (::bind(socket.get(), reinterpret_cast<const sockaddr *>(&m_address), m_length) == 0) {
            if (::listen(socket.get(), 8) != 0)
                return Claim::Unavailable;
            m_listener = std::move(socket);
            return Claim::Taken;
        }
        if (errno != EADDRINUSE)
            return Claim::Unavailable;
        // Nobody of ours answered there: what is left is the socket of a start that has ended.
        if (inFileSystem) {
            struct stat info;
            if (::lstat(m_address.sun_path, &info) == 0 && S_ISSOCK(info.st_mode) &&
                info.st_uid == ::getuid())
                ::unlink(m_address.sun_path);
        }
    }
    return Claim::Unavailable;
}
