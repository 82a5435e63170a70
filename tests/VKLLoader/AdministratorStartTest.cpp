// Starting the main program as the administrator: against a fake pkexec on PATH that records its
// arguments and its parent, and a fake main program that records how it was started and says on
// its standard input, the launcher's channel, when its window is up.
#include "LaunchNotice.h"
#include "RunScript.h"

#include "base/Version.h"
#include "common/TestSupport.h"
#include "common/ScopedOverride.h"
#include "platform/Authorization.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <QScopeGuard>

#include <csignal>
#include <cstring>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <tuple>
#include <unistd.h>

namespace {

// Like the real one it refuses a caller whose parent has gone (checked after a while, as the real
// one asks the agent first), and ends a start without the right as the real one does.
const QByteArray kFakePkexec = R"(#!/bin/sh
dir="$NULLWELL_FAKE_DIR"
printf '%s\n' "$@" > "$dir/pkexec.args.tmp" && mv "$dir/pkexec.args.tmp" "$dir/pkexec.args"
echo x >> "$dir/pkexec.calls"
sleep "${NULLWELL_FAKE_DELAY:-0.3}"
if [ "$PPID" = 1 ] || ! kill -0 "$PPID" 2>/dev/null; then
    echo orphan > "$dir/pkexec.refused"
    exit 127
fi
session=$(cut -d' ' -f6 /proc/$$/stat)
echo "$PPID $session" > "$dir/pkexec.parent"
# What pkexec 122 writes and answers for each way a start ends without the right.
case "$NULLWELL_FAKE_ANSWER" in
cancel)
    # Its own text agent's prompt dismissed.
    echo "Error executing command as another user: Request dismissed" >&2
    : > "$dir/pkexec.done"
    exit 126 ;;
dismissed)
    # A desktop agent's dialog closed, also after wrong passwords.
    echo "Error executing command as another user: Request dismissed" >&2
    exit 127 ;;
refused)
    printf 'Error executing command as another user: Not authorized\n\nThis incident has been reported.\n' >&2
    exit 127 ;;
noagent)
    echo "Error executing command as another user: No authentication agent found." >&2
    exit 127 ;;
notty)
    echo "Error creating textual authentication agent: Error opening current controlling terminal for the process (\`/dev/tty'): No such device or address" >&2
    exit 127 ;;
esac
exec "$@"
)";

// Says its window is up and stays a while, as the real program does; or ends before that the way
// the real one does without a display; or waits to be asked to come forward.
const QByteArray kFakeMain = R"(#!/bin/sh
dir="$NULLWELL_FAKE_DIR"
{ echo "$#"; printf '%s\n' "$@"; } > "$dir/main.args.tmp"
mv "$dir/main.args.tmp" "$dir/main.args"
echo x >> "$dir/main.starts"
if [ "$NULLWELL_FAKE_MAIN" = nodisplay ]; then
    echo "qt.qpa.xcb: could not connect to display :99" >&2
    echo "This application failed to start because no Qt platform plugin could be initialized." >&2
    kill -ABRT $$
fi
if [ "$NULLWELL_FAKE_MAIN" = silent ]; then
    echo "nothing works today" >&2
    exit 3
fi
sleep "${NULLWELL_FAKE_SHOW_DELAY:-0}"
printf 'shown\n' >&0
if [ "$NULLWELL_FAKE_MAIN" = parent ]; then
    # Once the caller has returned: who our parent is now, and the display it would give us.
    sleep 1
    parent=$(sed -n 's/^PPid:[[:space:]]*//p' /proc/$$/status)
    { echo "$parent"; tr '\0' '\n' < /proc/$parent/environ | grep '^DISPLAY='; } > "$dir/main.parent.tmp"
    mv "$dir/main.parent.tmp" "$dir/main.parent"
fi
if [ "$NULLWELL_FAKE_MAIN" = listen ]; then
    while IFS= read -r line; do
        echo "$line" >> "$dir/main.heard"
        [ "$line" = forward ] && break
    done
fi
sleep "${NULLWELL_FAKE_RUN:-0}"
: > "$dir/main.done"
)";

