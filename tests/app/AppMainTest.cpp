// The main program's start-up decision, hand-over and sleep prevention, with the workspace, the
// inhibitor and the application loop replaced.
#include "AppMain.h"

#include "DormantPublicUtilities.h"
#include "FontWarmUp.h"
#include "common/TestSupport.h"
#include "common/ScopedOverride.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

// Stands in for the shared workspace: it records every path it is asked to launch and answers with
// `answer`, so setting that to false plays a hand-over the system refuses.
class FakeWorkspace : public Workspace
{
public:
    bool answer = true;
    QStringList launched;
    bool launchApplication(const QString &appPath) override
    {
        launched.append(appPath);
        return answer;
    }
};

// Stands in for the power inhibitor: it records each creation request and each release, and `held`
// counts the identifiers that were granted and not yet given back. With `grant` false, a creation
// still hands out an identifier but reports an error.
class FakePowerAssertion : public PowerAssertion
{
public:
    struct Created
    {
        QString type;
        int level;
        QString name;
    };
    std::vector<Created> created;
    std::vector<AssertionID> released;
    int activity = 0;
    int held = 0;
    bool grant = true;

    int createWithName(const QString &type, int level, const QString &name, AssertionID *id) override
    {
        created.push_back({type, level, name});
        *id = 40 + AssertionID(created.size());
        if (!grant)
            return kReturnError;
        granted.insert(*id);
        ++held;
        return kReturnSuccess;
    }
    int release(AssertionID id) override
    {
        released.push_back(id);
        // erase returns 1 only for a granted identifier still held, so giving back a refused or
        // already released identifier leaves `held` unchanged.
        if (granted.erase(id))
            --held;
        return kReturnSuccess;
    }
    std::set<AssertionID> granted;
    void updateSystemActivity(int kind) override
    {
        // Only the overall-activity kind is expected from the start-up code.
        EXPECT_EQ(kind, kOverallAct);
        ++activity;
    }
};

class StartUp : public ::testing::Test
{
protected:
    // argc counts the arguments before the null pushed at the end, so argv[argc] is null as in a
    // real start. An empty vector gives argc 0 and an argv holding only the null.
    int start(std::vector<const char *> arguments)
    {
        const int argc = int(arguments.size());
        arguments.push_back(nullptr);
        return NullwellMain(argc, const_cast<char **>(arguments.data()));
    }

    // The main program's own bundle, nested in an outer one as the packaging lays it out.
    testsupport::TempBundle m_bundle{QStringLiteral("Outer.app/Contents/MacOS/" NULLWELL_PRODUCT ".app")};
    testsupport::LogCapture m_log;
    FakeWorkspace m_workspace;
    FakePowerAssertion m_power;
    int m_loopRuns = 0;
    int m_loopArgc = -1;
    int m_heldDuringLoop = 0;
    bool m_timerDuringLoop = false;
    std::function<void()> m_insideLoop;
    // The overrides are declared after the fakes they install, so they are built after them and
    // destroyed before them.
    testsupport::ScopedOverride<Workspace *> m_workspaceOverride{&Workspace::setSharedWorkspaceOverride,
                                                                 &m_workspace};
    testsupport::ScopedOverride<PowerAssertion *> m_powerOverride{&PowerAssertion::setSharedOverride, &m_power};
    testsupport::ScopedOverride<std::function<int(int, char **)>> m_loop{
        &appmain::setApplicationLoopOverride, [this](int argc, char **argv) {
            ++m_loopRuns;
            m_loopArgc = argc;
            m_heldDuringLoop = m_power.held;
            m_timerDuringLoop = appmain::activityTimer() != nullptr;
            if (m_insideLoop)
                m_insideLoop();
            return 7;
        }};
};

} // namespace

