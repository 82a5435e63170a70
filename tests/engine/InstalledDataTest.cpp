// An installed program records its runs and rewrites its settings outside its bundle, in the folder
// its install named; the bundle's pristine copies stay as shipped.
#include "DoDataBase.h"
#include "DormantPublicUtilities.h"

#include "common/TestSupport.h"
#include "platform/MutableData.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Returns the SHA-256 of the file's whole content, or an empty array when it cannot be opened, so
// two unreadable files hash alike.
QByteArray hashOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Opens the database read-only and joins every value of the Itmes column of BaseTable with commas;
// a failure to open, prepare or step yields an empty string.
QString itemsOf(const QString &database)
{
    sqlite3 *db = nullptr;
    QString items;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, "select group_concat(Itmes, ',') from BaseTable", -1, &statement, nullptr);
        if (statement && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            items = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    // sqlite3_close is called even when opening failed, releasing whatever handle sqlite3_open_v2
    // allocated.
    sqlite3_close(db);
    return items;
}

} // namespace

TEST(InstalledData, RunsAndSettingsGoToTheInstallsFolderAndTheBundleStaysPristine)
{
    testsupport::TempBundle bundle;
    // The data folder lies under the temporary bundle's root; only its parent is made here, so the
    // folder itself has to be created by the code under test.
    const QString folder = bundle.root() + QStringLiteral("/var/lib/ostrivan-nullwell");
    QDir().mkpath(bundle.root() + QStringLiteral("/var/lib"));
    const QString pristineHistory = bundle.copyBuiltResource(QStringLiteral("DataBase.db"));
    const QString pristineSettings = bundle.copyBuiltResource(QStringLiteral("StringMessage.plist"));
    // The folder resource holds the folder's encoded path followed by a newline.
    bundle.writeResource(MutableData::kFolderResource, QFile::encodeName(folder) + '\n');
    // The shipped copies are hashed before any write so that any later change to them is caught.
    const QByteArray historyAsShipped = hashOf(pristineHistory);
    const QByteArray settingsAsShipped = hashOf(pristineSettings);

    auto erased = std::make_shared<FileObj>();
    erased->setUrl(QStringLiteral("/home/person/secret.txt"));
    erased->setFailStr(QStringLiteral("Erased"));
    // One erased record goes to the history and an update time string to the settings; both must
    // land in the named folder, not the bundle.
    DoDataBase::returnDoDataBase()->writePlistForHistoryWithArr({erased});
    DormantPublicUtilities::writeUpDataTimeStr(QStringLiteral("today"));

    const QString live = folder + QStringLiteral("/DataBase.db");
    // The live history's Itmes values, joined, must be the Items entry followed by the erased
    // path.
    EXPECT_EQ(itemsOf(live), QStringLiteral("Items,/home/person/secret.txt"));
    const auto settings = PropertyList::readDictionary(folder + QStringLiteral("/StringMessage.plist"));
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->value(QStringLiteral("upDataTimeStr")).toString(), QStringLiteral("today"));
    EXPECT_EQ(DormantPublicUtilities::getUpDataTimeStr(), QStringLiteral("today"));

    EXPECT_EQ(hashOf(pristineHistory), historyAsShipped);
    EXPECT_EQ(hashOf(pristineSettings), settingsAsShipped);
    // The bundle's own history still holds no items, so nothing was written into it.
    EXPECT_TRUE(itemsOf(pristineHistory).isEmpty());
    // The history, its journal and the settings: root's alone, nothing else left there.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        EXPECT_TRUE(QStringList({QStringLiteral("DataBase.db"), QStringLiteral("DataBase.db-journal"),
                                 QStringLiteral("StringMessage.plist")})
                        .contains(entry))
            << entry.toStdString();
        struct stat status = {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder + QLatin1Char('/') + entry).constData(), &status), 0);
        // Every group and other permission bit must be clear on each entry left in the folder.
        EXPECT_EQ(status.st_mode & 077, 0u) << entry.toStdString();
    }
    // No journal or other side file of the database may appear among the bundle's resources.
    EXPECT_TRUE(QDir(bundle.resourcePath()).entryList({QStringLiteral("DataBase.db-*")}, QDir::Files).isEmpty());
}