void writeExecutable(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class RecordingNotice : public LaunchNotice
{
public:
    QStringList shown;
    void show(const QString &message) override { shown.append(message); }
};

// polkit's answer without a prompt, as the test sets it.
class FakeAuthority : public PolkitAuthority
{
public:
    Answer answer = Answer::NotAuthorized;
    QStringList askedFor;
    Answer answerWithoutPrompt(const QString &program, const QStringList &arguments) override
    {
        askedFor = QStringList{program} + arguments;
        return answer;
    }
};

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

class AdministratorStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedPath = qgetenv("PATH");
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // The instance socket of these starts, apart from any other's on this machine.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        writeExecutable(m_dir.filePath(QStringLiteral("bin/pkexec")), kFakePkexec);
        qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))) + ':' + m_savedPath);
        qputenv("NULLWELL_FAKE_DIR", QFile::encodeName(m_dir.path()));
        qunsetenv("NULLWELL_FAKE_ANSWER");
        m_main = m_dir.filePath(QStringLiteral("Outer.app/Contents/MacOS/" NULLWELL_PRODUCT
                                               ".app/Contents/MacOS/" NULLWELL_PRODUCT));
        writeExecutable(m_main, kFakeMain);
    }
    void TearDown() override
    {
        qputenv("PATH", m_savedPath);
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
        qunsetenv("NULLWELL_FAKE_MAIN");
        qunsetenv("NULLWELL_FAKE_DIR");
        qunsetenv("NULLWELL_FAKE_ANSWER");
        qunsetenv("NULLWELL_FAKE_DELAY");
        qunsetenv("NULLWELL_FAKE_RUN");
    }

    QString file(const QString &name) const { return m_dir.filePath(name); }
    bool waitFor(const QString &name) const
    {
        return testsupport::waitUntil([&] { return QFileInfo::exists(file(name)); }, 10000);
    }

    // The companion of a start that has ended leaves, and its instance socket with it.
    bool companionLeft() const
    {
        return testsupport::waitUntil(
            [&] {
                return !QFileInfo::exists(m_runtime.filePath(QStringLiteral("ostrivan-nullwell.instance")));
            },
            10000);
    }
    int count(const QString &name) const { return readLines(file(name)).size(); }
    // The built launcher, copied into the bundle of the fakes.
    QString copyLauncher() const
    {
        const QString launcher = file(QStringLiteral("Outer.app/Contents/MacOS/" NULLWELL_LAUNCHER_NAME));
        if (!QFileInfo::exists(launcher))
            QFile::copy(QStringLiteral(NULLWELL_OUTER_BUNDLE "/Contents/MacOS/" NULLWELL_LAUNCHER_NAME),
                        launcher);
        return launcher;
    }
    // Ours, with the fakes' settings and the instance socket in the test's runtime folder.
    QProcessEnvironment launcherEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), file(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.remove(QStringLiteral("PKEXEC_UID"));
        return environment;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
    QByteArray m_savedPath;
    QByteArray m_savedRuntime;
    QString m_main;
    FakeAuthority m_authority;
    testsupport::ScopedOverride<PolkitAuthority *> m_authorityOverride{&PolkitAuthority::setSharedOverride,
                                                                       &m_authority};
    // The tests act as a person who is not root, whoever runs them.
    testsupport::ScopedOverride<std::optional<bool>> m_administrator{&Authorization::setAdministratorOverride, false};
};

} // namespace

TEST_F(AdministratorStart, PkexecStartsTheProgramAndTheCallerReturnsOnceItRuns)
{
    // A slow prompt and a program that runs on: the answer comes between the two, once the
    // program said its window is up.
    qputenv("NULLWELL_FAKE_DELAY", "1");
    qputenv("NULLWELL_FAKE_RUN", "3");
    EXPECT_EQ(Authorization::executeWithPrivileges(m_main, {QStringLiteral("en")}), Authorization::kSuccess);
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("pkexec.parent")))) << "the prompt was waited for";
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("main.done"))))
        << "the program itself is not waited for";

    ASSERT_TRUE(waitFor(QStringLiteral("main.args")));
    EXPECT_EQ(readLines(file(QStringLiteral("pkexec.args"))), (QStringList{m_main, QStringLiteral("en")}));
    EXPECT_EQ(readLines(file(QStringLiteral("main.args"))),
              (QStringList{QStringLiteral("1"), QStringLiteral("en")}));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("pkexec.refused"))));

    // pkexec's parent is a process of its own session, not us.
    const QStringList parent =
        readLines(file(QStringLiteral("pkexec.parent"))).value(0).split(QLatin1Char(' '));
    ASSERT_EQ(parent.size(), 2);
    EXPECT_NE(parent[0].toLongLong(), QCoreApplication::applicationPid());
    EXPECT_NE(parent[1].toLongLong(), qint64(::getsid(0)));
    EXPECT_TRUE(waitFor(QStringLiteral("main.done")));
}