TEST_F(StartUp, LanguageArgumentRunsWithTheInhibitorHeldForTheLoop)
{
    EXPECT_EQ(start({"/opt/x/Ostrivan Nullwell", "en"}), 7);

    EXPECT_TRUE(m_log.contains(QStringLiteral("vkl path para[0] = /opt/x/Ostrivan Nullwell, para[1] = en")));
    EXPECT_TRUE(m_workspace.launched.isEmpty());
    EXPECT_EQ(m_loopRuns, 1);
    EXPECT_EQ(m_loopArgc, 2);
    // One inhibitor held inside the loop and none after it: the inhibitor is taken before the loop
    // and given back once the loop returns.
    EXPECT_EQ(m_heldDuringLoop, 1);
    ASSERT_EQ(m_power.created.size(), 1u);
    EXPECT_EQ(m_power.created[0].type, QStringLiteral("PreventUserIdleDisplaySleep"));
    EXPECT_EQ(m_power.created[0].level, 255);
    EXPECT_EQ(m_power.created[0].name, QStringLiteral("Ostrivan Nullwell is running"));
    ASSERT_EQ(m_power.released.size(), 1u);
    EXPECT_EQ(m_power.released[0], appmain::currentAssertionID());
    EXPECT_EQ(m_power.held, 0);
}

TEST_F(StartUp, FontsStillLoadingWhenTheLoopEndsAreInBeforeTheStartEnds)
{
    // The application object, whose font database destroys the configuration, must not go while
    // the load still runs.
    std::atomic<bool> loaded = false;
    // The font work sleeps 50 ms and only then sets `loaded`, so a start that returned without
    // waiting for it would leave `loaded` false.
    testsupport::ScopedOverride fonts(&FontWarmUp::setWorkOverride, std::function<void()>([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        loaded = true;
    }));
    EXPECT_EQ(start({"main", "en"}), 7);
    EXPECT_TRUE(loaded) << "the start ended with the fonts still loading";
}

TEST_F(StartUp, AnyNonEmptyArgumentRuns)
{
    // Wildcard-looking flags, a region tag and a single space all count as a language, because
    // only an empty or non-ASCII argument counts as missing.
    for (const char *argument : {"x*loaderflag*", "*loaderflag*", "zh-Hant-TW", " "}) {
        m_loopRuns = 0;
        EXPECT_EQ(start({"main", argument}), 7) << argument;
        EXPECT_EQ(m_loopRuns, 1) << argument;
    }
    EXPECT_TRUE(m_workspace.launched.isEmpty());
}

TEST_F(StartUp, NoArgumentHandsOverToTheOuterBundleAndEnds)
{
    EXPECT_EQ(start({"main"}), 0);

    ASSERT_EQ(m_workspace.launched.size(), 1);
    // The main bundle lies at Outer.app/Contents/MacOS/<product>.app, and the hand-over launches
    // the outermost bundle, Outer.app.
    EXPECT_EQ(m_workspace.launched[0], m_bundle.root() + QStringLiteral("/Outer.app"));
    EXPECT_TRUE(m_log.contains(QStringLiteral("vkl path para[0] = main, para[1] = (null)")));
    EXPECT_EQ(m_loopRuns, 0);
    // A hand-over that is accepted takes no inhibitor and starts no timer.
    EXPECT_TRUE(m_power.created.empty());
    EXPECT_EQ(appmain::activityTimer(), nullptr);
}

TEST_F(StartUp, ArgumentsThatCountAsMissingHandOver)
{
    // Empty, not ASCII (as the launcher never sends), and an empty vector that holds only its end.
    const std::vector<std::vector<const char *>> cases = {{"main", ""}, {"main", "fr\xc3\xa9"}, {}};
    for (const auto &arguments : cases) {
        m_workspace.launched.clear();
        // For the empty vector, argc is 0 and argv[0] is already null, which is why the log reads
        // (null) twice.
        EXPECT_EQ(start(arguments), 0);
        EXPECT_EQ(m_workspace.launched.size(), 1);
    }
    EXPECT_TRUE(m_log.contains(QStringLiteral("vkl path para[0] = (null), para[1] = (null)")));
    EXPECT_EQ(m_loopRuns, 0);
}

