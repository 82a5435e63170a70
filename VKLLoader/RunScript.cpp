/*
 * Starts the bundled main program as administrator. It first checks that the program file exists
 * and can be run, then claims the single-instance lock, picks a language code, and hands both to
 * Authorization. Each Authorization status becomes an exit code and, for most failures, a
 * LaunchNotice message. The language comes from the person's preferred language, the main
 * program's settings list inside the bundle, and a choice kept in the person's defaults.
 * runProcess is a separate helper that runs a command to completion, optionally through the
 * administrator command, and reports its output or error text.
 */
#include "RunScript.h"

#include "LaunchNotice.h"
#include "SingleInstance.h"

#include "base/ErrorText.h"
#include "platform/Bundle.h"
#include "platform/ChildProcess.h"
#include "platform/LanguageCode.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kCurLanguage = QStringLiteral("CurLanguage");
const QString kSupportLanguage = QStringLiteral("SupportLanguage");
const QString kZelto = QStringLiteral("Zelto");
const QString kEnglishName = QStringLiteral("English");
const QString kEnglish = QStringLiteral("en");
const QString kPasswordRequired = QStringLiteral("The administrator password is required to do this.");

struct LanguageChoice
{
    QString code;
    QString fallback;
};

// Maps one preferred code to the code to look for, plus a fallback. The listed Chinese variants
// and "pt" map to fixed regional codes, and those same codes are their fallback. Any other code,
// such as "de", gives {"de", "en"}.
LanguageChoice mapPreferredLanguage(const QString &preferred)
{
    static const QStringList traditional = {QStringLiteral("zh-Hant"), QStringLiteral("zh-HK"),
                                            QStringLiteral("zh-MO"), QStringLiteral("zh-TW")};
    if (traditional.contains(preferred))
        return {QStringLiteral("zh-Hant-TW"), QStringLiteral("zh-Hant-TW")};
    if (preferred == QLatin1String("zh-Hans"))
        return {QStringLiteral("zh-Hans-CN"), QStringLiteral("zh-Hans-CN")};
    if (preferred == QLatin1String("pt"))
        return {QStringLiteral("pt-BR"), QStringLiteral("pt-BR")};
    return {preferred, kEnglish};
}

// A code must survive the trip through the argument vector as the same non-empty text; any other
// entry is treated as not there, or the main program would hand back and the prompt would repeat.
bool isUsableCode(const QVariant &value)
{
    // Non-string values, such as nested maps or numbers, are rejected.
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString code = value.toString();
    if (code.isEmpty())
        return false;
    // Only ASCII characters other than NUL pass: "pt-BR" is usable, but a code containing an
    // accented letter is not.
    for (const QChar c : code) {
        if (c.unicode() == 0 || c.unicode() > 0x7f)
            return false;
    }
    return true;
}

QString settingsPath()
{
    // The settings list is looked up in the inner application bundle, not the outer launcher
    // bundle; an empty path means it was not found.
    const Bundle inner(Bundle::mainBundle().bundlePath() +
                       QStringLiteral("/Contents/MacOS/" NULLWELL_PRODUCT ".app"));
    return inner.pathForResource(QStringLiteral("StringMessage"), QStringLiteral("plist"));
}

// The list lies in the installed bundle, which belongs to root; the person's choice is kept with
// the person's defaults instead, and a choice that cannot be kept is said so in the log.
void keepChoice(const QString &name)
{
    UserDefaults &defaults = UserDefaults::standard();
    // The value is stored under the CurLanguage key, the same key that GetCurrentLanaguage reads
    // first on later starts.
    defaults.setObject(name, kCurLanguage);
    if (!defaults.synchronize())
        platform::log(
            QStringLiteral("Cannot keep the language choice %1 in %2").arg(name, defaults.filePath()));
}

