// The copies a person's desktop keeps of an erased file: thumbnails found as the thumbnail rule names
// them and handed to the tool with their identity, and entries cut from the recently-used list; and
// a worker's run that takes them with what it erases. A fake home in a temporary folder, owned by a
// made-up person.
#include "PersonalCopies.h"

#include "RemoveFileAndFolder.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The made-up person's user id, also used as the group id.
constexpr uid_t kPerson = 54321;

// Creates the parents, writes every byte, then gives the file to owner as both user and group; any
// failing step returns false, and chown to another owner needs root.
bool write(const QString &path, const QByteArray &bytes, uid_t owner = kPerson)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return ::chown(QFile::encodeName(path).constData(), owner, owner) == 0;
}

// The whole content, or an empty array when the file cannot be opened.
QByteArray content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hands every folder from the home down to the person, as a desktop leaves them.
void handOver(const QString &home)
{
    // -h makes chown change links themselves rather than what they point at; the numbers must
    // match kPerson.
    QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-hR"), QStringLiteral("54321:54321"), home});
}

// A recently-used list with three bookmarks: two under media/stick with percent-escaped hrefs, one
// of them self-closing and last, and a kept entry between them.
const char kList[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///media/stick/photos/beach%20%231.jpg" added="2026-01-01T10:00:00.000000Z" modified="2026-01-01T10:00:00.000000Z" visited="2026-01-01T10:00:00.000000Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="image/jpeg"/>
      </metadata>
    </info>
  </bookmark>
  <bookmark href="file:///home/p/kept.txt" added="2026-01-01T10:00:00.000000Z" modified="2026-01-01T10:00:00.000000Z" visited="2026-01-01T10:00:00.000000Z">
    <info><metadata owner="http://freedesktop.org"><mime:mime-type type="text/plain"/></metadata></info>
  </bookmark>
  <bookmark href="file:///media/stick/photos/caf%C3%A9.png" added="2026-01-01T10:00:00.000000Z" modified="2026-01-01T10:00:00.000000Z" visited="2026-01-01T10:00:00.000000Z"/>
</xbel>
)";

} // namespace

TEST(PersonalCopies, AThumbnailIsNamedByTheMd5OfTheFilesUri)
{
    // The thumbnail rule's own example.
    EXPECT_EQ(PersonalCopies::fileUri(QStringLiteral("/home/jens/photos/me.png")),
              QByteArray("file:///home/jens/photos/me.png"));
    // The expected name is the hex MD5 of that URI followed by .png.
    EXPECT_EQ(PersonalCopies::thumbnailNames(QStringLiteral("/home/jens/photos/me.png")),
              QList<QByteArray>{"c6ee772d9e49320e97ec29a7eb5b1697.png"});
    // Blanks, '#', brackets and bytes beyond ASCII are escaped; the path's own punctuation is not.
    EXPECT_EQ(PersonalCopies::fileUri(QStringLiteral("/tmp/a b#[1]/é;x=(2)&y,~z!@'.png")),
              QByteArray("file:///tmp/a%20b%23%5B1%5D/%C3%A9%3Bx=(2)&y,~z!@'.png"));
    // Where programs built on Qt write the URI differently, both names are looked for.
    const QList<QByteArray> names = PersonalCopies::thumbnailNames(QStringLiteral("/tmp/a;b.png"));
    ASSERT_FALSE(names.isEmpty());
    // For a path with a semicolon, the first name looked for is the hash of the fully escaped URI.
    EXPECT_EQ(names.first(),
              QCryptographicHash::hash("file:///tmp/a%3Bb.png", QCryptographicHash::Md5).toHex() + ".png");
}

