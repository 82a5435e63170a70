#pragma once

#include <QString>
#include <QStringList>

// Asks polkit, on the system bus and without showing anything, how it would answer pkexec for a
// program. pkexec's own words cannot tell a closed prompt from a refusal: a desktop agent that is
// cancelled (lxpolkit's, for one) ends the request as "Not authorized", exactly as an account
// that may not act as administrator does. Whether polkit would have asked for a password at all
// tells the two apart. Tests put a fake in its place.
class PolkitAuthority
{
public:
    enum class Answer {
        Unknown,       // polkit could not be asked
        Authorized,    // it would let the program run without asking
        Challenge,     // it would ask for a password
        NotAuthorized, // it would refuse without asking
    };

    virtual ~PolkitAuthority() = default;

    static PolkitAuthority &shared();
    // Makes shared() answer this instance (tests); nullptr restores the real one. Not owned.
    static void setSharedOverride(PolkitAuthority *authority);

    // The answer for this process, for the action pkexec takes for program with arguments: the
    // one whose policy names the program (and its first argument, where the policy names one), or
    // pkexec's generic action.
    virtual Answer answerWithoutPrompt(const QString &program, const QStringList &arguments);

    // The action pkexec takes, from the actions polkit knows: each is its id and annotations.
    struct Action
    {
        QString id;
        QString path;  // org.freedesktop.policykit.exec.path, empty when none
        QString argv1; // org.freedesktop.policykit.exec.argv1, empty when none
    };
    static QString actionFor(const QList<Action> &actions, const QString &program,
                             const QStringList &arguments);

    static constexpr const char *kGenericAction = "org.freedesktop.policykit.exec";
};