// The entry of the list serving code: the exact code first, else the same language.
QString supportedEntry(const QVariantMap &supported, const QString &code)
{
    // Only usable codes take part in the match, so an entry that could not be passed on is never
    // chosen.
    QStringList codes;
    for (const QVariant &value : supported) {
        if (isUsableCode(value))
            codes.append(value.toString());
    }
    // An exact code wins; otherwise LanguageCode::bestMatch picks among the usable codes, and may
    // return empty.
    const QString match = codes.contains(code) ? code : LanguageCode::bestMatch(code, codes);
    // QVariantMap iterates in key order, so when two names carry the same code, the name that
    // sorts first is returned.
    for (auto it = supported.cbegin(); it != supported.cend(); ++it) {
        if (!match.isEmpty() && isUsableCode(it.value()) && it.value().toString() == match)
            return it.key();
    }
    return QString();
}

} // namespace

void RunScript::logIdentityRun(bool asAdministrator)
{
    QString output;
    QString error;
    // Logs the account name that id prints, or the error text, surrounded by fixed markers.
    if (runProcess(QStringLiteral("/usr/bin/id"), {QStringLiteral("-un")}, &output, &error, asAdministrator))
        platform::log(QStringLiteral("success:%1!").arg(output));
    else
        platform::log(QStringLiteral("failure:%1!").arg(error));
}

QString RunScript::mainProgramPath(const QString &outerBundlePath)
{
    // The main executable lies in an application bundle nested inside the outer bundle's
    // Contents/MacOS folder.
    return outerBundlePath +
           QStringLiteral("/Contents/MacOS/" NULLWELL_PRODUCT ".app/Contents/MacOS/" NULLWELL_PRODUCT);
}

qint32 RunScript::RunTool(const QString &path, int instanceListener, Authorization::Ending *ending)
{
    const QString code = GetCurrentLanaguage();
    // The language code is the only argument the program receives.
    const qint32 status = Authorization::executeWithPrivileges(path, {code}, instanceListener, ending);
    if (status != Authorization::kSuccess)
        platform::logf("could not start the program as administrator (status %d)", int(status));
    return status;
}

