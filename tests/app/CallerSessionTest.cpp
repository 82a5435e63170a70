// Taking over the user's display and session bus after pkexec scrubbed our environment.
#include "CallerSession.h"

#include "common/TestSupport.h"
#include "platform/InvokingUser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QProcess>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <atomic>
#include <thread>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Sets the variables for the test and puts the previous values back afterwards.
class SavedEnvironment
{
public:
    // Records each variable's value together with whether it was set at all, then unsets it, so
    // each test starts with these variables absent. A variable set to an empty value is told apart
    // from one that is unset.
    explicit SavedEnvironment(const QStringList &names)
    {
        for (const QString &name : names) {
            const QByteArray key = name.toLatin1();
            m_saved.append({key, qgetenv(key.constData()), qEnvironmentVariableIsSet(key.constData())});
            qunsetenv(key.constData());
        }
    }
    ~SavedEnvironment()
    {
        for (const Saved &s : std::as_const(m_saved)) {
            // Variables that were unset before are unset again rather than restored as empty.
            if (s.set)
                qputenv(s.name.constData(), s.value);
            else
                qunsetenv(s.name.constData());
        }
    }

private:
    struct Saved
    {
        QByteArray name;
        QByteArray value;
        bool set;
    };
    QList<Saved> m_saved;
};

// A throw-away session of our own user: an authority file, a runtime folder and a bus socket.
class FakeSession
{
public:
    // Builds the session files in a temporary folder owned by the running user: an empty authority
    // file, a bound socket, symbolic links to each of them, and a FIFO. The links and the FIFO are
    // the cases the checks must refuse.
    FakeSession()
    {
        QFile file(path("xauth"));
        file.open(QIODevice::WriteOnly);
        file.close();
        m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path("bus"));
        // The address was zero-initialised, so the copied path stays null-terminated as long as it
        // is shorter than sun_path.
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
        QFile::link(path("bus"), path("bus-link"));
        QFile::link(path("xauth"), path("xauth-link"));
        ::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600);
    }
    ~FakeSession() { ::close(m_socket); }
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
    QByteArray bytes(const char *name) const { return QFile::encodeName(path(name)); }
    QByteArray folder() const { return QFile::encodeName(m_dir.path()); }

    // /proc/<pid>/environ of the parent: entries separated by NUL bytes.
    QByteArray parentEnvironment() const
    {
        // The list mixes values that pass the checks with an empty WAYLAND_DISPLAY, two variables
        // outside the adopted set, and an entry with no '='.
        const QList<QByteArray> entries = {"HOME=/home/ada",
                                           "DISPLAY=:1",
                                           "XAUTHORITY=" + bytes("xauth"),
                                           "XDG_RUNTIME_DIR=" + folder(),
                                           "DBUS_SESSION_BUS_ADDRESS=unix:path=" + bytes("bus"),
                                           "WAYLAND_DISPLAY=",
                                           "LD_PRELOAD=/home/ada/evil.so",
                                           "QT_PLUGIN_PATH=/home/ada/plugins",
                                           "broken"};
        // Joining with NUL and appending a final NUL ends every entry, the last one included, with
        // a NUL.
        return entries.join('\0') + '\0';
    }

private:
    QTemporaryDir m_dir;
    int m_socket = -1;
};

// One more than our own uid owns none of the session files, so it plays another person.
const uint kOurs = ::getuid();
const uint kSomeoneElse = ::getuid() + 1;

// The program as pkexec starts it: run through the probe, its report's lines.
QStringList runProbe(const QString &runtimeBase, const QStringList &environment, const QString &mode = {})
{
    // Runs the probe with only the given variables, since a default-built QProcessEnvironment is
    // empty. It waits up to 20 s and returns an empty list when no report was written.
    QTemporaryDir dir;
    const QString reportPath = dir.filePath(QStringLiteral("report"));
    QProcess probe;
    QProcessEnvironment env;
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(NULLWELL_SESSION_PROBE), {runtimeBase, reportPath, mode});
    probe.waitForFinished(20000);
    QFile report(reportPath);
    return report.open(QIODevice::ReadOnly) ? QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'))
                                            : QStringList();
}