TEST_F(AdministratorStart, DismissedOrRefusedPromptStartsNothingAndSaysWhich)
{
    // polkit would refuse without a prompt: "Not authorized" is a refusal.
    m_authority.answer = PolkitAuthority::Answer::NotAuthorized;
    const std::pair<const char *, qint32> answers[] = {
        {"cancel", Authorization::kCanceled},
        {"dismissed", Authorization::kCanceled},
        {"refused", Authorization::kDenied},
        {"noagent", Authorization::kNoAuthenticationAgent},
        {"notty", Authorization::kNoAuthenticationAgent},
    };
    for (const auto &[answer, expected] : answers) {
        qputenv("NULLWELL_FAKE_ANSWER", answer);
        EXPECT_EQ(Authorization::executeWithPrivileges(m_main, {QStringLiteral("en")}), expected) << answer;
    }
    EXPECT_EQ(m_authority.askedFor, (QStringList{m_main, QStringLiteral("en")}))
        << "polkit is asked about the program pkexec was to start";
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("pkexec.done"))));

    // lxpolkit's Cancel reaches pkexec as "Not authorized" too: where polkit would have asked for
    // a password, the prompt was closed (or the password not accepted), not the right refused.
    qputenv("NULLWELL_FAKE_ANSWER", "refused");
    m_authority.answer = PolkitAuthority::Answer::Challenge;
    EXPECT_EQ(Authorization::executeWithPrivileges(m_main, {QStringLiteral("en")}), Authorization::kCanceled);
    // Where polkit cannot be asked, it is not known which.
    m_authority.answer = PolkitAuthority::Answer::Unknown;
    EXPECT_EQ(Authorization::executeWithPrivileges(m_main, {QStringLiteral("en")}),
              Authorization::kNotGranted);
    EXPECT_EQ(Authorization::pkexecOutcome(127, QStringLiteral("Not authorized"),
                                           PolkitAuthority::Answer::Authorized),
              Authorization::kNotGranted);

    QThread::msleep(100);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("main.args"))));
}

// The program that cannot reach a display aborts inside Qt: a start that never showed a window is
// a failed start, with the program's last words, whether it was started through pkexec or by root.
TEST_F(AdministratorStart, AProgramThatEndsBeforeItsWindowIsUpIsAFailedStart)
{
    for (const bool root : {false, true}) {
        testsupport::ScopedOverride administrator(&Authorization::setAdministratorOverride, root, false);
        qputenv("NULLWELL_FAKE_MAIN", "nodisplay");
        Authorization::Ending ending;
        EXPECT_EQ(Authorization::executeWithPrivileges(m_main, {QStringLiteral("en")}, -1, &ending),
                  Authorization::kProgramEnded)
            << root;
        EXPECT_EQ(ending.exitStatus, 134);
        EXPECT_TRUE(ending.said.contains(QStringLiteral("could not connect to display")))
            << root << ": " << ending.said.toStdString();
        EXPECT_EQ(RunScript::endedBeforeWindowText(ending).toStdString(), NULLWELL_PRODUCT
                  " started, but could not open its window: it could not connect to your "
                  "display. Start " NULLWELL_PRODUCT " from your desktop session (X11 or Wayland).");

        qputenv("NULLWELL_FAKE_MAIN", "silent");
        EXPECT_EQ(Authorization::executeWithPrivileges(m_main, {QStringLiteral("en")}, -1, &ending),
                  Authorization::kProgramEnded);
        EXPECT_EQ(ending.exitStatus, 3);
        EXPECT_EQ(RunScript::endedBeforeWindowText(ending).toStdString(),
                  NULLWELL_PRODUCT " started, but ended (status 3) before its window appeared. "
                                   "Its last words: nothing works today");
    }
    EXPECT_EQ(count(QStringLiteral("main.starts")), 4);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("main.done"))));

    // What the person meets: a notice and a failure, not a silent success.
    RecordingNotice notice;
    testsupport::ScopedOverride shared(&LaunchNotice::setSharedOverride, &notice);
    qputenv("NULLWELL_FAKE_MAIN", "nodisplay");
    EXPECT_EQ(RunScript::Launch(m_dir.filePath(QStringLiteral("Outer.app"))), 1);
    ASSERT_EQ(notice.shown.size(), 1);
    EXPECT_TRUE(notice.shown[0].contains(QStringLiteral("could not connect to your display")))
        << notice.shown[0].toStdString();
}

