// The program's end of the launcher's channel: it says once that the window is up, and passes on
// each wish to bring the window forward, however the lines arrive.
#include "LauncherLink.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <sys/socket.h>
#include <unistd.h>

namespace {

QByteArray readAvailable(int fd)
{
    char buffer[256];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    return got > 0 ? QByteArray(buffer, got) : QByteArray();
}

} // namespace

TEST(LauncherLink, SaysShownOnceAndPassesOnEachWishToComeForward)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const int companion = pair[1];
    auto link = std::make_unique<LauncherLink>(pair[0]);
    QSignalSpy forward(link.get(), &LauncherLink::forwardRequested);

    link->announceShown();
    link->announceShown();
    EXPECT_EQ(readAvailable(companion), QByteArray("shown\n"));

    // Split across writes, mixed with what is not ours to act on.
    ASSERT_EQ(::write(companion, "forw", 4), 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(forward.count(), 0);
    ASSERT_EQ(::write(companion, "ard\nnonsense\nforward\n", 21), 21);
    EXPECT_TRUE(testsupport::waitUntil([&] { return forward.count() == 2; }));

    // The companion gone: the program goes on, nothing is asked of it.
    ::close(companion);
    QCoreApplication::processEvents();
    EXPECT_EQ(forward.count(), 2);
    link.reset();
}

TEST(LauncherLink, NoLinkWhenStandardInputIsNotTheChannel)
{
    // Under the test runner standard input is a terminal, a pipe or /dev/null, never the channel.
    EXPECT_EQ(LauncherLink::fromStandardInput(), nullptr);
}
