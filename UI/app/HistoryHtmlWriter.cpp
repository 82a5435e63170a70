/*
 * Renders one run of the erasure history as a small XHTML page and writes it to disk. htmlForRun
 * joins the fixed head and its styles, a heading row naming the run, one row per record with a
 * cell per record key, and the closing tags. Every value passes through escaped first.
 * writeAtomically then stores the text as UTF-8 through UserFile, readable and writable by the
 * owner only.
 */
#include "HistoryHtmlWriter.h"

#include "platform/UserFile.h"

#include <QFileInfo>
#include <QStringList>

namespace {

QString blanks(int count)
{
    // These spaces only separate tags and change nothing the page shows.
    return QString(count, QLatin1Char(' '));
}

// Characters XML does not allow at all (most C0 controls, U+FFFE, U+FFFF and halves of surrogate
// pairs standing alone) cannot even be escaped: each becomes U+FFFD, so every page stays readable.
QString withoutForbiddenCharacters(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A high half followed by a low half is one valid character, so both are copied and the
        // loop steps past the pair. A half standing alone falls through to the check below and is
        // replaced.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(text.at(i));
            out.append(text.at(++i));
            continue;
        }
        // Kept: tab, line feed, carriage return and everything from U+0020 up, except lone
        // surrogate halves, U+FFFE and U+FFFF. For example, "a", U+0001, "b" becomes "a", U+FFFD,
        // "b".
        const bool allowed = (c >= 0x20 || c == 0x09 || c == 0x0a || c == 0x0d) && !QChar::isSurrogate(c) &&
                             c != 0xfffe && c != 0xffff;
        out.append(allowed ? QChar(c) : QChar(QChar::ReplacementCharacter));
    }
    return out;
}

QString escaped(const QString &text)
{
    // toHtmlEscaped turns &, <, > and " into entities but leaves the apostrophe alone, so the
    // apostrophe is replaced here as well.
    return withoutForbiddenCharacters(text).toHtmlEscaped().replace(QLatin1Char('\''),
                                                                    QLatin1String("&#39;"));
}

QString cell(const DoDataBase::Record &record, const QString &key)
{
    // A key the record lacks gives an empty cell, because its empty variant converts to an empty
    // string.
    return QStringLiteral("<td>%1</td>").arg(escaped(record.value(key).toString()));
}

} // namespace

QString HistoryHtmlWriter::head()
{
    static const QStringList pieces = {
        QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"),
        QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\">"),
        QStringLiteral("<head>"),
        QStringLiteral(
            "<meta content=\"initial-scale=1.0,user-scalable=no,maximum-scale=1,width=device-width\" "
            "name=\"viewport\" />"),
        QStringLiteral("<meta content=\"telephone=no\" name=\"format-detection\" />"),
        QStringLiteral("<meta content=\"black\" name=\"apple-mobile-web-app-status-bar-style\" />"),
        QStringLiteral("<meta content=\"yes\" name=\"apple-mobile-web-app-capable\" />"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"),
        QStringLiteral("<title>Erasure History</title>"),
        QStringLiteral("<style>"),
        QStringLiteral(
            "table,table tr th, table tr td { border:1px solid #2A304E; font-family:Segoe,  \"Segoe UI \","
            "  \"DejaVu Sans \",  \"Trebuchet MS \", Verdana, sans-serif; }"),
        QStringLiteral(
            "table { width: 800px; min-height: 25px; line-height: 25px; border-collapse: collapse; "
            "margin:0 auto; font-size:12px; color:#2A304E;}"),
        QStringLiteral("td { padding:4px 12px;}"),
        QStringLiteral("th { padding:4px 12px; background-color:#767C9A; color:#fff;}"),
        QStringLiteral(".title { background-color:#7FCFDC; text-align:center; color:#fff;}"),
        QStringLiteral("</style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<!-- toplink -->"),
        QStringLiteral("<table width=\"200\" border=\"1\">"),
    };
    return pieces.join(blanks(5));
}

QString HistoryHtmlWriter::runRow(const QString &runKey)
{
    // The heading spans every column of the records below it.
    return QStringLiteral("<tr>") + blanks(24) +
           QStringLiteral("<th colspan=\"%1\">%2</th>").arg(HistoryColumns::kCount).arg(escaped(runKey)) +
           blanks(25) + QStringLiteral("</tr>");
}

QString HistoryHtmlWriter::recordRow(const DoDataBase::Record &record)
{
    // Header records take the title class, which the head's style gives a coloured background and
    // centred text.
    QString row = DoDataBase::isHeaderRecord(record) ? QStringLiteral("<tr class=\"title\">") : QStringLiteral("<tr>");
    int gap = 32;
    // There is one cell per record key, in the order recordKeys gives. The first cell is indented
    // by 32 spaces and each one after it by 33.
    for (const QString &key : RunHistory::recordKeys()) {
        row += blanks(gap) + cell(record, key);
        gap = 33;
    }
    return row + blanks(33) + QStringLiteral("</tr>");
}

QString HistoryHtmlWriter::tail()
{
    return QStringLiteral("</table>") + blanks(5) + QStringLiteral("</body>") + blanks(6) +
           QStringLiteral("</html>");
}

QString HistoryHtmlWriter::htmlForRun(const QString &runKey, const DoDataBase::RecordList &records)
{
    // head ends with the table's opening tag, so the run row and the record rows land inside the
    // table that tail closes.
    QString html = head() + runRow(runKey);
    for (const DoDataBase::Record &record : records)
        html += recordRow(record);
    return html + tail();
}

bool HistoryHtmlWriter::writeAtomically(const QString &path, const QString &text)
{
    // The page names erased files: it is the person's, readable by them alone.
    UserFile::Options options;
    options.mode = 0600;
    options.withOwnersRights = true;
    // A relative path is made absolute against the current directory before the write.
    return UserFile::writeAtomically(QFileInfo(path).absoluteFilePath(), text.toUtf8(), options);
}