TEST_F(AdministratorStart, RootStartsTheProgramItselfAndFailuresAreReported)
{
    testsupport::ScopedOverride administrator(&Authorization::setAdministratorOverride, true, false);
    EXPECT_EQ(Authorization::executeWithPrivileges(m_main, {QStringLiteral("de")}), Authorization::kSuccess);
    ASSERT_TRUE(waitFor(QStringLiteral("main.args")));
    EXPECT_EQ(readLines(file(QStringLiteral("main.args"))),
              (QStringList{QStringLiteral("1"), QStringLiteral("de")}));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("pkexec.args"))));

    EXPECT_EQ(Authorization::executeWithPrivileges(file(QStringLiteral("missing")), {QStringLiteral("en")}),
              Authorization::kToolExecuteFailure);
    // Executable bits but nothing that can be run.
    writeExecutable(file(QStringLiteral("broken")), "#!/nonexistent/interpreter\n");
    EXPECT_EQ(
        Authorization::spawnInOwnSession({file(QStringLiteral("broken"))}, file(QStringLiteral("broken"))),
        Authorization::kToolExecuteFailure);

    administrator.set(false);
    qputenv("PATH", QFile::encodeName(file(QStringLiteral("empty"))));
    EXPECT_EQ(Authorization::executeWithPrivileges(m_main, {QStringLiteral("en")}),
              Authorization::kToolEnvironmentError);
}

TEST_F(AdministratorStart, RunProcessPassesArgumentsUntouched)
{
    QString output = QStringLiteral("stale");
    QString error = QStringLiteral("stale");
    // Blanks, quotes and command substitutions are plain text to the program.
    const QString marker = file(QStringLiteral("injected"));
    const QStringList arguments = {QStringLiteral("%s|"), QStringLiteral("a b"), QStringLiteral("\"q\" 'r'"),
                                   QStringLiteral("$(touch %1)").arg(marker),
                                   QStringLiteral("; touch %1").arg(marker)};
    ASSERT_TRUE(RunScript::runProcess(QStringLiteral("/usr/bin/printf"), arguments, &output, &error, false));
    EXPECT_EQ(output, QStringLiteral("a b|\"q\" 'r'|$(touch %1)|; touch %1|").arg(marker));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(marker));

    ASSERT_TRUE(RunScript::runProcess(QStringLiteral("/usr/bin/id"), {QStringLiteral("-un")}, &output, &error,
                                      false));
    EXPECT_FALSE(output.isEmpty());
    EXPECT_FALSE(output.endsWith(QLatin1Char('\n')));

    EXPECT_FALSE(RunScript::runProcess(QStringLiteral("/bin/sh"),
                                       {QStringLiteral("-c"), QStringLiteral("echo oops >&2; exit 3")},
                                       &output, &error, false));
    EXPECT_EQ(error, QStringLiteral("oops"));
    EXPECT_FALSE(RunScript::runProcess(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, &output, &error, false));
    EXPECT_TRUE(error.isEmpty()) << "nothing was said, so nothing is reported";
}