TEST(PersonalCopies, ThumbnailsInEverySizeAndFailFolderAreFoundWhenPlainlyThePersonsAndTheToolErasesThem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give files to a made-up person";
    QTemporaryDir dir;
    // 0755 lets others traverse the temporary folder, not only root.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString cache = home + QStringLiteral("/.cache/thumbnails");
    const QString photo = QStringLiteral("/media/stick/photos/beach #1.jpg");
    // The first thumbnail name is the one written in each place.
    const QByteArray name = PersonalCopies::thumbnailNames(photo).first();
    const QString other =
        QString::fromLatin1(PersonalCopies::thumbnailNames(QStringLiteral("/other.jpg")).first());
    const QString thumb = QString::fromLatin1(name);
    const QStringList expected{QStringLiteral("normal"), QStringLiteral("large"),
                               QStringLiteral("fail/gnome-thumbnail-factory")};
    // The three places the lookup must report: two size folders and one program's fail folder.
    for (const QString &folder : expected)
        ASSERT_TRUE(write(cache + QLatin1Char('/') + folder + QLatin1Char('/') + thumb, "PNG of the photo"));
    // A thumbnail of a different file in the same folder must be left out.
    ASSERT_TRUE(write(cache + QStringLiteral("/normal/") + other, "PNG of another file"));
    // Not plainly the person's: root's own file, a second name, a link, a folder that is a link.
    ASSERT_TRUE(write(cache + QStringLiteral("/x-large/") + thumb, "root's", 0));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(write(elsewhere + QStringLiteral("/") + thumb, "someone's file"));
    ASSERT_TRUE(QDir().mkpath(cache + QStringLiteral("/fail/other-program")) &&
                QDir().mkpath(cache + QStringLiteral("/xx-large")));
    handOver(home);
    ASSERT_EQ(::chown(QFile::encodeName(cache + QStringLiteral("/x-large/") + thumb).constData(), 0, 0), 0);
    // A hard link in another fail folder shares its inode with a file outside the cache, so that
    // file has a second name.
    ASSERT_EQ(::link(QFile::encodeName(elsewhere + QLatin1Char('/') + thumb).constData(),
                     QFile::encodeName(cache + QStringLiteral("/fail/other-program/") + thumb).constData()),
              0);
    // A symbolic link in xx-large, and a fail folder that is itself a link to elsewhere, must both
    // be ignored.
    ASSERT_TRUE(
        QFile::link(elsewhere + QLatin1Char('/') + thumb, cache + QStringLiteral("/xx-large/") + thumb));
    ASSERT_TRUE(QFile::link(elsewhere, cache + QStringLiteral("/fail/linked")));

    // The person is given by user id, group id, a name and the fake home.
    const PersonalCopies copies(InvokingUser(kPerson, kPerson, "scratch", home));
    const std::vector<PersonalCopies::Copy> found = copies.thumbnailsOf(photo);
    QStringList paths;
    for (const PersonalCopies::Copy &copy : found) {
        paths << copy.path;
        struct stat info
        {
        };
        // Each reported copy carries the device and inode of the entry itself, as lstat sees it.
        ASSERT_EQ(::lstat(QFile::encodeName(copy.path).constData(), &info), 0) << copy.path.toStdString();
        EXPECT_EQ(copy.device, quint64(info.st_dev));
        EXPECT_EQ(copy.inode, quint64(info.st_ino));
    }
    paths.sort();
    QStringList wanted;
    for (const QString &folder : expected)
        wanted << QFileInfo(cache).canonicalFilePath() + QLatin1Char('/') + folder + QLatin1Char('/') + thumb;
    wanted.sort();
    EXPECT_EQ(paths, wanted);

    // Handed to the tool as the worker hands any file: path and identity.
    QProcess tool;
    // In batch mode the tool reads records from standard input: device, inode, a 1 and the path,
    // each record ended by a NUL.
    tool.start(QStringLiteral(NULLWELL_RESOURCES "/srm"),
               {QStringLiteral("-fsvrz"), QStringLiteral("--batch")});
    ASSERT_TRUE(tool.waitForStarted());
    for (const PersonalCopies::Copy &copy : found)
        tool.write(QByteArray::number(copy.device) + ' ' + QByteArray::number(copy.inode) + " 1 " +
                   QFile::encodeName(copy.path) + '\0');
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QByteArray answers = tool.readAllStandardOutput();
    // The tool must answer ok once for each copy handed to it.
    EXPECT_EQ(answers.count(" ok"), qsizetype(found.size()))
        << answers.constData() << tool.readAllStandardError().constData();
    for (const QString &path : wanted)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    // The second name outside the cache, the other file's thumbnail and root's copy all keep their
    // content.
    EXPECT_EQ(content(elsewhere + QLatin1Char('/') + thumb), QByteArray("someone's file"));
    EXPECT_EQ(content(cache + QStringLiteral("/normal/") + other), QByteArray("PNG of another file"));
    EXPECT_EQ(content(cache + QStringLiteral("/x-large/") + thumb), QByteArray("root's"));
}

