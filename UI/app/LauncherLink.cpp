#include "LauncherLink.h"

#include "platform/LauncherChannel.h"
#include "platform/Log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

LauncherLink::LauncherLink(int fd, QObject *parent) : QObject(parent), m_fd(fd)
{
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LauncherLink::readChannel);
}

LauncherLink::~LauncherLink() = default;

std::unique_ptr<LauncherLink> LauncherLink::fromStandardInput()
{
    if (LauncherChannel::programEnd() != STDIN_FILENO)
        return nullptr;
    // The channel moves off standard input: the tools this program starts inherit standard input,
    // and none of them may hold the launcher's companion or speak for the program.
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0)
        return nullptr;
    const int empty = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (empty >= 0) {
        ::dup2(empty, STDIN_FILENO);
        ::close(empty);
    }
    return std::make_unique<LauncherLink>(fd);
}

void LauncherLink::announceShown()
{
    if (m_announced || !m_fd.valid())
        return;
    m_announced = true;
    const char *text = LauncherChannel::kShown;
    const size_t length = std::strlen(text);
    // A few bytes on an empty socket: they go at once or the companion is gone.
    if (::send(m_fd.get(), text, length, MSG_NOSIGNAL | MSG_DONTWAIT) != ssize_t(length))
        platform::log(QStringLiteral("Cannot tell the launcher that the window is up: %1")
                          .arg(QString::fromLocal8Bit(std::strerror(errno))));
}

void LauncherLink::readChannel()
{
    char buffer[128];
    const ssize_t got = ::recv(m_fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got <= 0) {
        // The companion has gone; the program goes on without it.
        m_notifier->setEnabled(false);
        return;
    }
    m_pending.append(buffer, got);
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QByteArray line = m_pending.left(end + 1);
        m_pending.remove(0, end + 1);
        if (line == LauncherChannel::kForward)
            emit forwardRequested();
    }
    // Nothing but short lines comes: anything else is not the companion's.
    if (m_pending.size() > 64)
        m_pending.clear();
}
