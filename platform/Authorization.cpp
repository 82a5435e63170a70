#include "platform/Authorization.h"

#include "platform/ChildProcess.h"
#include "platform/LauncherChannel.h"
#include "platform/NativePath.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::optional<bool> &administratorOverride()
{
    static std::optional<bool> value;
    return value;
}

// What the companion reports about the start.
struct Report
{
    enum Kind : int { NotExecuted, Ended, Ready };
    int kind;
    int value; // errno for NotExecuted; for Ended the exit status, or 128 and the signal
    int ran;   // Ended: whether the program itself ran (pkexec had handed over to it)
    // What was written to standard error (Ended only): pkexec's words from their start, the
    // program's up to their end. The exit status alone does not tell a dismissed prompt from a
    // refusal, nor why a program ended.
    char said[2048];
};
static_assert(sizeof(Report) <= PIPE_BUF, "a report reaches the reader in one piece");

// What arrives on the error pipe, kept for the report: the start while pkexec speaks (its first
// lines say what happened), the end once the program runs (its last lines say why it ended).
// Async-signal-safe.
struct Words
{
    char text[sizeof Report::said - 1];
    size_t length = 0;
    bool keepEnd = false;

    void add(const char *bytes, size_t count)
    {
        const size_t capacity = sizeof text;
        if (!keepEnd) {
            for (size_t i = 0; i < count && length < capacity; ++i)
                text[length++] = bytes[i];
            return;
        }
        if (count > capacity) {
            bytes += count - capacity;
            count = capacity;
        }
        if (length + count > capacity) {
            const size_t drop = length + count - capacity;
            std::memmove(text, text + drop, length - drop);
            length -= drop;
        }
        for (size_t i = 0; i < count; ++i)
            text[length++] = bytes[i];
    }
};

void sendReport(int fd, Report::Kind kind, int value, bool ran = false, const Words *said = nullptr)
{
    Report report{kind, value, ran ? 1 : 0, {}};
    for (size_t i = 0; said && i < said->length && i + 1 < sizeof report.said; ++i)
        report.said[i] = said->text[i];
    ChildProcess::ReportPipe::write(fd, &report, sizeof report);
}

// Hands on what arrived on the error pipe to our own standard error (the person still sees every
// message), keeping some of it. False once the pipe has ended. Async-signal-safe.
bool relayErrors(int errorFd, Words *kept)
{
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(errorFd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 && errno == EAGAIN;
        ssize_t written = 0;
        while (written < got) {
            const ssize_t step = ::write(STDERR_FILENO, buffer + written, size_t(got - written));
            if (step < 0 && errno == EINTR)
                continue;
            if (step <= 0)
                break;
            written += step;
        }
        if (kept)
            kept->add(buffer, size_t(got));
    }
}

// Whether the process now runs the program: its name in /proc changes on exec, from pkexec's to
// the program's (cut to the kernel's 15 characters). Async-signal-safe.
bool runsProgram(pid_t pid, const char *expectedName)
{
    char path[64];
    const int length = std::snprintf(path, sizeof path, "/proc/%d/comm", int(pid));
    if (length <= 0 || size_t(length) >= sizeof path)
        return false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char name[32] = {};
    const ssize_t got = ::read(fd, name, sizeof name - 1);
    ::close(fd);
    if (got <= 0)
        return false;
    if (name[got - 1] == '\n')
        name[got - 1] = '\0';
    return std::strcmp(name, expectedName) == 0;
}

// A short line, never waiting: a peer that reads nothing must not stop the companion.
bool sendAll(int fd, const char *text)
{
    const size_t length = std::strlen(text);
    size_t sent = 0;
    while (sent < length) {
        const ssize_t step = ::send(fd, text + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return false;
        sent += size_t(step);
    }
    return true;
}

// Reads what the program said on the channel; true once it said its window is up. *open turns
// false when the program closed its end. Async-signal-safe.
bool readChannel(int fd, char *line, size_t capacity, size_t *length, bool *open)
{
    char buffer[128];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
        *open = false;
        return false;
    }
    bool shown = false;
    for (ssize_t i = 0; i < got; ++i) {
        if (*length < capacity)
            line[(*length)++] = buffer[i];
        if (buffer[i] != '\n')
            continue;
        const size_t expected = sizeof LauncherChannel::kShown - 1;
        if (*length == expected && std::memcmp(line, LauncherChannel::kShown, expected) == 0)
            shown = true;
        *length = 0;
    }
    return shown;
}