TEST_F(AdministratorStart, RunProcessAsAdministratorGoesThroughPkexec)
{
    QString output;
    QString error;
    ASSERT_TRUE(RunScript::runProcess(QStringLiteral("/usr/bin/printf"),
                                      {QStringLiteral("%s"), QStringLiteral("a b")}, &output, &error, true));
    EXPECT_EQ(output, QStringLiteral("a b"));
    EXPECT_EQ(readLines(file(QStringLiteral("pkexec.args"))),
              (QStringList{QStringLiteral("/usr/bin/printf"), QStringLiteral("%s"), QStringLiteral("a b")}));

    qputenv("NULLWELL_FAKE_ANSWER", "cancel");
    EXPECT_FALSE(
        RunScript::runProcess(QStringLiteral("/usr/bin/id"), {QStringLiteral("-un")}, &output, &error, true));
    EXPECT_EQ(error, QStringLiteral("The administrator password is required to do this."));

    testsupport::LogCapture log;
    RunScript::Test3();
    EXPECT_TRUE(log.contains(QStringLiteral("failure:The administrator password is required to do this.!")));
    RunScript::Test();
    EXPECT_TRUE(log.contains(QStringLiteral("failure!")));
    qunsetenv("NULLWELL_FAKE_ANSWER");
    RunScript::Test2();
    EXPECT_TRUE(log.lines().last().startsWith(QStringLiteral("success:")));
    EXPECT_TRUE(log.lines().last().endsWith(QLatin1Char('!')));

    qputenv("PATH", QFile::encodeName(file(QStringLiteral("empty"))));
    EXPECT_FALSE(RunScript::runProcess(QStringLiteral("/usr/bin/id"), {}, &output, &error, true));
    EXPECT_FALSE(error.isEmpty());
}

// The built launcher, copied into a bundle of our own: it ends at once with status 0 and the main
// program receives the chosen language as its only argument (through pkexec unless we are root).
TEST_F(AdministratorStart, LauncherProgramStartsTheMainProgramWithTheLanguage)
{
    const QString outer = m_dir.filePath(QStringLiteral("Outer.app"));
    const QString launcher = outer + QStringLiteral("/Contents/MacOS/" NULLWELL_LAUNCHER_NAME);
    ASSERT_TRUE(QFile::copy(QStringLiteral(NULLWELL_OUTER_BUNDLE "/Contents/MacOS/" NULLWELL_LAUNCHER_NAME),
                            launcher));
    const QString settings = outer + QStringLiteral("/Contents/MacOS/" NULLWELL_PRODUCT
                                                    ".app/Contents/Resources/StringMessage.plist");
    QDir().mkpath(QFileInfo(settings).absolutePath());
    ASSERT_TRUE(PropertyList::write(
        settings, QVariantMap{{QStringLiteral("SupportLanguage"),
                               QVariantMap{{QStringLiteral("English"), QStringLiteral("en")},
                                           {QStringLiteral("Deutsch"), QStringLiteral("de")}}}}));
    const QString config = m_dir.filePath(QStringLiteral("config"));
    {
        UserDefaults defaults(config + QStringLiteral("/ostrivan-nullwell/defaults.conf"));
        defaults.setObject(QStringList{QStringLiteral("de"), QStringLiteral("en")},
                           QStringLiteral("AppleLanguages"));
    }

    QFile list(settings);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray listBefore = list.readAll();
    list.close();

    QProcess process;
    QProcessEnvironment environment = launcherEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("NULLWELL_FAKE_DELAY"), QStringLiteral("1"));
    environment.insert(QStringLiteral("NULLWELL_FAKE_MAIN"), QStringLiteral("parent"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":42"));
    process.setProcessEnvironment(environment);
    process.start(launcher, {});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);

    ASSERT_TRUE(waitFor(QStringLiteral("main.args")));
    EXPECT_EQ(readLines(file(QStringLiteral("main.args"))),
              (QStringList{QStringLiteral("1"), QStringLiteral("de")}));
    EXPECT_EQ(UserDefaults(config + QStringLiteral("/ostrivan-nullwell/defaults.conf"))
                  .stringForKey(QStringLiteral("CurLanguage")),
              QStringLiteral("Deutsch"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), listBefore) << "the bundle's list is not the launcher's to write";
    if (::geteuid() != 0) {
        EXPECT_EQ(readLines(file(QStringLiteral("pkexec.args"))),
                  (QStringList{m_main, QStringLiteral("de")}));
    }
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("pkexec.refused"))));

    // pkexec keeps no display for a program its policy does not name: the program finds the
    // person's in its parent's environment, and that parent is still there after the launcher
    // has returned.
    ASSERT_TRUE(waitFor(QStringLiteral("main.parent")));
    const QStringList parent = readLines(file(QStringLiteral("main.parent")));
    ASSERT_FALSE(parent.isEmpty());
    EXPECT_NE(parent[0].toLongLong(), 1);
    EXPECT_TRUE(parent.contains(QStringLiteral("DISPLAY=:42"))) << parent.join(u'|').toStdString();
}

