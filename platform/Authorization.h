#pragma once

#include "platform/PolkitAuthority.h"

#include <QString>
#include <QStringList>
#include <optional>

// Running programs as the administrator. A normal user goes through polkit's pkexec, which shows
// the desktop's password prompt; a process that already is root starts the program itself.
// The start is watched by a companion process of the caller's, in a session of its own: it is the
// one pkexec asks for (and so the program's parent, with the caller's environment for the program
// to find the display in), it waits until the program says its window is up (LauncherChannel), and
// it stays until the program ends, relaying its messages and passing on a second start's wish to
// see the window.
class Authorization
{
public:
    // Status codes of the calls below.
    static constexpr qint32 kSuccess = 0;
    static constexpr qint32 kDenied = -60005;
    static constexpr qint32 kCanceled = -60006;
    static constexpr qint32 kToolExecuteFailure = -60031;
    // The means of asking for the right (pkexec) is not there.
    static constexpr qint32 kToolEnvironmentError = -60032;
    // pkexec is there, but no polkit authentication agent can ask for the password.
    static constexpr qint32 kNoAuthenticationAgent = -60033;
    // The program ran but ended before it said its window was up.
    static constexpr qint32 kProgramEnded = -60034;
    // The right was not given, and polkit could not be asked whether a prompt was closed or the
    // right refused.
    static constexpr qint32 kNotGranted = -60035;
    // pkexec's exit status when the prompt was dismissed (its own text agent's prompt).
    static constexpr int kPkexecNotAuthorized = 126;
    // pkexec's exit status for every other way the start ended without the right: a desktop
    // agent's dismissed prompt, a refusal, no agent.
    static constexpr int kPkexecFailed = 127;

    // How a start that did not reach the program's window ended.
    struct Ending
    {
        // The exit status, or 128 and the signal's number when a signal ended it; -1 when unknown.
        int exitStatus = -1;
        // What was written to standard error: pkexec's words, or the end of the program's.
        QString said;
    };

    // Whether this process runs as root; tests may pretend either way.
    static bool isAdministrator();
    static void setAdministratorOverride(std::optional<bool> administrator);

    // pkexec as found on PATH; empty when it is not installed.
    static QString pkexecPath();

    // The argument vector that runs program with arguments as the administrator (pkexec in front,
    // or nothing in front when we are root). Nothing when pkexec is needed but missing.
    static std::optional<QStringList> administratorCommand(const QString &program,
                                                           const QStringList &arguments);

    // Starts program as the administrator and answers once its window is up (kSuccess) or the start
    // has ended without it: kCanceled when the person dismissed the prompt, kDenied when the right
    // was refused, kNotGranted when it was not given for a reason polkit would not tell,
    // kNoAuthenticationAgent when nothing could ask, kToolEnvironmentError without pkexec,
    // kToolExecuteFailure when the program (or pkexec) cannot be executed, kProgramEnded when the
    // program ended first. The program outlives the caller. instanceListener, a listening socket,
    // is served by the companion for as long as the program runs (see LauncherChannel); ending,
    // when given, learns how a start that failed ended.
    static qint32 executeWithPrivileges(const QString &program, const QStringList &arguments,
                                        int instanceListener = -1, Ending *ending = nullptr);

    // What a pkexec start that ended with exitStatus and wrote said to standard error means:
    // kCanceled (dismissed, also after wrong passwords), kNoAuthenticationAgent, kDenied (refused),
    // kNotGranted, else kToolExecuteFailure. "Not authorized" is all pkexec says both when a
    // desktop agent's prompt was closed and when the right is refused: polkit's answer for the
    // same request without a prompt (withoutPrompt) tells which.
    static qint32 pkexecOutcome(int exitStatus, const QString &said,
                                PolkitAuthority::Answer withoutPrompt = PolkitAuthority::Answer::Unknown);

    // Starts an argument vector under a companion in a session of its own, and answers as
    // executeWithPrivileges does; program is the one that should end up running.
    static qint32 spawnInOwnSession(const QStringList &argv, const QString &program,
                                    int instanceListener = -1, Ending *ending = nullptr);
};