// A second start knocking: one of the same person's (or root's) is told that the window comes
// forward, or that this start is still under way (its window comes anyway). Async-signal-safe.
void answerSecondStart(int listenerFd, int channelFd, bool ready)
{
    const int caller = ::accept4(listenerFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (caller < 0)
        return;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(caller, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
        (peer.uid == ::getuid() || peer.uid == 0)) {
        if (ready && channelFd >= 0)
            sendAll(channelFd, LauncherChannel::kForward);
        sendAll(caller, ready ? LauncherChannel::kTaken : LauncherChannel::kStarting);
    }
    ::close(caller);
}

struct CompanionSetup
{
    char *const *argv;
    const char *programName;
    bool throughPkexec;
    int reportFd;
    int errorFd;              // read end of the child's standard error, -1 when it keeps ours
    int errorWriteFd;         // its write end, for the child
    int listenerFd;           // the instance socket, -1 for none
    const char *listenerPath; // where it is bound in the file system, nullptr when it is not
};

// Everything after fork() below sticks to async-signal-safe calls: the caller may have threads.
// The companion stays pkexec's parent while the password is asked for (pkexec refuses a caller
// whose parent has gone) and then the program's, until the program ends: the program finds the
// caller's display in its parent's environment, its messages are relayed to the caller's standard
// error (a pipe nobody read would block it), and a second start reaches it through here.
[[noreturn]] void runCompanion(const CompanionSetup &setup)
{
    ::signal(SIGCHLD, SIG_DFL);
    // Our standard error or the channel going away must not end us: the program's messages would
    // then meet a broken pipe.
    ::signal(SIGPIPE, SIG_IGN);
    int channel[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        channel[0] = channel[1] = -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        if (setup.errorWriteFd >= 0)
            ::dup2(setup.errorWriteFd, STDERR_FILENO);
        if (channel[1] >= 0)
            ::dup2(channel[1], STDIN_FILENO);
        ::execv(setup.argv[0], setup.argv);
        sendReport(setup.reportFd, Report::NotExecuted, errno);
        ::_exit(127);
    }
    if (child < 0)
        ::_exit(127);
    if (setup.errorWriteFd >= 0)
        ::close(setup.errorWriteFd);
    if (channel[1] >= 0)
        ::close(channel[1]);

    Words said;
    int errorFd = setup.errorFd;
    int channelFd = channel[0];
    bool channelOpen = channelFd >= 0;
    char line[32];
    size_t lineLength = 0;
    // A program started directly is the child itself.
    bool ran = !setup.throughPkexec;
    said.keepEnd = ran;
    bool reported = false;
    for (;;) {
        pollfd watched[3];
        nfds_t count = 0;
        if (errorFd >= 0)
            watched[count++] = {errorFd, POLLIN, 0};
        if (channelOpen)
            watched[count++] = {channelFd, POLLIN, 0};
        if (setup.listenerFd >= 0)
            watched[count++] = {setup.listenerFd, POLLIN, 0};
        // The program's start is looked for often; after that only its end.
        ::poll(watched, count, ran ? 250 : 20);

        if (errorFd >= 0 && !relayErrors(errorFd, reported ? nullptr : &said)) {
            ::close(errorFd);
            errorFd = -1;
        }
        // pkexec says nothing once it hands over: what came before is the program's already.
        if (!ran && runsProgram(child, setup.programName))
            ran = said.keepEnd = true;
        bool ready = false;
        if (channelOpen)
            ready = readChannel(channelFd, line, sizeof line, &lineLength, &channelOpen);
        // Without a channel there is nothing to wait for beyond the program's start.
        if (channelFd < 0)
            ready = ran;
        if (ready && !reported) {
            ran = true;
            reported = true;
            sendReport(setup.reportFd, Report::Ready, 0);
            ::close(setup.reportFd);
        }
        if (setup.listenerFd >= 0) {
            pollfd knock{setup.listenerFd, POLLIN, 0};
            if (::poll(&knock, 1, 0) > 0)
                answerSecondStart(setup.listenerFd, channelOpen ? channelFd : -1, reported);
        }

        int status = 0;
        const pid_t done = ChildProcess::wait(child, &status, WNOHANG);
        if (done == child || done < 0) {
            if (errorFd >= 0)
                relayErrors(errorFd, reported ? nullptr : &said);
            if (!reported) {
                const int value = done < 0              ? -1
                                  : WIFEXITED(status)   ? WEXITSTATUS(status)
                                  : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                                        : 128;
                sendReport(setup.reportFd, Report::Ended, value, ran, &said);
            }
            // Gone from the file system before it stops answering: a start that finds it then
            // takes the place anew rather than removing a newer one.
            if (setup.listenerPath)
                ::unlink(setup.listenerPath);
            ::_exit(0);
        }
    }
}

} // namespace

bool Authorization::isAdministrator()
{
    if (administratorOverride())
        return *administratorOverride();
    return ::geteuid() == 0;
}

void Authorization::setAdministratorOverride(std::optional<bool> administrator)
{
    administratorOverride() = administrator;
}

QString Authorization::pkexecPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("pkexec"));
}

std::optional<QStringList> Authorization::administratorCommand(const QString &program,
                                                               const QStringList &arguments)
{
    QStringList argv;
    if (!isAdministrator()) {
        const QString pkexec = pkexecPath();
        if (pkexec.isEmpty())
            return std::nullopt;
        argv.append(pkexec);
    }
    argv.append(program);
    argv.append(arguments);
    return argv;
}