TEST_F(AdministratorStart, LauncherTellsWhyTheProgramDidNotStart)
{
    RecordingNotice notice;
    testsupport::ScopedOverride shared(&LaunchNotice::setSharedOverride, &notice);
    const QString outer = m_dir.filePath(QStringLiteral("Outer.app"));

    EXPECT_EQ(RunScript::Launch(outer), 0);
    EXPECT_TRUE(notice.shown.isEmpty());
    ASSERT_TRUE(companionLeft());

    qputenv("NULLWELL_FAKE_ANSWER", "cancel");
    EXPECT_EQ(RunScript::Launch(outer), 1);
    EXPECT_TRUE(notice.shown.isEmpty()) << "the person's own no needs no message";

    qputenv("NULLWELL_FAKE_ANSWER", "dismissed");
    EXPECT_EQ(RunScript::Launch(outer), 1);
    EXPECT_TRUE(notice.shown.isEmpty()) << "a dismissed desktop prompt is a no too";

    qputenv("NULLWELL_FAKE_ANSWER", "noagent");
    EXPECT_EQ(RunScript::Launch(outer), 1);
    ASSERT_EQ(notice.shown.size(), 1);
    EXPECT_TRUE(notice.shown[0].contains(QStringLiteral("no polkit authentication agent is running")));

    qputenv("NULLWELL_FAKE_ANSWER", "refused");
    EXPECT_EQ(RunScript::Launch(outer), 1);
    ASSERT_EQ(notice.shown.size(), 2);
    EXPECT_TRUE(notice.shown[1].contains(QStringLiteral("administrator rights were refused")));
    EXPECT_FALSE(notice.shown[1].contains(QStringLiteral("agent")));

    // "Not authorized" after a prompt polkit would show: lxpolkit's Cancel. No message, as for
    // any dismissed prompt, and above all none that blames the account.
    m_authority.answer = PolkitAuthority::Answer::Challenge;
    EXPECT_EQ(RunScript::Launch(outer), 1);
    EXPECT_EQ(notice.shown.size(), 2);
    // polkit out of reach: a message that says what happened and blames nobody.
    m_authority.answer = PolkitAuthority::Answer::Unknown;
    EXPECT_EQ(RunScript::Launch(outer), 1);
    ASSERT_EQ(notice.shown.size(), 3);
    EXPECT_TRUE(notice.shown[2].contains(QStringLiteral("administrator rights were not given")));
    EXPECT_FALSE(notice.shown[2].contains(QStringLiteral("refused")));
    EXPECT_FALSE(notice.shown[2].contains(QStringLiteral("account")));
    qunsetenv("NULLWELL_FAKE_ANSWER");

    const QString savedPath = QString::fromLocal8Bit(qgetenv("PATH"));
    qputenv("PATH", QFile::encodeName(file(QStringLiteral("empty"))));
    EXPECT_EQ(RunScript::Launch(outer), 1);
    EXPECT_TRUE(notice.shown.value(3).contains(QStringLiteral("Install the package pkexec")));
    qputenv("PATH", savedPath.toLocal8Bit());

    ASSERT_TRUE(QFile::remove(m_main));
    EXPECT_EQ(RunScript::Launch(outer), 1);
    EXPECT_TRUE(notice.shown.value(4).contains(QStringLiteral("its program is missing")));
    EXPECT_TRUE(notice.shown.value(4).contains(m_main));
}