QString RunScript::endedBeforeWindowText(const Authorization::Ending &ending)
{
    const QString product = QStringLiteral(NULLWELL_PRODUCT);
    // Qt's words when no display can be reached, whichever platform plugin tried.
    if (ending.said.contains(QLatin1String("could not connect to display")) ||
        ending.said.contains(QLatin1String("Failed to create wl_display")) ||
        ending.said.contains(QLatin1String("no Qt platform plugin could be initialized")))
        return QStringLiteral("%1 started, but could not open its window: it could not connect to your "
                              "display. Start %1 from your desktop session (X11 or Wayland).")
            .arg(product);
    QStringList lines;
    // Blank lines are dropped and the rest trimmed, so only meaningful output is quoted.
    for (const QString &line : ending.said.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    // An exit status above 128 is reported as a signal: 139 gives signal 11.
    QString text = ending.exitStatus > 128
                       ? QStringLiteral("%1 started, but ended (signal %2) before its window appeared.")
                             .arg(product)
                             .arg(ending.exitStatus - 128)
                       : QStringLiteral("%1 started, but ended (status %2) before its window appeared.")
                             .arg(product)
                             .arg(ending.exitStatus);
    if (!lines.isEmpty())
        text +=
            QStringLiteral(" Its last words: ") + lines.mid(qMax(0, lines.size() - 3)).join(QLatin1Char(' '));
    return text;
}

int RunScript::Launch(const QString &outerBundlePath)
{
    const QString path = mainProgramPath(outerBundlePath);
    const QFileInfo program(path);
    // Checked before the lock is claimed, so a missing program leaves no instance state behind.
    if (!program.isFile() || !program.isExecutable()) {
        LaunchNotice::shared().show(
            QStringLiteral("%1 cannot be started: its program is missing or cannot be run "
                           "(%2). Installing %1 again puts it back.")
                .arg(QStringLiteral(NULLWELL_PRODUCT), path));
        return 1;
    }
    SingleInstance instance;
    // Both already-running cases answer 0 without starting anything; any other claim result goes
    // on to start the program.
    switch (instance.claim()) {
    case SingleInstance::Claim::AlreadyRunning:
        platform::log(QStringLiteral("%1 is already running: its window is brought forward.")
                          .arg(QStringLiteral(NULLWELL_PRODUCT)));
        return 0;
    case SingleInstance::Claim::AlreadyStarting:
        platform::log(QStringLiteral("%1 is starting already: answer the password prompt that is open.")
                          .arg(QStringLiteral(NULLWELL_PRODUCT)));
        return 0;
    default:
        break;
    }
    Authorization::Ending ending;
    const qint32 status = RunTool(path, instance.listener(), &ending);
    // The claim is given up once RunTool has answered, whether the program started or not.
    instance.release();
    switch (status) {
    case Authorization::kSuccess:
        return 0;
    case Authorization::kCanceled:
        // The person said no (or gave up after a wrong password): nothing to tell them.
        return 1;
    case Authorization::kToolEnvironmentError:
        LaunchNotice::shared().show(
            QStringLiteral("%1 cannot be started: it runs as administrator, and pkexec, "
                           "which asks for the administrator password, is not installed. "
                           "Install the package pkexec (as root: apt install pkexec) and try again.")
                .arg(QStringLiteral(NULLWELL_PRODUCT)));
        return 1;
    case Authorization::kNoAuthenticationAgent:
        LaunchNotice::shared().show(
            QStringLiteral("%1 cannot be started: no polkit authentication agent is running, so "
                           "nothing can ask for the administrator password. Desktop sessions "
                           "start one; in a bare window manager session, start one (for example "
                           "lxpolkit) and try again.")
                .arg(QStringLiteral(NULLWELL_PRODUCT)));
        return 1;
    case Authorization::kDenied:
        // Only when polkit itself says it would refuse without asking for a password.
        LaunchNotice::shared().show(
            QStringLiteral("%1 cannot be started: administrator rights were refused. The system's "
                           "polkit settings do not let this account act as administrator here, so "
                           "no password can be asked for.")
                .arg(QStringLiteral(NULLWELL_PRODUCT)));
        return 1;
    case Authorization::kNotGranted:
        // pkexec says the same for a closed prompt and for a refusal: blame nobody.
        LaunchNotice::shared().show(
            QStringLiteral("%1 did not start: administrator rights were not given. If the password "
                           "prompt was closed or the password was not accepted, start %1 again.")
                .arg(QStringLiteral(NULLWELL_PRODUCT)));
        return 1;
    case Authorization::kProgramEnded:
        LaunchNotice::shared().show(endedBeforeWindowText(ending));
        return 1;
    default:
        LaunchNotice::shared().show(QStringLiteral("%1 cannot be started (status %2).")
                                        .arg(QStringLiteral(NULLWELL_PRODUCT))
                                        .arg(status));
        return 1;
    }
}

QString RunScript::GetCurrentLanaguage()
{
    // When the preference list is empty, "en" is used as the first preferred language.
    const QStringList preferred =
        UserDefaults::standard().stringArrayForKey(QStringLiteral("AppleLanguages"));
    const LanguageChoice choice =
        mapPreferredLanguage(preferred.isEmpty() ? kEnglish : preferred.constFirst());

    const QString path = settingsPath();
    const std::optional<QVariantMap> settings =
        path.isEmpty() ? std::nullopt : PropertyList::readDictionary(path);
    const QVariantMap empty;
    const QVariantMap &values = settings ? *settings : empty;
    const QVariantMap supported = values.value(kSupportLanguage).toMap();

    // When the list has this key, the answer is "ja", whatever the person prefers or has chosen.
    if (values.contains(kZelto))
        return QStringLiteral("ja");

    // The person's own choice, else one an administrator put into the list.
    QVariant current = UserDefaults::standard().objectForKey(kCurLanguage);
    if (!current.isValid())
        current = values.value(kCurLanguage);
    // Any stored choice, kept or from the list, ends the search here. If its name is not a key
    // with a usable code, the mapped fallback is returned instead of searching the list by
    // preference.
    if (current.isValid()) {
        for (auto it = supported.cbegin(); it != supported.cend(); ++it) {
            if (current.typeId() == QMetaType::QString && it.key() == current.toString() &&
                isUsableCode(it.value()))
                return it.value().toString();
        }
        return choice.fallback;
    }

    // With supported {"English": "en", "Français": "fr"} and preferred "fr", the match is "fr",
    // "Français" is kept, and "fr" is returned.
    const QString entry = supportedEntry(supported, choice.code);
    if (!entry.isEmpty()) {
        const QString code = supported.value(entry).toString();
        // An English match is always kept under the fixed name "English", not under the list's own
        // key.
        keepChoice(code == kEnglish ? kEnglishName : entry);
        return code;
    }

    if (choice.fallback == kEnglish) {
        // Without a list there is nothing the choice could name.
        if (settings)
            keepChoice(kEnglishName);
        return kEnglish;
    }
    // A regional fallback such as "zh-Hant-TW" that the list does not offer is returned but not
    // kept, so the next start searches again.
    return choice.fallback;
}

bool RunScript::runProcess(const QString &path, const QStringList &arguments, QString *output,
                           QString *errorDescription, bool asAdministrator)
{
    // Cleared first, so any path that sets no message leaves it empty.
    if (errorDescription)
        errorDescription->clear();
    std::optional<QStringList> argv = QStringList{path} + arguments;
    if (asAdministrator) {
        // An empty result means the administrator command is not available.
        argv = Authorization::administratorCommand(path, arguments);
        if (!argv) {
            if (errorDescription)
                *errorDescription =
                    QStringLiteral("pkexec is not installed, so administrator rights cannot be asked for.");
            return false;
        }
    }
    // The administrator form adds words in front of the command: for arguments {"-un"}, the plain
    // vector has 2 entries and the administrator one at least 3.
    const bool throughPkexec = argv->size() > arguments.size() + 1;

    const QString program = argv->takeFirst();
    const std::optional<ChildProcess::Vector> vector = ChildProcess::arguments(program, *argv);
    if (!vector) {
        if (errorDescription)
            *errorDescription = QStringLiteral("An argument cannot be passed on unchanged.");
        return false;
    }
    const ChildProcess::Finished finished = ChildProcess::runToEnd(*vector);
    if (finished.startError != 0) {
        if (errorDescription)
            *errorDescription = QStringLiteral("%1: %2").arg(
                program, QString::fromStdString(base::errorText(finished.startError)));
        return false;
    }
    if (finished.exited && finished.exitStatus == 0) {
        QString text = QString::fromLocal8Bit(finished.output);
        // Exactly one trailing newline is removed: "root\n" becomes "root".
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        if (output)
            *output = text;
        return true;
    }
    if (!errorDescription)
        return false;
    // That exit status means refusal only when the command went through pkexec; a plain program
    // could exit with the same number for another reason.
    if (throughPkexec && finished.exited && finished.exitStatus == Authorization::kPkexecNotAuthorized) {
        *errorDescription = kPasswordRequired;
    } else {
        // When standard error is empty, the description stays empty.
        const QString message = QString::fromLocal8Bit(finished.errors).trimmed();
        if (!message.isEmpty())
            *errorDescription = message;
    }
    return false;
}

void RunScript::Test()
{
    QString output;
    QString error;
    const bool ok = runProcess(QStringLiteral("/usr/bin/id"), {QStringLiteral("-un")}, &output, &error, true);
    // Only success or failure is logged here, not the output or error text.
    platform::log(ok ? QStringLiteral("success!") : QStringLiteral("failure!"));
}

void RunScript::Test2()
{
    // Runs the identity check as the current user; Test3 runs the same check as administrator.
    logIdentityRun(false);
}

void RunScript::Test3()
{
    logIdentityRun(true);
}