TEST(PersonalCopies, TheRecentlyUsedListLosesTheErasedFilesEntriesAndNothingElse)
{
    // Starts at -1 so the checks show the function wrote the count.
    int removed = -1;
    const std::optional<QByteArray> kept = PersonalCopies::withoutEntries(
        kList,
        {QStringLiteral("/media/stick/photos/beach #1.jpg"), QStringLiteral("/media/stick/photos/café.png"),
         QStringLiteral("/home/p/never-listed")},
        &removed);
    ASSERT_TRUE(kept.has_value());
    // Two of the named paths are listed; the third is not in the list and counts for nothing.
    EXPECT_EQ(removed, 2);
    EXPECT_FALSE(kept->contains("beach")) << kept->constData();
    EXPECT_FALSE(kept->contains("caf")) << kept->constData();
    // The rest is kept as it stood, line for line.
    QByteArray expected(kList);
    // The expected text is the input with each removed bookmark cut from its leading indent up to
    // where the next element starts, so the rest stays byte for byte.
    expected.remove(expected.indexOf("  <bookmark href=\"file:///media/stick/photos/beach"),
                    expected.indexOf("  <bookmark href=\"file:///home/p/kept.txt") -
                        expected.indexOf("  <bookmark href=\"file:///media/stick/photos/beach"));
    // The second cut runs up to the closing xbel tag because this bookmark is the last one.
    expected.remove(expected.indexOf("  <bookmark href=\"file:///media/stick/photos/caf"),
                    expected.indexOf("</xbel>") -
                        expected.indexOf("  <bookmark href=\"file:///media/stick/photos/caf"));
    EXPECT_EQ(*kept, expected);

    // Nothing named: the list as it was; not a list at all: nothing.
    EXPECT_EQ(PersonalCopies::withoutEntries(kList, {QStringLiteral("/elsewhere")}, &removed),
              QByteArray(kList));
    EXPECT_EQ(removed, 0);
    // An unclosed document is refused as a whole, giving no value rather than a partial list.
    EXPECT_FALSE(
        PersonalCopies::withoutEntries("<xbel><bookmark href=\"file:///a\">", {QStringLiteral("/a")}));
    // A well-formed document whose root is not xbel also gives no value.
    EXPECT_FALSE(PersonalCopies::withoutEntries("<html/>", {QStringLiteral("/a")}));
}

TEST(PersonalCopies, TheRecentlyUsedListIsRewrittenAsThePersonNeverThroughALink)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root writes for someone else";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString list = home + QStringLiteral("/.local/share/recently-used.xbel");
    ASSERT_TRUE(write(list, kList));
    handOver(home);
    // A 0640 mode set after the handover must survive the rewrite.
    ASSERT_EQ(::chmod(QFile::encodeName(list).constData(), 0640), 0);
    const PersonalCopies copies(InvokingUser(kPerson, kPerson, "scratch", home));
    const QStringList erased{QStringLiteral("/media/stick/photos/beach #1.jpg")};

    ASSERT_TRUE(copies.forgetRecentlyUsed(erased));
    const QByteArray now = content(list);
    EXPECT_FALSE(now.contains("beach"));
    EXPECT_TRUE(now.contains("kept.txt"));
    struct stat info
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(list).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, kPerson);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_TRUE(QDir(QFileInfo(list).absolutePath()).entryList(QDir::Hidden | QDir::Files).size() == 1)
        << "no temporary file is left beside it";

    // A link in the list's place, or a list that is someone else's, is not rewritten.
    const QString victim = dir.filePath(QStringLiteral("victim.xbel"));
    // The victim belongs to root and lies outside the home; once a link to it takes the list's
    // place, writing through the link would change root's file.
    ASSERT_TRUE(write(victim, kList, 0));
    ASSERT_TRUE(QFile::remove(list));
    ASSERT_TRUE(QFile::link(victim, list));
    testsupport::LogCapture log;
    EXPECT_FALSE(copies.forgetRecentlyUsed(erased));
    EXPECT_EQ(content(victim), QByteArray(kList));
    ASSERT_TRUE(QFile::remove(list));
    // Next, a plain list owned by root in the list's place.
    ASSERT_TRUE(write(list, kList, 0));
    EXPECT_FALSE(copies.forgetRecentlyUsed(erased));
    EXPECT_EQ(content(list), QByteArray(kList));
    // No list at all: nothing to forget, and nothing made.
    ASSERT_TRUE(QFile::remove(list));
    // A missing list counts as success, and no list is created.
    EXPECT_TRUE(copies.forgetRecentlyUsed(erased));
    EXPECT_FALSE(QFileInfo::exists(list));
}

namespace {

// Counts calls to removeObjEnd so the test can wait for the run to end.
struct EndOfRun : RemoveFileAndFolderDelegate
{
    int ends = 0;
    void removeObjEnd(const FileObjList &) override { ++ends; }
};

// Builds a chosen record from a real path; a folder's size is recorded as 0 and a file's as its
// size on disk.
FileObjPtr listed(const QString &path, bool isDir = false)
{
    auto item = std::make_shared<FileObj>();
    item->setUrl(path);
    item->setName(QFileInfo(path).fileName());
    item->setSize(isDir ? 0 : QFileInfo(path).size());
    item->setIsDir(isDir);
    item->setIsSelect(true);
    return item;
}

// One self-closing bookmark line, with the URI spelled by fileUri.
QByteArray bookmark(const QString &path)
{
    return "  <bookmark href=\"" + PersonalCopies::fileUri(path) +
           "\" added=\"2026-01-01T10:00:00Z\" modified=\"2026-01-01T10:00:00Z\" "
           "visited=\"2026-01-01T10:00:00Z\"/>\n";
}

} // namespace

