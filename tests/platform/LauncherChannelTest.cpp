// Whether standard input is the launcher's channel: a Unix socket whose other end runs as the
// person the program acts for, and nothing else.
#include "platform/LauncherChannel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

TEST(LauncherChannel, OnlyASocketOfThePersonsIsTheCompanion)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    EXPECT_TRUE(LauncherChannel::isCompanionSocket(pair[0], ::getuid()));
    EXPECT_FALSE(LauncherChannel::isCompanionSocket(pair[0], ::getuid() + 1)) << "another person's";

    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    EXPECT_FALSE(LauncherChannel::isCompanionSocket(pipeEnds[0], ::getuid())) << "a pipe, as from a shell";
    const int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_FALSE(LauncherChannel::isCompanionSocket(file, ::getuid()));
    const int datagram = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    EXPECT_FALSE(LauncherChannel::isCompanionSocket(datagram, ::getuid())) << "not a local socket";
    EXPECT_FALSE(LauncherChannel::isCompanionSocket(-1, ::getuid()));
    for (const int fd : {pair[0], pair[1], pipeEnds[0], pipeEnds[1], file, datagram})
        ::close(fd);
}