TEST_F(StartUp, RefusedHandOverRunsAnywayWithSleepPrevention)
{
    m_workspace.answer = false;
    EXPECT_EQ(start({"main"}), 7);
    EXPECT_EQ(m_workspace.launched.size(), 1);
    EXPECT_EQ(m_loopRuns, 1);
    // With no language argument, the loop gets argc 1, the program path alone.
    EXPECT_EQ(m_loopArgc, 1);
    EXPECT_EQ(m_heldDuringLoop, 1);
    EXPECT_EQ(m_power.held, 0);
}

TEST_F(StartUp, ActivityTimerOnlyWhereNoInhibitorCanBeHad)
{
    // With the inhibitor refused, the start falls back to reporting activity on a timer.
    m_power.grant = false;
    int firstReports = -1;
    int interval = -1;
    m_insideLoop = [&] {
        // The first report goes out at once, not after 30 seconds.
        testsupport::waitUntil([&] { return m_power.activity > 0; }, 2000);
        firstReports = m_power.activity;
        interval = appmain::activityTimer()->interval();
    };
    start({"main", "en"});
    EXPECT_TRUE(m_timerDuringLoop);
    // Exactly one report within the 2 s wait shows that the first report is sent at once, with the
    // 30000 ms interval only applying to later ones.
    EXPECT_EQ(firstReports, 1);
    EXPECT_EQ(interval, 30000);
    EXPECT_EQ(m_power.created.size(), 1u) << "the inhibitor was asked for first";
    ASSERT_EQ(m_power.released.size(), 1u) << "the refused identifier is given back at once";
    // Released after the loop: no timer left behind and no more reports.
    EXPECT_EQ(appmain::activityTimer(), nullptr);
    // Pending events are run after the start has ended; the count stays at 1, showing that no
    // timer is still firing.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_power.activity, 1);
    EXPECT_EQ(m_power.released.size(), 1u);
}

TEST(StartUpLanguage, SetCurLanguageStoresThePreferredLanguage)
{
    QTemporaryDir home;
    UserDefaults defaults(home.filePath(QStringLiteral("defaults.conf")));
    // UserDefaults::standard() is replaced by a defaults file in a temporary folder, so the stored
    // language can be read back without touching the real one.
    testsupport::ScopedOverride standard(&UserDefaults::setStandardOverride, &defaults, &UserDefaults::standard());
    testsupport::LogCapture log;
    setCurLanguage("de");
    EXPECT_EQ(defaults.stringArrayForKey(QStringLiteral("AppleLanguages")),
              QStringList{QStringLiteral("de")});
    // The log line is matched verbatim.
    EXPECT_TRUE(log.contains(QStringLiteral("set lanague to = de")));
}

// The distribution's version has nothing to say: "9.3" or "3.19.1" once read as too old for an
// inhibitor, and a missing VERSION_ID as the oldest of all.
TEST(StartUpVersion, AnySystemTakesTheInhibitor)
{
    FakePowerAssertion power;
    testsupport::ScopedOverride shared(&PowerAssertion::setSharedOverride, &power);
    QTemporaryDir dir;
    // The os-release path starts empty and is pointed at the rewritten file on each pass.
    testsupport::ScopedOverride osRelease(&DormantPublicUtilities::setOsReleasePathOverride, QString());
    const QString release = dir.filePath(QStringLiteral("os-release"));
    for (const QByteArray &line : {QByteArray("VERSION_ID=\"9.3\"\n"), QByteArray("VERSION_ID=3.19.1\n"),
                                   QByteArray("PRETTY_NAME=\"Rolling\"\n")}) {
        QFile file(release);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Truncating on each pass leaves only NAME and the one case's line in the file.
        file.write("NAME=Test\n" + line);
        file.close();
        osRelease.set(release);

        // Whatever the version line says, the inhibitor is taken and no activity timer is made.
        PreventSleep();
        EXPECT_EQ(power.held, 1) << line.constData();
        EXPECT_EQ(appmain::activityTimer(), nullptr) << line.constData();
        ReleasePreventObj();
        EXPECT_EQ(power.held, 0);
    }
}
