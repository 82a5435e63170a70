#include "StopRequest.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <sys/prctl.h>
#include <unistd.h>

namespace srm {

namespace {

volatile sig_atomic_t s_requested = 0;
int s_wake[2] = {-1, -1};
// The parent as the program first sees it, before main(): one that ends before the kernel is asked
// to watch it has left this process to another parent by the time it is asked.
const pid_t s_parentAtStart = ::getppid();

void onSignal(int)
{
    const int saved = errno;
    s_requested = 1;
    if (s_wake[1] >= 0) {
        const char byte = 's';
        (void)!::write(s_wake[1], &byte, 1);
    }
    errno = saved;
}

} // namespace

bool StopRequest::install(bool parentDeath)
{
    if (s_wake[0] < 0 && ::pipe2(s_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    ::sigemptyset(&action.sa_mask);
    // Calls under way go on: the request is looked at between two pieces of work.
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGPIPE})
        if (::sigaction(sig, &action, nullptr) != 0)
            return false;
    if (!parentDeath)
        return true;
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
        return false;
    if (::getppid() != s_parentAtStart)
        request();
    return true;
}

bool StopRequest::requested()
{
    return s_requested != 0;
}

void StopRequest::request()
{
    onSignal(0);
}

int StopRequest::wakeDescriptor()
{
    return s_wake[0];
}

} // namespace srm