// The built launcher against a pkexec that finds no agent: it says so and ends with a failure.
// Run as a normal user (root would start the program itself, without pkexec).
TEST_F(AdministratorStart, LauncherProgramReportsAFailedStart)
{
    const QString outer = m_dir.filePath(QStringLiteral("Outer.app"));
    const QString launcher = outer + QStringLiteral("/Contents/MacOS/" NULLWELL_LAUNCHER_NAME);
    ASSERT_TRUE(QFile::copy(QStringLiteral(NULLWELL_OUTER_BUNDLE "/Contents/MacOS/" NULLWELL_LAUNCHER_NAME),
                            launcher));
    const bool root = ::geteuid() == 0;
    if (root) {
        // The scratch user reaches the fakes and leaves its marks beside them.
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0777);
        QDirIterator all(m_dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (all.hasNext())
            ::chmod(QFile::encodeName(all.next()).constData(), 0755);
    }

    // A runtime folder of the user's own keeps the instance socket apart from any other start's.
    const QByteArray runtime = QFile::encodeName(file(QStringLiteral("runtime")));
    ASSERT_EQ(::mkdir(runtime.constData(), 0700), 0);
    if (root) {
        ASSERT_EQ(::chown(runtime.constData(), 65534, 65534), 0);
    }

    QProcess process;
    QProcessEnvironment environment = launcherEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QFile::decodeName(runtime));
    environment.insert(QStringLiteral("NULLWELL_FAKE_ANSWER"), QStringLiteral("noagent"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("PKEXEC_UID"));
    process.setProcessEnvironment(environment);
    if (root) {
        process.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(99);
        });
    }
    process.start(launcher, {});
    ASSERT_TRUE(process.waitForFinished(15000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("no polkit authentication agent is running")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("No authentication agent found.")))
        << "pkexec's own words still reach standard error";
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("pkexec.args"))));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("main.args"))));
}

// Asking the launcher for help or its version asks for no password and starts nothing; nor does
// an argument it does not know.
TEST_F(AdministratorStart, LauncherProgramAnswersHelpAndVersionWithoutAPassword)
{
    const QString launcher = copyLauncher();
    const auto run = [&](const QStringList &arguments) {
        QProcess process;
        process.setProcessEnvironment(launcherEnvironment());
        process.start(launcher, arguments);
        process.waitForFinished(10000);
        return std::make_tuple(process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                               QString::fromLocal8Bit(process.readAllStandardError()));
    };
    const auto [helpStatus, help, helpErrors] = run({QStringLiteral("--help")});
    EXPECT_EQ(helpStatus, 0);
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: " NULLWELL_LAUNCHER_NAME " [--help | --version]\n")))
        << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("--version")));
    EXPECT_TRUE(helpErrors.isEmpty()) << helpErrors.toStdString();

    const auto [versionStatus, version, versionErrors] = run({QStringLiteral("--version")});
    EXPECT_EQ(versionStatus, 0);
    EXPECT_EQ(version, QStringLiteral(NULLWELL_LAUNCHER_NAME " ") + QLatin1String(base::kVersion) + QLatin1Char('\n'));

    const auto [unknownStatus, unknown, unknownErrors] = run({QStringLiteral("--frobnicate")});
    EXPECT_EQ(unknownStatus, 2);
    EXPECT_TRUE(unknownErrors.contains(QStringLiteral("unknown argument: --frobnicate")));

    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("pkexec.calls"))));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("main.starts"))));
}

