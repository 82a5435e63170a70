/*
 * Sets up an erasure scenario on a LoopImage. The constructor writes marked files, extended
 * attributes and a control file, then remounts so all of it reaches the image. ready() tells
 * whether that worked. The caller erases what chosen() or files() name and then calls search() or
 * expectNothingLeft(). search() unmounts the image and counts each marker in the raw bytes, split
 * into journal and elsewhere. Four random markers tell file content, names, attribute values and
 * the control apart.
 */
#include "common/ForensicScene.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QUuid>

#include <sys/xattr.h>

namespace testsupport {

namespace {

// The prefix is followed by the first 20 hex digits of a fresh UUID (the Id128 form has no braces
// or dashes). The marker is therefore unique to this scene and cannot match another marker's text.
QByteArray unique(const char *prefix)
{
    return prefix + QUuid::createUuid().toByteArray(QUuid::Id128).left(20);
}

// The type's own size does for the usual 40 files (0), and XFS's for thousands. An ext4 made with
// its defaults has an inode for every 16 KiB, and each file takes three blocks of 4 KiB.
int imageSize(const QString &type, int erasedFiles)
{
    // 0 lets LoopImage choose its default size. With ext4 and 1000 files: 32 + 32000 / 1000 = 64
    // MiB; with 500: 32 + 16 = 48 MiB. Integer division drops any remainder.
    return type == QStringLiteral("ext4") && erasedFiles > 40 ? 32 + erasedFiles * 32 / 1000 : 0;
}

bool setAttribute(const QString &path, const char *name, const QByteArray &value)
{
    // Sets a user-namespace extended attribute with flags 0, so it is created or replaced; true
    // only when setxattr returns 0.
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(), std::size_t(value.size()),
                      0) == 0;
}

} // namespace

// ext4 goes through the ext4 constructor, which adds -T default. Other types get -q and -f, which
// for XFS lets mkfs overwrite an image.
ForensicScene::ForensicScene(const QString &folder, const QString &type, bool bareEntries, int erasedFiles)
    : m_image(type == QStringLiteral("ext4")
                  ? LoopImage(folder, {}, imageSize(type, erasedFiles))
                  : LoopImage(folder, type, {QStringLiteral("-q"), QStringLiteral("-f")},
                              imageSize(type, erasedFiles))),
      m_content(unique("NWCONTENT")), m_name(unique("NWNAME")), m_value(unique("NWVALUE")),
      m_control(unique("NWSTAYS"))
{
    if (!m_image.mounted())
        return;
    const QString root = m_image.mountPoint();
    m_erasedFolder = root + QStringLiteral("/erased");
    QByteArray longValue;
    // Repeats the value marker and a dash until it reaches 2000 bytes, so each copy of the marker
    // inside the long attribute can be found.
    while (longValue.size() < 2000)
        longValue += m_value + '-';
    const QByteArray shortValue = m_value;
    bool made = true;
    for (int i = 0; i < erasedFiles; ++i) {
        const QString path =
            m_erasedFolder + QLatin1Char('/') + QString::fromLatin1(m_name) + QStringLiteral("-%1").arg(i);
        // The content is the 29-byte marker plus a newline, repeated 300 times: 9000 bytes, that
        // is three 4 KiB blocks. Once made is false, the && skips every later write.
        made = made && !writeFileAt(path, QByteArray(m_content + '\n').repeated(300)).isEmpty();
        // With 40 files, the files numbered 0, 10, 20 and 30 get the short attribute, and 1, 11,
        // 21 and 31 get the long one.
        if (i % 10 == 0)
            made = made && setAttribute(path, "user.short", shortValue);
        if (i % 10 == 1)
            made = made && setAttribute(path, "user.comment", longValue);
        m_files << path;
    }
    m_keptFile = root + QStringLiteral("/kept/") + QString::fromLatin1(m_name) + QStringLiteral("-kept");
    made = made && !writeFileAt(m_keptFile, QByteArray(m_content + '\n').repeated(300)).isEmpty() &&
           setAttribute(m_keptFile, "user.short", shortValue) &&
           setAttribute(m_keptFile, "user.comment", longValue) &&
           !writeFileAt(root + QStringLiteral("/kept/") + QString::fromLatin1(m_control), "stays").isEmpty();
    // Prepended after the loop so that the kept file comes first in files().
    m_files.prepend(m_keptFile);
    if (bareEntries) {
        const QString erased = m_erasedFolder + QLatin1Char('/') + QString::fromLatin1(m_name);
        const QString kept = m_keptFile;
        made = made && !writeFileAt(erased + QStringLiteral("-empty"), {}).isEmpty() &&
               QFile::link(QStringLiteral("nowhere"), erased + QStringLiteral("-link")) &&
               !writeFileAt(erased + QStringLiteral("-sub/") + QString::fromLatin1(m_name) + QStringLiteral("-inner"), {})
                    .isEmpty() &&
               !writeFileAt(kept + QStringLiteral("-empty"), {}).isEmpty() &&
               QFile::link(QStringLiteral("nowhere"), kept + QStringLiteral("-link"));
        // Filled in even when a write above failed; m_ready is what tells whether the scene is
        // usable.
        m_keptBare = {kept + QStringLiteral("-empty"), kept + QStringLiteral("-link")};
    }
    if (!made)
        m_error = QStringLiteral("cannot write the files and their attributes");
    else if (!m_image.remount())
        m_error = QStringLiteral("cannot mount the image again: ") + m_image.error();
    m_ready = m_error.isEmpty();
}

QString ForensicScene::error() const
{
    // The scene's own error comes first; otherwise the image's error is returned, for example why
    // it could not be made.
    return m_error.isEmpty() ? m_image.error() : m_error;
}

QStringList ForensicScene::chosen() const
{
    return QStringList{m_keptFile, m_erasedFolder} + m_keptBare;
}

QStringList ForensicScene::files() const
{
    return m_files;
}

ForensicScene::Traces ForensicScene::search()
{
    Traces traces;
    // Returns all-zero counts if the image stays mounted. expectNothingLeft then fails, because
    // the control must be found.
    if (!m_image.unmount())
        return traces;
    traces.content = m_image.copiesOf(m_content);
    traces.names = m_image.copiesOf(m_name);
    traces.values = m_image.copiesOf(m_value);
    traces.control = m_image.copiesOf(m_control);
    return traces;
}

std::string ForensicScene::describe(const Traces &traces)
{
    const auto both = [](const LoopImage::Copies &copies) {
        return std::to_string(copies.inJournal) + " in the journal, " + std::to_string(copies.outside) +
               " elsewhere";
    };
    return "content " + both(traces.content) + "; names " + both(traces.names) + "; values " +
           both(traces.values) + "; the kept file's name " + both(traces.control);
}

void ForensicScene::expectNothingLeft(const std::string &label, const QString &type)
{
    const Traces traces = search();
    const std::string what = label + ": " + describe(traces);
    std::printf("%s\n", what.c_str());
    EXPECT_GT(traces.control.total(), 0) << what << " (the search must find the file that stays)";
    EXPECT_EQ(traces.content.total(), 0) << what;
    // On XFS, names and values in the log are not counted, but file content counts wherever it
    // lies on any type.
    const bool logCounts = type != QStringLiteral("xfs");
    EXPECT_EQ(traces.names.outside + (logCounts ? traces.names.inJournal : 0), 0) << what;
    EXPECT_EQ(traces.values.outside + (logCounts ? traces.values.inJournal : 0), 0) << what;
}

} // namespace testsupport
