#pragma once

#include "base/Descriptor.h"

#include <QByteArray>

#include <sys/socket.h>
#include <sys/un.h>

// One running program per person. The first start listens on the person's instance socket and
// hands it to the companion that stays beside the program (Authorization); a later start finds it
// there, asks for the window to come forward and ends without asking for a password.
// The socket lies in the person's runtime folder when that is theirs alone, else in the abstract
// namespace under a name with their user id; either way each side checks who the other one is.
class SingleInstance
{
public:
    enum class Claim {
        Taken,           // this start holds the socket: listener() is to be served
        AlreadyRunning,  // another start of the person's answered: its window comes forward
        AlreadyStarting, // another start of the person's is asking for the password
        Unavailable,     // neither: the start goes on without the guard
    };

    SingleInstance();

    Claim claim();
    int listener() const { return m_listener.get(); }
    // Gives up the socket (after the companion took its copy).
    void release() { m_listener.reset(); }

    // The address for the person, from the runtime folder named (empty for none) and their id.
    static bool addressFor(const QByteArray &runtimeFolder, uid_t uid, sockaddr_un *address,
                           socklen_t *length);

    // How long a running start has to answer.
    static constexpr int kAnswerTimeoutMs = 3000;

private:
    // Nobody listens; a start of ours answered (running, or still starting); another user
    // listens; one of ours said nothing.
    enum class Knock { Nobody, Running, Starting, Stranger, Silent };
    Knock knock() const;

    sockaddr_un m_address{};
    socklen_t m_length = 0;
    bool m_usable = false;
    base::Descriptor m_listener;
};