// One program per person: while it starts or runs, a second start asks for no password and starts
// nothing (a running program's window comes forward); once it has ended, the next start is a start
// again. A socket left by a start that ended without cleaning up stands in nobody's way.
TEST_F(AdministratorStart, LauncherProgramBringsTheRunningWindowForwardWithoutAskingAgain)
{
    const QString launcher = copyLauncher();
    const QByteArray stale =
        QFile::encodeName(m_runtime.filePath(QStringLiteral("ostrivan-nullwell.instance")));
    {
        const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, stale.constData(), size_t(stale.size()));
        ASSERT_EQ(::bind(left, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(left);
    }
    const auto start = [&] {
        QProcess process;
        QProcessEnvironment environment = launcherEnvironment();
        environment.insert(QStringLiteral("NULLWELL_FAKE_MAIN"), QStringLiteral("listen"));
        process.setProcessEnvironment(environment);
        process.start(launcher, {});
        process.waitForFinished(15000);
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };

    // While the first start is still under way (its window not yet up), a second one starts
    // nothing either: it says so and leaves the password prompt that is open to be answered.
    QProcess first;
    QProcessEnvironment slow = launcherEnvironment();
    slow.insert(QStringLiteral("NULLWELL_FAKE_MAIN"), QStringLiteral("listen"));
    slow.insert(QStringLiteral("NULLWELL_FAKE_SHOW_DELAY"), QStringLiteral("1"));
    first.setProcessEnvironment(slow);
    first.start(launcher, {});
    ASSERT_TRUE(waitFor(QStringLiteral("main.starts")));
    QProcess early;
    early.setProcessEnvironment(launcherEnvironment());
    early.start(launcher, {});
    ASSERT_TRUE(early.waitForFinished(15000));
    EXPECT_EQ(early.exitCode(), 0);
    EXPECT_TRUE(
        QString::fromLocal8Bit(early.readAllStandardError()).contains(QStringLiteral("starting already")));
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(count(QStringLiteral("main.starts")), 1);
    const int asked = count(QStringLiteral("pkexec.calls"));

    EXPECT_EQ(start(), 0);
    EXPECT_EQ(count(QStringLiteral("pkexec.calls")), asked) << "no second password prompt";
    EXPECT_EQ(count(QStringLiteral("main.starts")), 1) << "no second program";
    ASSERT_TRUE(waitFor(QStringLiteral("main.heard")));
    EXPECT_EQ(readLines(file(QStringLiteral("main.heard"))), QStringList{QStringLiteral("forward")});

    // The fake ends once asked; with it its companion, and the socket.
    ASSERT_TRUE(waitFor(QStringLiteral("main.done")));
    ASSERT_TRUE(companionLeft());
    qputenv("NULLWELL_FAKE_RUN", "0");
    QProcess third;
    third.setProcessEnvironment(launcherEnvironment());
    third.start(launcher, {});
    ASSERT_TRUE(third.waitForFinished(15000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(count(QStringLiteral("main.starts")), 2);
}

#if NULLWELL_HAVE_MAIN_PROGRAM
// The real program, started through the launcher on Qt's offscreen platform: the launcher returns
// once the window is up, and a second start has that window brought forward.
TEST_F(AdministratorStart, TheRealProgramSaysWhenItsWindowIsUpAndComesForward)
{
    const QString launcher = copyLauncher();
    QDir().mkpath(QFileInfo(m_main).absolutePath());
    QFile::remove(m_main);
    ASSERT_TRUE(
        QFile::link(QStringLiteral(NULLWELL_INNER_BUNDLE "/Contents/MacOS/" NULLWELL_PRODUCT), m_main));
    QProcessEnvironment environment = launcherEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    const QString firstErrors = file(QStringLiteral("first.err"));

    QProcess first;
    first.setProcessEnvironment(environment);
    // The companion relays the program's messages here after the launcher has gone.
    first.setStandardErrorFile(firstErrors);
    first.start(launcher, {});
    const bool returned = first.waitForFinished(30000);

    // The program: the one whose environment holds this test's runtime folder. Ended with the test,
    // whatever the test finds.
    pid_t program = 0;
    const QByteArray mark = "XDG_RUNTIME_DIR=" + QFile::encodeName(m_runtime.path());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(entry));
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        if (comm.open(QIODevice::ReadOnly) &&
            comm.readAll().startsWith(QByteArray(NULLWELL_PRODUCT).left(15)) &&
            environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(mark))
            program = pid_t(entry.toInt());
    }
    const auto stop = qScopeGuard([program] {
        if (program > 0)
            ::kill(program, SIGKILL);
    });
    ASSERT_TRUE(returned) << "the launcher still waits for the window";
    EXPECT_EQ(first.exitCode(), 0);
    ASSERT_NE(program, 0);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(launcher, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(
        QString::fromLocal8Bit(second.readAllStandardError()).contains(QStringLiteral("already running")));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            QFile errors(firstErrors);
            return errors.open(QIODevice::ReadOnly) && errors.readAll().contains("brought forward");
        },
        10000));
    EXPECT_EQ(::kill(program, 0), 0) << "still the one program";
}
#endif