qint32 Authorization::executeWithPrivileges(const QString &program, const QStringList &arguments,
                                            int instanceListener, Ending *ending)
{
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return kToolExecuteFailure;
    // pkexec chooses its action by the program's real path: the policy names that one.
    const QString path = info.canonicalFilePath();
    const std::optional<QStringList> argv = administratorCommand(path, arguments);
    if (!argv)
        return kToolEnvironmentError;
    return spawnInOwnSession(*argv, path, instanceListener, ending);
}

qint32 Authorization::pkexecOutcome(int exitStatus, const QString &said,
                                    PolkitAuthority::Answer withoutPrompt)
{
    // pkexec's messages are fixed English texts (it is not translated); the exit status is not
    // enough: a prompt dismissed in a desktop agent ends with 127, as a refusal does.
    if (said.contains(QLatin1String("Request dismissed")))
        return kCanceled;
    if (said.contains(QLatin1String("No authentication agent found")) ||
        said.contains(QLatin1String("authentication agent:")))
        return kNoAuthenticationAgent;
    if (said.contains(QLatin1String("Not authorized"))) {
        switch (withoutPrompt) {
        case PolkitAuthority::Answer::Challenge:
            // A password would have been asked for: the prompt was closed, or the password was
            // not accepted. Some agents (lxpolkit's) end either way as "Not authorized".
            return kCanceled;
        case PolkitAuthority::Answer::NotAuthorized:
            return kDenied;
        default:
            return kNotGranted;
        }
    }
    return exitStatus == kPkexecNotAuthorized ? kCanceled : kToolExecuteFailure;
}

qint32 Authorization::spawnInOwnSession(const QStringList &argv, const QString &program, int instanceListener,
                                        Ending *ending)
{
    if (argv.isEmpty())
        return kToolExecuteFailure;
    // Built before forking: no allocation afterwards.
    const std::optional<ChildProcess::Vector> vector =
        ChildProcess::arguments(argv.constFirst(), argv.mid(1));
    if (!vector)
        return kToolExecuteFailure;
    const QByteArray programName = NativePath::encodeOrEmpty(QFileInfo(program).fileName()).left(15);
    QByteArray listenerPath;
    if (instanceListener >= 0) {
        sockaddr_un address{};
        socklen_t length = sizeof address;
        if (::getsockname(instanceListener, reinterpret_cast<sockaddr *>(&address), &length) == 0 &&
            length > offsetof(sockaddr_un, sun_path) && address.sun_path[0] != '\0')
            listenerPath = QByteArray(address.sun_path);
    }

    ChildProcess::ReportPipe report;
    if (!report.open())
        return kToolExecuteFailure;

    const bool throughPkexec = argv.size() > 1 && argv.constFirst() == pkexecPath();
    // The child's standard error runs through the companion, which relays it and keeps pkexec's
    // words or the program's last ones for the report.
    base::DescriptorPair errors;
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return kToolExecuteFailure;
        errors.read.reset(ends[0]);
        errors.write.reset(ends[1]);
    }
    const CompanionSetup setup{
        vector->data(),    programName.constData(),
        throughPkexec,     report.writeEnd(),
        errors.read.get(), errors.write.get(),
        instanceListener,  listenerPath.isEmpty() ? nullptr : listenerPath.constData()};
    const pid_t first = ChildProcess::fork(report, true);
    if (first < 0)
        return kToolExecuteFailure;
    if (first == 0) {
        // The companion outlives this process's wait: the first child leaves at once and init
        // adopts the companion.
        const pid_t companion = ::fork();
        if (companion != 0)
            ::_exit(companion < 0 ? 127 : 0);
        ::fcntl(setup.errorFd, F_SETFL, ::fcntl(setup.errorFd, F_GETFL) | O_NONBLOCK);
        runCompanion(setup);
    }
    errors = {};
    int status = 0;
    ChildProcess::wait(first, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return kToolExecuteFailure;
    // The first report tells: the companion writes one, and so does the program's process when its
    // exec fails. The pipe ends when both are done with it.
    Report outcome{Report::Ended, 127, 0, {}};
    bool reported = false;
    for (Report next{}; report.read(&next, sizeof next); next = {}) {
        if (!reported)
            outcome = next;
        reported = true;
    }

    switch (outcome.kind) {
    case Report::Ready:
        return kSuccess;
    case Report::NotExecuted:
        return kToolExecuteFailure;
    default:
        break;
    }
    outcome.said[sizeof outcome.said - 1] = '\0';
    const QString said = QString::fromLocal8Bit(outcome.said);
    if (ending)
        *ending = Ending{outcome.value, said};
    // pkexec itself only ends with these; any other status is the program's.
    const bool pkexecEnded = throughPkexec && !outcome.ran &&
                             (outcome.value == kPkexecNotAuthorized || outcome.value == kPkexecFailed);
    if (pkexecEnded) {
        const PolkitAuthority::Answer answer =
            said.contains(QLatin1String("Not authorized"))
                ? PolkitAuthority::shared().answerWithoutPrompt(argv.value(1), argv.mid(2))
                : PolkitAuthority::Answer::Unknown;
        return pkexecOutcome(outcome.value, said, answer);
    }
    return kProgramEnded;
}