// An X server on the loopback port of display 53 that keeps everything it is sent.
class FakeXServer
{
public:
    // Port 6000 + 53 = 6053 is the X TCP port for display 53, bound on loopback only. SO_REUSEADDR
    // lets a later pass bind it again soon after an earlier one closed it. The serving thread
    // starts only if binding and listening both succeed.
    FakeXServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(6000 + 53);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_listening = ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                      ::listen(m_socket, 4) == 0;
        if (m_listening)
            m_thread = std::thread([this] { serve(); });
    }
    // The thread is stopped and joined before the socket is closed, so it never polls a closed
    // descriptor.
    ~FakeXServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_socket);
    }
    bool listening() const { return m_listening; }
    // What every connection sent, once the server has stopped.
    QByteArray received()
    {
        // Stopping and joining first means `m_received` is never read while the thread may still
        // be appending to it.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_received;
    }

private:
    void serve()
    {
        // The 50 ms poll timeout makes the loop check `m_stop` at least that often, even when
        // nobody connects.
        while (!m_stop) {
            pollfd listener{m_socket, POLLIN, 0};
            if (::poll(&listener, 1, 50) <= 0)
                continue;
            const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            // The set-up request (with any cookie) comes at once; no answer is given.
            for (pollfd peer{client, POLLIN, 0}; ::poll(&peer, 1, 500) > 0;) {
                char buffer[4096];
                const ssize_t got = ::read(client, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                m_received.append(buffer, got);
            }
            ::close(client);
        }
    }

    int m_socket = -1;
    bool m_listening = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    QByteArray m_received;
};

// An authority file as the X library keeps it, with one cookie for display 53 on any address.
QByteArray authorityEntry(const QByteArray &cookie)
{
    // Each field is written as a two-byte big-endian length followed by its bytes. For the 16-byte
    // test cookie the last field therefore begins with 0x00 0x10.
    QByteArray entry;
    auto field = [&entry](const QByteArray &bytes) {
        entry += char(bytes.size() >> 8);
        entry += char(bytes.size() & 0xff);
        entry += bytes;
    };
    entry += "\xff\xff"; // any address
    field(QByteArray());
    field("53");
    field("MIT-MAGIC-COOKIE-1");
    field(cookie);
    return entry;
}

} // namespace

