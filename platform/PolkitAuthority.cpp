/*
 * Asks polkit over the system bus, in two blocking calls, how it would answer this process for the
 * action pkexec would take. EnumerateActions lists the known actions with their exec annotations,
 * and actionFor picks one from them. CheckAuthorization is then sent for this process with no
 * interaction. A bus that is not connected, an error reply or an empty reply gives Unknown.
 * shared() returns the test override when one is set, else a single function-local instance.
 */
#include "platform/PolkitAuthority.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFile>
#include <QMap>

#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.PolicyKit1");
const QString kPath = QStringLiteral("/org/freedesktop/PolicyKit1/Authority");
const QString kInterface = QStringLiteral("org.freedesktop.PolicyKit1.Authority");
// polkit answers at once when it is not asked to show anything; a bus that hangs is no answer.
constexpr int kTimeoutMs = 5000;

// A function-local static that starts as nullptr; shared() reads it on every call, so a test may
// set or clear it at any time.
PolkitAuthority *&overrideInstance()
{
    static PolkitAuthority *instance = nullptr;
    return instance;
}

// The process polkit is asked about: this one, as pkexec names its caller (the start time keeps a
// reused process id from standing in for it).
struct Subject
{
    QString kind;
    QVariantMap details;
};

// Marshals a Subject as the structure polkit expects: the kind string, then the details as a
// string-to-variant map.
QDBusArgument &operator<<(QDBusArgument &argument, const Subject &subject)
{
    argument.beginStructure();
    argument << subject.kind << subject.details;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, Subject &subject)
{
    argument.beginStructure();
    argument >> subject.kind >> subject.details;
    argument.endStructure();
    return argument;
}

// Field 22 of /proc/self/stat, counted after the name (which may hold blanks and brackets).
quint64 ownStartTime()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The last ')' ends the name even when the name holds one. In "7 (a) b) S 1" it is the one
    // after "b", and mid(end + 2) starts at "S", field 3.
    const qsizetype end = text.lastIndexOf(')');
    if (end < 0)
        return 0;
    // Index 0 is field 3, so field 22 is index 19. Reading or parsing failures give 0.
    const QList<QByteArray> fields = text.mid(end + 2).split(' ');
    // The fields after the name start with the third, the state.
    return fields.value(22 - 3).toULongLong();
}

} // namespace

// Lets QVariant::fromValue carry a Subject into the CheckAuthorization call.
Q_DECLARE_METATYPE(Subject)

PolkitAuthority &PolkitAuthority::shared()
{
    // An override, when set, wins over the real instance and is not owned.
    if (PolkitAuthority *test = overrideInstance())
        return *test;
    static PolkitAuthority authority;
    return authority;
}

void PolkitAuthority::setSharedOverride(PolkitAuthority *authority)
{
    overrideInstance() = authority;
}

QString PolkitAuthority::actionFor(const QList<Action> &actions, const QString &program,
                                   const QStringList &arguments)
{
    for (const Action &action : actions) {
        // Actions without an exec path never match. The first match in polkit's order wins. With
        // argv1 "run" and no arguments, value(0) is empty, so the action is skipped.
        if (action.path.isEmpty() || action.path != program)
            continue;
        if (!action.argv1.isEmpty() && action.argv1 != arguments.value(0))
            continue;
        return action.id;
    }
    return QString::fromLatin1(kGenericAction);
}

PolkitAuthority::Answer PolkitAuthority::answerWithoutPrompt(const QString &program,
                                                             const QStringList &arguments)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return Answer::Unknown;

    QDBusMessage enumerate =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("EnumerateActions"));
    // The locale argument of EnumerateActions, left empty.
    enumerate << QString();
    const QDBusMessage listed = bus.call(enumerate, QDBus::Block, kTimeoutMs);
    if (listed.type() != QDBusMessage::ReplyMessage || listed.arguments().isEmpty()) {
        platform::log(QStringLiteral("Cannot list polkit's actions: %1").arg(listed.errorMessage()));
        return Answer::Unknown;
    }
    QList<Action> actions;
    // Each element is the ten-field action structure. Only the id and the two exec annotations are
    // kept.
    const QDBusArgument list = listed.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString id, description, message, vendor, vendorUrl, icon;
        uint implicitAny = 0, implicitInactive = 0, implicitActive = 0;
        QMap<QString, QString> annotations;
        list.beginStructure();
        list >> id >> description >> message >> vendor >> vendorUrl >> icon >> implicitAny >>
            implicitInactive >> implicitActive >> annotations;
        list.endStructure();
        actions.append({id, annotations.value(QStringLiteral("org.freedesktop.policykit.exec.path")),
                        annotations.value(QStringLiteral("org.freedesktop.policykit.exec.argv1"))});
    }
    list.endArray();
    const QString action = actionFor(actions, program, arguments);

    // The custom types are registered before they are marshalled into the call below.
    qDBusRegisterMetaType<Subject>();
    qDBusRegisterMetaType<QMap<QString, QString>>();
    // Identifies this process by pid, start time (0 when /proc could not be read) and uid.
    const Subject subject{QStringLiteral("unix-process"),
                          {{QStringLiteral("pid"), QVariant::fromValue(quint32(::getpid()))},
                           {QStringLiteral("start-time"), QVariant::fromValue(ownStartTime())},
                           {QStringLiteral("uid"), QVariant::fromValue(qint32(::getuid()))}}};
    // No details: polkit takes them only from trusted callers (root, the action's owner).
    const QMap<QString, QString> details;
    // Arguments go in CheckAuthorization's order: subject, action id, details, flags, and an empty
    // cancellation id.
    QDBusMessage check =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CheckAuthorization"));
    // No interaction (flags 0): nothing is shown to the person.
    check << QVariant::fromValue(subject) << action << QVariant::fromValue(details) << uint(0) << QString();
    const QDBusMessage answered = bus.call(check, QDBus::Block, kTimeoutMs);
    if (answered.type() != QDBusMessage::ReplyMessage || answered.arguments().isEmpty()) {
        platform::log(QStringLiteral("Cannot ask polkit about %1: %2").arg(action, answered.errorMessage()));
        return Answer::Unknown;
    }
    bool authorized = false;
    bool challenge = false;
    QMap<QString, QString> resultDetails;
    // The reply's first argument is a structure: authorized, challenge, then a string map of
    // details, which is read but not used.
    const QDBusArgument result = answered.arguments().constFirst().value<QDBusArgument>();
    result.beginStructure();
    result >> authorized >> challenge >> resultDetails;
    result.endStructure();
    // Authorized is checked first, so a reply with both flags set counts as Authorized.
    if (authorized)
        return Answer::Authorized;
    return challenge ? Answer::Challenge : Answer::NotAuthorized;
}
