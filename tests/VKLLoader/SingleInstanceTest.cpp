// Who holds the person's instance socket decides: a start of theirs is asked to bring its window
// forward; a process of another user listening there is never taken for one.
#include "SingleInstance.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class RuntimeFolder
{
public:
    RuntimeFolder() : m_saved(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    }
    ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", m_saved); }
    QString socketPath() const { return m_dir.filePath(QStringLiteral("ostrivan-nullwell.instance")); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

} // namespace

TEST(SingleInstance, TheFirstStartTakesThePlaceAndAStrangerNeverHoldsIt)
{
    RuntimeFolder runtime;
    {
        SingleInstance first;
        ASSERT_EQ(first.claim(), SingleInstance::Claim::Taken);
        EXPECT_GE(first.listener(), 0);
        EXPECT_TRUE(QFile::exists(runtime.socketPath()));
    }
    // Left behind by a start that has ended: taken over.
    SingleInstance again;
    EXPECT_EQ(again.claim(), SingleInstance::Claim::Taken);
    again.release();
    QFile::remove(runtime.socketPath());

    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can play another user listening in our place";
    // Another user's process listening where ours would: bound in a folder of its own, then moved
    // into ours, as nothing but a mistake or an attack would put it there.
    QTemporaryDir theirs;
    ::chown(QFile::encodeName(theirs.path()).constData(), 65534, 65534);
    const QByteArray bound = QFile::encodeName(theirs.filePath(QStringLiteral("s")));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(1);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, bound.constData(), size_t(bound.size()));
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0)
            ::_exit(2);
        (void)!::write(ready[1], "x", 1);
        // Accepts and answers like a companion would, to be believed.
        for (;;) {
            const int caller = ::accept(listener, nullptr, nullptr);
            (void)!::write(caller, "taken\n", 6);
            ::close(caller);
        }
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(::rename(bound.constData(), QFile::encodeName(runtime.socketPath()).constData()), 0);

    SingleInstance guarded;
    EXPECT_EQ(guarded.claim(), SingleInstance::Claim::Unavailable) << "started without the guard, not sent away";
    EXPECT_LT(guarded.listener(), 0);
    ::kill(stranger, SIGKILL);
    ::waitpid(stranger, nullptr, 0);
}