// Through the worker with the real tool: the thumbnails of each file the tool erased (a chosen
// folder's files included) are erased with it, and the run ends with the person's recently-used
// list without them; a file the tool left alone keeps its thumbnail and its entry, and so does one
// that was not chosen.
TEST(PersonalCopies, AWorkersRunTakesThePersonsThumbnailsAndRecentEntriesOfWhatItErased)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give files to a made-up person";
    testsupport::TempBundle bundle;
    QFile tool(QStringLiteral(NULLWELL_RESOURCES "/srm"));
    ASSERT_TRUE(tool.open(QIODevice::ReadOnly));
    // Puts a copy of the built tool among the temporary bundle's resources, executable by its
    // owner only.
    QFile::setPermissions(bundle.writeResource(QStringLiteral("srm"), tool.readAll()),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString cache = home + QStringLiteral("/.cache/thumbnails");
    const QString photos = dir.filePath(QStringLiteral("stick/photos"));
    const QString beach = photos + QStringLiteral("/beach #1.jpg");
    const QString sunset = photos + QStringLiteral("/sunset.jpg");
    const QString linked = photos + QStringLiteral("/linked.jpg");
    const QString kept = dir.filePath(QStringLiteral("stick/kept.jpg"));
    // The photos belong to root, so only their thumbnails and the list are the person's.
    for (const QString &photo : {beach, sunset, linked, kept})
        ASSERT_TRUE(write(photo, "JPEG of " + QFile::encodeName(photo), 0));
    // A second name the run does not choose: the tool leaves that file alone.
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(),
                     QFile::encodeName(dir.filePath(QStringLiteral("other-name.jpg"))).constData()),
              0);
    const auto thumbnail = [&](const QString &folder, const QString &photo) {
        return cache + QLatin1Char('/') + folder + QLatin1Char('/') +
               QString::fromLatin1(PersonalCopies::thumbnailNames(photo).first());
    };
    // beach has thumbnails in three places and sunset in one; linked.jpg and kept.jpg each have
    // one in normal, and those two must survive.
    const QStringList erasedThumbnails{thumbnail(QStringLiteral("normal"), beach),
                                       thumbnail(QStringLiteral("large"), beach),
                                       thumbnail(QStringLiteral("fail/gnome-thumbnail-factory"), beach),
                                       thumbnail(QStringLiteral("normal"), sunset)};
    const QStringList keptThumbnails{thumbnail(QStringLiteral("normal"), linked),
                                     thumbnail(QStringLiteral("normal"), kept)};
    for (const QString &path : erasedThumbnails + keptThumbnails)
        ASSERT_TRUE(write(path, "PNG"));
    const QString list = home + QStringLiteral("/.local/share/recently-used.xbel");
    ASSERT_TRUE(write(list, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\">\n" +
                                bookmark(beach) + bookmark(kept) + bookmark(sunset) + bookmark(linked) +
                                "</xbel>\n"));
    handOver(home);

    RemoveFileAndFolder worker;
    EndOfRun delegate;
    worker.setDelegate(&delegate);
    worker.setPerson(InvokingUser(kPerson, kPerson, "scratch", home));
    // The photos folder is chosen too, as a folder of size 0, beside three of its files listed on
    // their own; kept.jpg lies outside it and is not chosen.
    const FileObjList items{listed(beach), listed(sunset), listed(linked), listed(photos, true)};
    // The run finishes asynchronously, so the test waits up to a minute for removeObjEnd.
    worker.benginToTraskWithArr(items);
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.ends > 0; }, 60000));

    EXPECT_FALSE(QFileInfo::exists(beach));
    EXPECT_FALSE(QFileInfo::exists(sunset));
    EXPECT_EQ(items[2]->failStr(), QStringLiteral("Fail")) << "another name keeps it";
    for (const QString &path : erasedThumbnails)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString &path : keptThumbnails)
        EXPECT_EQ(content(path), QByteArray("PNG")) << path.toStdString();
    const QByteArray recent = content(list);
    EXPECT_FALSE(recent.contains("beach")) << recent.constData();
    EXPECT_FALSE(recent.contains("sunset")) << recent.constData();
    EXPECT_TRUE(recent.contains("kept.jpg") && recent.contains("linked.jpg")) << recent.constData();
    // An empty fail reason means the run as a whole did not fail, even though one item did.
    EXPECT_EQ(worker.runFailReason(), QString());
}