TEST(CallerSession, TakesCheckedDisplayValuesAndKeepsTheBusForThePersonsHelpers)
{
    // LD_PRELOAD and QT_PLUGIN_PATH are saved as well, because the test requires them to be unset
    // and the previous values must come back afterwards.
    SavedEnvironment saved(CallerSession::variables() +
                           QStringList{QStringLiteral("LD_PRELOAD"), QStringLiteral("QT_PLUGIN_PATH")});
    InvokingUser::clearSessionValues();
    FakeSession session;
    // Our own WAYLAND_DISPLAY is set while the parent's is empty. After adopting, it is gone from
    // our environment, since the folder has no such socket, but it is kept among the person's
    // session values.
    qputenv("WAYLAND_DISPLAY", "wayland-1");

    // The runtime folder base is process-wide state: it points at a folder that does not exist
    // only for this call and is set back to /run/user at once.
    CallerSession::setRuntimeFolderBase(session.path("no-runtime-folders"));
    const QStringList adopted = CallerSession::adopt(kOurs, kOurs, session.parentEnvironment());
    CallerSession::setRuntimeFolderBase(QStringLiteral("/run/user"));
    EXPECT_EQ(adopted,
              (QStringList{QStringLiteral("DISPLAY"), QStringLiteral("XAUTHORITY"),
                           QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS")}));
    EXPECT_EQ(qgetenv("DISPLAY"), QByteArray(":1"));
    EXPECT_EQ(qgetenv("XAUTHORITY"), session.bytes("xauth"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) << "no such socket in the person's folder";
    // Qt's runtime folder is root's own, private one; the person's is kept for their helpers.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    EXPECT_NE(runtime, session.folder());
    struct stat info;
    ASSERT_EQ(::lstat(runtime.constData(), &info), 0);
    // Only the permission bits are compared, and they must be exactly owner read, write and
    // search.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_TRUE(InvokingUser::sessionValues().contains({"XDG_RUNTIME_DIR", session.folder()}));
    EXPECT_FALSE(qEnvironmentVariableIsSet("LD_PRELOAD"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_PLUGIN_PATH"));
    // Root never connects to the person's bus; the person's helpers do.
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray(CallerSession::kClosedBusAddress));
    const auto values = InvokingUser::sessionValues();
    EXPECT_TRUE(values.contains({"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + session.bytes("bus")}));
    EXPECT_TRUE(values.contains({"DISPLAY", ":1"}));
    EXPECT_TRUE(values.contains({"WAYLAND_DISPLAY", "wayland-1"}));
    InvokingUser::clearSessionValues();
}

TEST(CallerSession, BusAddressOnlyAsAPlainPathToThePersonsOwnSocket)
{
    FakeSession session;
    const QString bus = QStringLiteral("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray socket = "unix:path=" + session.bytes("bus");
    // A guid suffix after the plain path is still accepted.
    EXPECT_TRUE(CallerSession::isAcceptable(bus, socket, kOurs));
    EXPECT_TRUE(CallerSession::isAcceptable(bus, socket + ",guid=0123456789abcdef0123456789abcdef", kOurs));
    EXPECT_FALSE(CallerSession::isAcceptable(bus, socket, kSomeoneElse));
    // Refused addresses: an executable transport, a path to a file that is not a socket, a link to
    // the socket, a missing path, an abstract name, TCP, a second address after ';', an extra
    // noncefile key, autolaunch, a runtime lookup, a path containing a percent escape, and a
    // relative path.
    const QList<QByteArray> refused = {
        "unixexec:path=" + session.bytes("xauth"),
        "unix:path=" + session.bytes("xauth"),
        "unix:path=" + session.bytes("bus-link"),
        "unix:path=" + session.bytes("missing"),
        "unix:abstract=/tmp/dbus-abc,guid=0123456789abcdef0123456789abcdef",
        "tcp:host=127.0.0.1,port=4000",
        socket + ";unixexec:path=/bin/sh",
        socket + ",noncefile=/tmp/x",
        "autolaunch:",
        "unix:runtime=yes",
        "unix:path=" + session.folder() + "/%62us",
        "unix:path=relative/bus",
    };
    for (const QByteArray &address : refused)
        EXPECT_FALSE(CallerSession::isAcceptable(bus, address, kOurs)) << address.constData();
}

TEST(CallerSession, DisplayValuesMustBePlainAndTheirFilesThePersons)
{
    FakeSession session;
    const QString display = QStringLiteral("DISPLAY");
    // Local forms accepted: a display number, with or without a screen, and the unix: prefix.
    for (const char *value : {":0", ":0.1", "unix:0", "unix:12.0"})
        EXPECT_TRUE(CallerSession::isAcceptable(display, value, kOurs)) << value;
    // Refused: empty, a trailing newline, an extra word, a shell substitution, an escape sequence,
    // a prefix with no number, and a number that is not numeric.
    for (const char *value : {"", ":0\n", ":0 -ac", "$(id):0", "\x1b[2J:0", "unix:", ":x"})
        EXPECT_FALSE(CallerSession::isAcceptable(display, value, kOurs)) << value;
    // Displays named by a host, address or transport are refused, and the reason is given in the
    // `why` text.
    for (const char *value : {"host:0.0", "localhost:10", "127.0.0.1:0", "tcp/localhost:0", "node::0"}) {
        QString why;
        EXPECT_FALSE(CallerSession::isAcceptable(display, value, kOurs, &why)) << value;
        EXPECT_EQ(why, QStringLiteral("%1 is a display on another machine; Ostrivan Nullwell opens its window "
                                      "only on a display of this machine")
                           .arg(QLatin1String(value)));
    }

    const QString wayland = QStringLiteral("WAYLAND_DISPLAY");
    EXPECT_TRUE(CallerSession::isAcceptable(wayland, "wayland-0", kOurs));
    // WAYLAND_DISPLAY must be a bare socket name, with no slash, parent reference or whitespace.
    for (const char *value : {"/run/user/1000/wayland-0", "../wayland-0", "wayland 0", "wayland-0\t"})
        EXPECT_FALSE(CallerSession::isAcceptable(wayland, value, kOurs)) << value;

    const QString authority = QStringLiteral("XAUTHORITY");
    EXPECT_TRUE(CallerSession::isAcceptable(authority, session.bytes("xauth"), kOurs));
    EXPECT_FALSE(CallerSession::isAcceptable(authority, session.bytes("xauth"), kSomeoneElse));
    // A link to the authority file, a FIFO, and a folder are all refused, even though the user
    // owns each of them.
    EXPECT_FALSE(CallerSession::isAcceptable(authority, session.bytes("xauth-link"), kOurs));
    EXPECT_FALSE(CallerSession::isAcceptable(authority, session.bytes("fifo"), kOurs))
        << "would hold up the start";
    EXPECT_FALSE(CallerSession::isAcceptable(authority, session.folder(), kOurs));

    const QString runtime = QStringLiteral("XDG_RUNTIME_DIR");
    EXPECT_TRUE(CallerSession::isAcceptable(runtime, session.folder(), kOurs));
    EXPECT_FALSE(CallerSession::isAcceptable(runtime, session.folder(), kSomeoneElse));
    // The runtime value must be a folder owned by the given uid, so a regular file is refused.
    EXPECT_FALSE(CallerSession::isAcceptable(runtime, session.bytes("xauth"), kOurs));
}

TEST(CallerSession, ValuesWeWereGivenAreCheckedToo)
{
    SavedEnvironment saved(CallerSession::variables());
    FakeSession session;
    // These values are set in our own environment before adopting, to show that they are checked
    // like the parent's.
    qputenv("XAUTHORITY", session.bytes("xauth"));
    qputenv("DISPLAY", ":0\x1b");
    testsupport::LogCapture log;
    // The person here is kSomeoneElse, so our own authority file counts as another's and its value
    // is refused.
    CallerSession::adopt(kSomeoneElse, kOurs, session.parentEnvironment());
    // Not the person's file: an empty one of ours stands in, so the X library reads no other.
    const QString authority = qEnvironmentVariable("XAUTHORITY");
    EXPECT_NE(authority, session.path("xauth"));
    EXPECT_EQ(QFileInfo(authority).size(), 0);
    EXPECT_TRUE(QFileInfo(authority).isFile());
    // A DISPLAY ending in an escape byte is removed, not kept.
    EXPECT_FALSE(qEnvironmentVariableIsSet("DISPLAY"));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Not using XAUTHORITY of the caller's session: it belongs to someone else")));
    InvokingUser::clearSessionValues();
}

TEST(CallerSession, IgnoresAParentOfAnotherUser)
{
    SavedEnvironment saved(CallerSession::variables());
    FakeSession session;
    // A parent whose uid differs from the person's, including root (uid 0), yields nothing
    // adopted.
    EXPECT_TRUE(CallerSession::adopt(1000, 1001, session.parentEnvironment()).isEmpty());
    EXPECT_TRUE(CallerSession::adopt(1000, 0, session.parentEnvironment()).isEmpty());
    EXPECT_FALSE(qEnvironmentVariableIsSet("DISPLAY"));
    InvokingUser::clearSessionValues();
}

TEST(CallerSession, FindsThePersonsSessionAfterThePkexecParentHasGone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root hands a session over to another user";
    // The person's runtime folder with their session bus in it, where the system keeps them.
    QTemporaryDir base;
    // The folder is named after the uid the probe is given in PKEXEC_UID and is owned by that uid.
    const QByteArray folder = QFile::encodeName(base.filePath(QStringLiteral("54321")));
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    ASSERT_EQ(::chown(folder.constData(), 54321, 54321), 0);
    const int bus = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (folder + "/bus").constData());
    ASSERT_EQ(::bind(bus, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::chown((folder + "/bus").constData(), 54321, 54321), 0);

    // pkexec's way: the person's program that asked is gone when the program starts, a moment later,
    // as root with the caller's display and little else.
    QTemporaryDir scratch;
    const QString report = scratch.filePath(QStringLiteral("report"));
    // The shell starts a background subshell and exits at once, so the probe's parent has already
    // gone when it starts. After 0.3 s the subshell runs the probe with only these variables, and
    // $0, $1 and $2 become the probe path, the base folder and the report path from the arguments
    // after -c.
    const QString pkexec = QStringLiteral("(sleep 0.3; exec env -i PKEXEC_UID=54321 DISPLAY=:53 HOME=/root "
                                          "PATH=/usr/bin:/bin \"$0\" \"$1\" \"$2\") & exit 0");
    ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"), pkexec, QStringLiteral(NULLWELL_SESSION_PROBE),
                                 base.path(), report}),
              0);
    // execute returns as soon as the outer shell exits, before the probe has run, hence the wait
    // for the report to appear.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(report); }));
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    ::close(bus);

    const QString runtime = QFile::decodeName(folder);
    // The person's values are found under the base folder even though the parent has gone; root's
    // own values point elsewhere.
    EXPECT_TRUE(lines.contains(QStringLiteral("person XDG_RUNTIME_DIR=") + runtime)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("person DBUS_SESSION_BUS_ADDRESS=unix:path=") + runtime + "/bus"));
    EXPECT_TRUE(lines.contains(QStringLiteral("own DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null")));
    EXPECT_TRUE(lines.contains(QStringLiteral("own runtime folder mode=700 uid=0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("own authority size=0")));
    const QString own = lines.filter(QStringLiteral("own XDG_RUNTIME_DIR=")).value(0).section(u'=', 1);
    EXPECT_FALSE(own.isEmpty());
    EXPECT_NE(own, runtime);
    EXPECT_TRUE(lines.contains(QStringLiteral("qt runtime=") + own));
    // No warning about a missing runtime folder may appear in the report.
    EXPECT_TRUE(lines.filter(QStringLiteral("XDG_RUNTIME_DIR not set")).isEmpty());
}

// The private runtime folder (with its authority file) goes with the program however it ends: by
// Qt's abort when no display can be reached, and by the main window's close, which ends the
// process at once.
TEST(CallerSession, TheOwnRuntimeFolderGoesHoweverTheProgramEnds)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root makes a runtime folder of its own for someone";
    QTemporaryDir noRuntime;
    const QStringList pkexecEnvironment{QStringLiteral("PKEXEC_UID=54321"), QStringLiteral("DISPLAY=:53"),
                                        QStringLiteral("HOME=/root"), QStringLiteral("PATH=/usr/bin:/bin")};
    // The empty mode is a normal end; the other two modes end the program by an abort or by an
    // immediate exit.
    for (const QString &end : {QStringLiteral("abort"), QStringLiteral("exit-at-once"), QString()}) {
        const QStringList lines = runProbe(noRuntime.path(), pkexecEnvironment, end);
        const QString own = lines.filter(QStringLiteral("own XDG_RUNTIME_DIR=")).value(0).section(u'=', 1);
        // The private runtime folder is made under /tmp with this prefix, because the base holds
        // no folder for the person.
        ASSERT_TRUE(own.startsWith(QStringLiteral("/tmp/ostrivan-nullwell-runtime-"))) << own.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("own authority size=0")));
        // Removal is awaited for up to 5 s, in case the folder is still there just after the
        // probe's report is read.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !QFileInfo::exists(own); }, 5000))
            << end.toStdString() << " left " << own.toStdString();
    }
}

TEST(CallerSession, RootsXCookiesNeverLeaveAndRemoteDisplaysAreRefused)
{
    // Root's own authority file holds a cookie for display 53; a program of the person's listens
    // on that display's loopback port.
    QTemporaryDir home;
    const QByteArray cookie = "ROOT-COOKIE-0123";
    QFile authority(home.filePath(QStringLiteral(".Xauthority")));
    ASSERT_TRUE(authority.open(QIODevice::WriteOnly));
    authority.write(authorityEntry(cookie));
    authority.close();
    // No XAUTHORITY is given, so the X library would otherwise fall back to $HOME/.Xauthority,
    // which holds root's cookie.
    const QStringList pkexecEnvironment{QStringLiteral("PKEXEC_UID=54321"), QStringLiteral("HOME=") + home.path(),
                                        QStringLiteral("PATH=/usr/bin:/bin")};
    QTemporaryDir noRuntime;

    // The local form and the host form of display 53 are tried, each against a fresh server on
    // port 6053.
    for (const QString &display : {QStringLiteral(":53"), QStringLiteral("localhost:53")}) {
        FakeXServer server;
        if (!server.listening())
            GTEST_SKIP() << "port 6053 is taken";
        const QStringList lines = runProbe(noRuntime.path(),
                                           pkexecEnvironment + QStringList{QStringLiteral("DISPLAY=") + display},
                                           QStringLiteral("connect-x"));
        // The server never answers the set-up request, so the probe must report an X error rather
        // than a connection.
        ASSERT_FALSE(lines.filter(QStringLiteral("x error=")).isEmpty()) << lines.join(u'\n').toStdString();
        // Stopping the server first means everything sent over every connection is collected
        // before it is inspected.
        const QByteArray sent = server.received();
        EXPECT_FALSE(sent.contains(cookie)) << display.toStdString();
        if (display.startsWith(u':')) {
            EXPECT_TRUE(lines.contains(QStringLiteral("own authority size=0")));
        } else {
            EXPECT_TRUE(sent.isEmpty()) << "a display elsewhere is not even reached";
            EXPECT_TRUE(lines.contains(QStringLiteral("log Not using DISPLAY of the caller's session: localhost:53 is "
                                                      "a display on another machine; Ostrivan Nullwell opens its "
                                                      "window only on a display of this machine")));
        }
    }
}
