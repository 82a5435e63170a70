#include "platform/LogNames.h"

#include <QStringList>

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Whether the name stands in the text on its own, not as a piece of a longer word: a folder
// called "a" is not found in every sentence, but "a" in "is a folder" is (the safe side).
bool holdsName(const QString &text, const QString &name)
{
    for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
        const qsizetype end = at + name.size();
        const bool startsWord =
            at == 0 || !isWordCharacter(text.at(at - 1)) || !isWordCharacter(name.front());
        const bool endsWord =
            end == text.size() || !isWordCharacter(text.at(end)) || !isWordCharacter(name.back());
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

} // namespace

bool LogNames::allowed()
{
    return qEnvironmentVariableIntValue(kVariable) == 1;
}

QString LogNames::item(qsizetype number, const QString &path)
{
    return allowed() ? path : QStringLiteral("item %1").arg(number);
}

QString LogNames::path(const QString &path)
{
    return allowed() ? path : QStringLiteral("(a name, withheld)");
}

QString LogNames::text(const QString &text, const QString &path)
{
    if (allowed())
        return text;
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        if (holdsName(text, name))
            return QStringLiteral("(withheld: it quotes a name)");
    }
    return text;
}
