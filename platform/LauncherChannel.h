#pragma once

#include <sys/types.h>

// The line the launcher's companion and the main program speak over the program's standard input.
// The launcher starts the program through pkexec, which passes only standard input, output and
// error on, so the companion (the process that asked pkexec, the program's parent) makes standard
// input one end of a socket pair: the program says there when its window is up, and the companion,
// which stays for as long as the program runs, passes on a second start's wish to see the window.
// A second start finds the companion by the person's instance socket and asks for no password.
class LauncherChannel
{
public:
    LauncherChannel() = delete;

    // Program to companion: the main window is on the screen.
    static constexpr char kShown[] = "shown\n";
    // Companion to program: another start wants the window in front.
    static constexpr char kForward[] = "forward\n";
    // Companion to a second start: the window is asked to come forward.
    static constexpr char kTaken[] = "taken\n";
    // Companion to a second start: the first is still starting (its password prompt is open).
    static constexpr char kStarting[] = "starting\n";

    // Standard input when it is the companion's end: a socket whose peer runs as the person the
    // program acts for (PKEXEC_UID, or our own user when nobody else started us). -1 otherwise.
    static int programEnd();
    // The decision itself, for the socket fd with person's uid.
    static bool isCompanionSocket(int fd, uid_t person);
};
