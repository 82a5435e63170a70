// Checks the tree the build lays out: both programs do path arithmetic on it.
#include "platform/Bundle.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <sqlite3.h>
#include <sys/stat.h>

#include <optional>

namespace {

// The outer bundle's path is fixed when the build configures the tests; every other path here is
// derived from it.
QString outer()
{
    return QStringLiteral(NULLWELL_OUTER_BUNDLE);
}

QString inner()
{
    // The main program's bundle is nested in the outer bundle's Contents/MacOS folder, beside the
    // launcher.
    return outer() + QStringLiteral("/Contents/MacOS/" NULLWELL_PRODUCT ".app");
}

// The functions and data a binary or library defines itself, demangled; weak definitions (inline
// functions, templates) are left out, as every user of a header defines them. Nothing when nm
// cannot be run.
std::optional<QSet<QString>> ownDefinitions(const QString &path)
{
    QProcess nm;
    // -C demangles the names and --defined-only drops symbols that are only referenced; the wait
    // is capped at a minute, and a timeout, crash or non-zero exit all give nullopt.
    nm.start(QStringLiteral("nm"), {QStringLiteral("-C"), QStringLiteral("--defined-only"), path});
    if (!nm.waitForFinished(60000) || nm.exitStatus() != QProcess::NormalExit || nm.exitCode() != 0)
        return std::nullopt;
    QSet<QString> names;
    for (const QByteArray &line : nm.readAllStandardOutput().split('\n')) {
        // "0000000000001234 T Class::method()"
        const QList<QByteArray> fields = line.split(' ');
        // Uppercase T, D, B and R mark global code, initialised, zeroed and read-only data; weak
        // (W, V) and lowercase local symbols fail this test. The name starts after the address, a
        // space, the letter and a space, so mid keeps a demangled name such as "Class::method(int,
        // char)" whole despite its spaces.
        if (fields.size() >= 3 && fields[1].size() == 1 && QByteArray("TDBR").contains(fields[1]))
            names.insert(QString::fromUtf8(line.mid(fields[0].size() + 3)));
    }
    return names;
}

} // namespace

TEST(BuiltBundle, HasTheNestedLayout)
{
    const QString launcher = outer() + QStringLiteral("/Contents/MacOS/" NULLWELL_LAUNCHER_NAME);
    const QString mainProgram = inner() + QStringLiteral("/Contents/MacOS/" NULLWELL_PRODUCT);
    EXPECT_TRUE(QFileInfo(launcher).isExecutable()) << launcher.toStdString();
    if (NULLWELL_HAVE_MAIN_PROGRAM) {
        EXPECT_TRUE(QFileInfo(mainProgram).isExecutable()) << mainProgram.toStdString();
    }
    // Each executable must map back to its own bundle: the nested program to the inner .app, not
    // the outer one that also contains it.
    EXPECT_EQ(Bundle::bundlePathForExecutable(mainProgram), inner());
    EXPECT_EQ(Bundle::bundlePathForExecutable(launcher), outer());

    const Bundle bundle(inner());
    // The eraser, the history database and the strings list must be found among the inner bundle's
    // resources; the list must carry a product name, a version-check entry and an English
    // dictionary.
    EXPECT_TRUE(QFileInfo(bundle.pathForResource(QStringLiteral("srm"), QString())).isExecutable());
    EXPECT_FALSE(bundle.pathForResource(QStringLiteral("DataBase.db")).isEmpty());
    const auto settings =
        PropertyList::readDictionary(bundle.pathForResource(QStringLiteral("StringMessage"), QStringLiteral("plist")));
    ASSERT_TRUE(settings.has_value());
    EXPECT_FALSE(settings->value(QStringLiteral("PRODUCTNAME")).toString().isEmpty());
    EXPECT_TRUE(settings->value(QStringLiteral("VersionCheck")).isValid());
    EXPECT_EQ(settings->value(QStringLiteral("en")).typeId(), QMetaType::QVariantMap);
}

TEST(BuiltBundle, DatabaseShipsPrivateWithBothTablesAndNoRows)
{
    // The bundle's copy may already hold runs of the program tried from the build folder; the
    // pristine one is what installs ship.
    const QString path = QStringLiteral(NULLWELL_PRISTINE_DATABASE);
    // Both copies must be the owner's alone; lstat reports the entry itself, and 07777 strips only
    // the file-type bits, so setuid, setgid or sticky bits would also fail.
    for (const QString &database : {Bundle(inner()).pathForResource(QStringLiteral("DataBase.db")), path}) {
        struct stat status = {};
        ASSERT_EQ(::lstat(database.toLocal8Bit().constData(), &status), 0) << database.toStdString();
        EXPECT_EQ(status.st_mode & 07777, 0600u) << "the history is its owner's alone";
    }
    sqlite3 *db = nullptr;
    // Opened read-only so the checks cannot alter what installs ship.
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Returns the first column of the first row as text, or empty when no row comes back; finalize
    // also accepts the null left by a failed prepare.
    auto scalar = [db](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sql;
        QString value;
        if (statement && sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    };
    // Names are sorted before joining, so exactly these two tables give "BaseTable,TimeBase";
    // columns come back in declaration order.
    EXPECT_EQ(scalar("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type='table' "
                     "ORDER BY name)"),
              QStringLiteral("BaseTable,TimeBase"));
    EXPECT_EQ(scalar("SELECT group_concat(name) FROM pragma_table_info('BaseTable')"),
              QStringLiteral("Itmes,ErasureAlgorithm,Result,Time"));
    EXPECT_EQ(scalar("SELECT group_concat(name) FROM pragma_table_info('TimeBase')"), QStringLiteral("Time"));
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE type='index' AND tbl_name='BaseTable'"),
              QStringLiteral("1"));
    EXPECT_EQ(scalar("SELECT (SELECT count(*) FROM TimeBase) + (SELECT count(*) FROM BaseTable)"),
              QStringLiteral("0"));
    sqlite3_close(db);
}

TEST(BuiltBundle, NeitherProgramCarriesTheDormantCode)
{
    QSet<QString> dormant;
    // The dormant libraries come as one '|'-separated list; every symbol any of them defines
    // counts as dormant.
    for (const QString &library : QStringLiteral(NULLWELL_DORMANT_LIBRARIES).split(QLatin1Char('|'))) {
        const std::optional<QSet<QString>> defined = ownDefinitions(library);
        if (!defined)
            GTEST_SKIP() << "nm cannot read " << library.toStdString();
        dormant.unite(*defined);
    }
    // Over a hundred names shows the libraries really were read, so an empty intersection below
    // means something.
    ASSERT_GT(dormant.size(), 100) << "the dormant libraries define their code";

    QStringList programs{outer() + QStringLiteral("/Contents/MacOS/" NULLWELL_LAUNCHER_NAME)};
    if (NULLWELL_HAVE_MAIN_PROGRAM)
        programs << inner() + QStringLiteral("/Contents/MacOS/" NULLWELL_PRODUCT);
    for (const QString &program : programs) {
        std::optional<QSet<QString>> defined = ownDefinitions(program);
        ASSERT_TRUE(defined) << program.toStdString();
        ASSERT_FALSE(defined->isEmpty()) << program.toStdString();
        // A name a program defines that a dormant library also defines means that code was linked
        // in; sorting keeps the first twenty shown stable between runs.
        QStringList carried = defined->intersect(dormant).values();
        carried.sort();
        EXPECT_TRUE(carried.isEmpty()) << program.toStdString() << " carries: "
                                       << carried.mid(0, 20).join(QStringLiteral(", ")).toStdString();
    }
}
