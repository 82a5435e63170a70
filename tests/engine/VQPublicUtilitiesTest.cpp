/*
 * Tests the program's utility functions: size texts written and read back, the erase-method name
 * kept in user defaults, file-system names, locale dates, the system version from an os-release
 * file, keys of the settings list, and the network probe. Tests that touch files work inside a
 * temporary bundle: writeSettings puts the list in its resource folder, and OsReleaseFile points
 * the version reader at its own file for as long as it lives. The network tests run
 * LoopbackServer, a one-connection server on its own thread, or use closedPort for a port that
 * refuses. Each network test writes the settings before it probes.
 */
#include "VQPublicUtilities.h"

#include "DormantPublicUtilities.h"

#include "NetworkModule.h"
#include "base/EraseMethods.h"

#include "common/TestSupport.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// Binds the socket to a free loopback port and answers the port.
int bindLoopback(int fd)
{
    // Value-initialised, so sin_port is 0 and the kernel picks a free port at bind.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    // getsockname reads back the port the kernel chose, which the zeroed address could not tell.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    // The port is stored in network byte order, so ntohs turns it into a plain number for building
    // URLs.
    return ntohs(address.sin_port);
}

// A one-connection web server on loopback that records the request it got.
class LoopbackServer
{
public:
    // Answer sends a fixed 200 reply with a five-byte body; Silent keeps the connection open
    // without replying until the server is destroyed.
    enum class Mode { Answer, Silent };

    explicit LoopbackServer(Mode mode) : m_mode(mode)
    {
        // The socket is bound and listening before the thread starts, so port() is usable at once
        // and a client that connects early waits in the backlog of 4.
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        m_port = bindLoopback(m_listener);
        ::listen(m_listener, 4);
        // The thread captures this, so the server object must outlive it; the destructor joins
        // before any member goes away.
        m_thread = std::thread([this] { serve(); });
    }

    // m_stop is set first so a Silent serve leaves its wait loop; shutting down and closing the
    // listener makes an accept still waiting for a client return negative, so join cannot hang
    // when no client ever came.
    ~LoopbackServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }

    int port() const { return m_port; }
    std::string request() const { return m_request; }

private:
    void serve()
    {
        // Only one connection is accepted; a second client is never served.
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        char buffer[4096];
        // Reads until the blank line that ends the headers, or until end of stream or an error; no
        // body is read.
        while (m_request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::read(client, buffer, sizeof buffer);
            if (got <= 0)
                break;
            m_request.append(buffer, size_t(got));
        }
        if (m_mode == Mode::Answer) {
            // Content-Length 5 matches "hello"; the write below uses sizeof reply - 1 so the
            // array's closing NUL is not sent.
            const char reply[] = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
            (void)!::write(client, reply, sizeof reply - 1);
        } else {
            // Polls every 20 ms, so the destructor waits at most about that long for this loop to
            // see m_stop.
            while (!m_stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(client);
    }

    Mode m_mode;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    // Atomic because the test thread writes it in the destructor while the server thread reads it.
    std::atomic<bool> m_stop{false};
    std::string m_request;
};

// A loopback port that nobody listens on.
int closedPort()
{
    // The port is bound to learn a free number and then closed, so a connection to it is refused
    // instead of accepted.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int port = bindLoopback(fd);
    ::close(fd);
    return port;
}

void writeSettings(const testsupport::TempBundle &bundle, const QVariantMap &settings)
{
    // ASSERT_TRUE here ends only this helper on failure; the calling test goes on.
    ASSERT_TRUE(PropertyList::write(bundle.resourcePath() + QStringLiteral("/StringMessage.plist"), settings));
}

QVariantMap settingsWithIniUrl(const QString &url)
{
    // The IniURL is nested under the "en" key of the list.
    return {{QStringLiteral("en"), QVariantMap{{QStringLiteral("IniURL"), url}}}};
}

// Points the version reader at a file in its own temporary folder for as long as it lives.
class OsReleaseFile
{
public:
    explicit OsReleaseFile(const QByteArray &content)
    {
        const QString path = m_dir.filePath(QStringLiteral("os-release"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        // Set after the file is written, so the reader never sees a path whose content is not
        // there yet.
        DormantPublicUtilities::setOsReleasePathOverride(path);
    }
    // A path that does not exist.
    OsReleaseFile() { DormantPublicUtilities::setOsReleasePathOverride(m_dir.filePath(QStringLiteral("none"))); }
    // The override is cleared with a null string before the member folder is deleted, so the path
    // is never left pointing at a removed file.
    ~OsReleaseFile() { DormantPublicUtilities::setOsReleasePathOverride(QString()); }

private:
    QTemporaryDir m_dir;
};

} // namespace

// Units step by 1000: 999 stays in bytes, 1000 becomes 1.00 KB; convertVolSpace stops at GB, so
// 2e12 prints as 2000.00 GB.
TEST(VQPublicUtilitiesSizeText, BoundariesOfEveryUnit)
{
    EXPECT_EQ(DormantPublicUtilities::convertVolSpace(0), QStringLiteral("0 byte"));
    EXPECT_EQ(DormantPublicUtilities::convertVolSpace(999), QStringLiteral("999 byte"));
    EXPECT_EQ(DormantPublicUtilities::convertVolSpace(1000), QStringLiteral("1.00 KB"));
    // Rounded to single precision, 999.999 KB prints as a thousand.
    EXPECT_EQ(DormantPublicUtilities::convertVolSpace(999999), QStringLiteral("1000.00 KB"));
    EXPECT_EQ(DormantPublicUtilities::convertVolSpace(1000000), QStringLiteral("1.00 MB"));
    EXPECT_EQ(DormantPublicUtilities::convertVolSpace(1500000), QStringLiteral("1.50 MB"));
    EXPECT_EQ(DormantPublicUtilities::convertVolSpace(1000000000), QStringLiteral("1.00 GB"));
    EXPECT_EQ(DormantPublicUtilities::convertVolSpace(1000000000000ULL), QStringLiteral("1000.00 GB"));
    EXPECT_EQ(DormantPublicUtilities::convertVolSpace(2000000000000ULL), QStringLiteral("2000.00 GB"));

    // longlongDiskSize goes on to TB at 1e12; one byte less, 999999999999, still prints 1000.00 GB
    // after rounding.
    EXPECT_EQ(VQPublicUtilities::longlongDiskSize(999), QStringLiteral("999 byte"));
    EXPECT_EQ(VQPublicUtilities::longlongDiskSize(999999999999LL), QStringLiteral("1000.00 GB"));
    EXPECT_EQ(VQPublicUtilities::longlongDiskSize(1000000000000LL), QStringLiteral("1.00 TB"));
    EXPECT_EQ(VQPublicUtilities::longlongDiskSize(2000000000000LL), QStringLiteral("2.00 TB"));
    // Negative sizes stay in bytes with their sign.
    EXPECT_EQ(VQPublicUtilities::longlongDiskSize(-1), QStringLiteral("-1 byte"));
    EXPECT_EQ(VQPublicUtilities::longlongDiskSize(-5000000), QStringLiteral("-5000000 byte"));
    EXPECT_EQ(DormantPublicUtilities::longlongConvertVolSpace(1234567), VQPublicUtilities::longlongDiskSize(1234567));
}

TEST(VQPublicUtilitiesSizeText, ReadsSizeTextsBack)
{
    // Each unit is worth a power of 1000: "1.50 MB" is 1.5 × 1000000 = 1500000.
    EXPECT_EQ(DormantPublicUtilities::volSpaceFromString(QStringLiteral("1.50 MB")), 1500000u);
    EXPECT_EQ(DormantPublicUtilities::volSpaceFromString(QStringLiteral("2.00 KB")), 2000u);
    EXPECT_EQ(DormantPublicUtilities::volSpaceFromString(QStringLiteral("3.00 GB")), 3000000000u);
    // Multiplied in single precision, where a terabyte is 999,999,995,904 bytes.
    EXPECT_EQ(DormantPublicUtilities::volSpaceFromString(QStringLiteral("2.00 TB")), 1999999991808u);
    EXPECT_EQ(DormantPublicUtilities::volSpaceFromString(QString()), 0u);
    EXPECT_EQ(DormantPublicUtilities::volSpaceFromString(QStringLiteral("")), 0u);
    // Byte texts and unknown units read as nothing; units are case-sensitive.
    EXPECT_EQ(DormantPublicUtilities::volSpaceFromString(QStringLiteral("3 byte")), 0u);
    EXPECT_EQ(DormantPublicUtilities::volSpaceFromString(QStringLiteral("3 kb")), 0u);
    EXPECT_EQ(DormantPublicUtilities::volSpaceFromString(QStringLiteral("abc MB")), 0u);
    // Texts shorter than a unit, and values no count can hold.
    EXPECT_EQ(DormantPublicUtilities::volSpaceFromString(QStringLiteral("B")), 0u);
    // A negative value reads as 0, and 1e30 TB, beyond any 64-bit count, comes back as the largest
    // quint64.
    EXPECT_EQ(DormantPublicUtilities::volSpaceFromString(QStringLiteral("-1.5 MB")), 0u);
    EXPECT_EQ(DormantPublicUtilities::volSpaceFromString(QStringLiteral("1e30 TB")), std::numeric_limits<quint64>::max());
}

TEST(VQPublicUtilitiesSizeText, MoreThan2GBComparesWith200Units)
{
    // The boundary lies between 200999999, which gives 0, and 201000000, which gives 1; a negative
    // size gives 0.
    EXPECT_EQ(DormantPublicUtilities::isMoreThan2GB(999999), 0);
    EXPECT_EQ(DormantPublicUtilities::isMoreThan2GB(200999999), 0);
    EXPECT_EQ(DormantPublicUtilities::isMoreThan2GB(201000000), 1);
    EXPECT_EQ(DormantPublicUtilities::isMoreThan2GB(-300000000), 0);
}

TEST(VQPublicUtilitiesNames, EraserTimesForEveryStoredValue)
{
    // The shared standard defaults are used, so the key is removed before and after to keep other
    // tests from seeing a stored value.
    UserDefaults &defaults = UserDefaults::standard();
    const QString key = QStringLiteral("EraserTimes");
    ASSERT_EQ(QLatin1String(base::kEraseMethodKey), key) << "the key already kept in people's settings";
    defaults.removeObjectForKey(key);
    // With no stored value the name matches the one for 0, 1, 2, 36 and -3.
    EXPECT_EQ(VQPublicUtilities::getEraserTimes(), QStringLiteral("HMG Infosec Standard 5"));
    const std::pair<qint64, const char *> cases[] = {
        {0, "HMG Infosec Standard 5"},   {1, "HMG Infosec Standard 5"},   {2, "HMG Infosec Standard 5"},
        {36, "HMG Infosec Standard 5"},  {-3, "HMG Infosec Standard 5"},  {3, "U.S. Army AR380-19"},
        {7, "DoD 5220.22-M ECE"},        {35, "Peter Gutmann's algorithm"},
        // Read as 32 bits: the high word is dropped.
        {(qint64(1) << 32) + 7, "DoD 5220.22-M ECE"},
    };
    for (const auto &[count, name] : cases) {
        defaults.setInteger(count, key);
        EXPECT_EQ(VQPublicUtilities::getEraserTimes(), QString::fromUtf8(name)) << count;
    }
    // Every method of the table, stored as the settings window stores it, is named by its own row
    // and by no other: two rows with one count would show one name for both.
    QStringList names;
    // Stores each row's passCount as an integer, the way the settings window keeps it.
    for (const base::EraseMethod &row : base::kEraseMethods) {
        defaults.setInteger(row.passCount, key);
        EXPECT_EQ(VQPublicUtilities::getEraserTimes(), QString::fromLatin1(row.name)) << row.passCount;
        names << VQPublicUtilities::getEraserTimes();
    }
    // If two rows shared a name the list would shrink below the table count here.
    names.removeDuplicates();
    EXPECT_EQ(std::size_t(names.size()), base::kEraseMethodCount);
    defaults.removeObjectForKey(key);
}

TEST(VQPublicUtilitiesNames, FileSystemTypes)
{
    // A nonzero second argument gives "Disk Image" whatever the first is; out-of-range types such
    // as 10 and -1 give "Disk", and 9 gives "Unknown".
    EXPECT_EQ(DormantPublicUtilities::fileSystemTypeForInt(0, 0), QStringLiteral("FAT12"));
    EXPECT_EQ(DormantPublicUtilities::fileSystemTypeForInt(3, 0), QStringLiteral("NTFS"));
    EXPECT_EQ(DormantPublicUtilities::fileSystemTypeForInt(8, 0), QStringLiteral("HFS+"));
    EXPECT_EQ(DormantPublicUtilities::fileSystemTypeForInt(9, 0), QStringLiteral("Unknown"));
    EXPECT_EQ(DormantPublicUtilities::fileSystemTypeForInt(10, 0), QStringLiteral("Disk"));
    EXPECT_EQ(DormantPublicUtilities::fileSystemTypeForInt(-1, 0), QStringLiteral("Disk"));
    EXPECT_EQ(DormantPublicUtilities::fileSystemTypeForInt(3, 1), QStringLiteral("Disk Image"));
    EXPECT_EQ(DormantPublicUtilities::fileSystemTypeForInt(-1, -1), QStringLiteral("Disk Image"));
}

TEST(VQPublicUtilitiesDates, ParsesTheLocaleLongDateWithShortTime)
{
    // The text is built from the default locale as long date, a space and short time, the form
    // convertDateFromString parses back to the same QDateTime.
    const QLocale locale;
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7));
    const QString text = locale.toString(when.date(), QLocale::LongFormat) + QLatin1Char(' ')
        + locale.toString(when.time(), QLocale::ShortFormat);
    EXPECT_EQ(DormantPublicUtilities::convertDateFromString(text), when);
    EXPECT_FALSE(DormantPublicUtilities::convertDateFromString(QStringLiteral("not a date")).isValid());
    EXPECT_FALSE(DormantPublicUtilities::convertDateFromString(QString()).isValid());
}

TEST(VQPublicUtilitiesSystemVersion, ReadsTheReleaseNumber)
{
    // combined is major × 100 + minor: "22.04" gives 22 × 100 + 4 = 2204, and the bug-fix part of
    // "3.18.4" is left out, giving 318.
    struct Case
    {
        const char *content;
        quint32 major, minor, bugFix;
        int combined;
    };
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", 12, 0, 0, 1200},
        {"VERSION_ID=22.04\n", 22, 4, 0, 2204},
        {"ID=alpine\nVERSION_ID='3.18.4'\n", 3, 18, 4, 318},
        {"VERSION_ID=\"10.9.5\"\n", 10, 9, 5, 1009},
        {"VERSION_ID=10.10\n", 10, 10, 0, 1010},
    };
    for (const Case &c : cases) {
        // A new file per case; its destructor clears the override at the end of each iteration.
        OsReleaseFile file(c.content);
        quint32 major = 0, minor = 0, bugFix = 0;
        DormantPublicUtilities::getSystemVersionMajor(&major, &minor, &bugFix);
        EXPECT_EQ(major, c.major) << c.content;
        EXPECT_EQ(minor, c.minor) << c.content;
        EXPECT_EQ(bugFix, c.bugFix) << c.content;
        EXPECT_EQ(DormantPublicUtilities::getSystemVersion(), c.combined) << c.content;
        // Null pointers are skipped.
        DormantPublicUtilities::getSystemVersionMajor(nullptr, &minor, nullptr);
        EXPECT_EQ(minor, c.minor);
    }
}

TEST(VQPublicUtilitiesSystemVersion, FallsBackAndLogsWhenUnknown)
{
    // A file with no VERSION_ID, one that is not a number, and an empty file all fall back to
    // 10.0.0; minor and bug-fix start at 7 to show they are overwritten with 0.
    for (const char *content : {"NAME=Arch\n", "VERSION_ID=rolling\n", ""}) {
        OsReleaseFile file(content);
        testsupport::LogCapture log;
        quint32 major = 0, minor = 7, bugFix = 7;
        DormantPublicUtilities::getSystemVersionMajor(&major, &minor, &bugFix);
        EXPECT_EQ(major, 10u);
        EXPECT_EQ(minor, 0u);
        EXPECT_EQ(bugFix, 0u);
        EXPECT_TRUE(log.contains(QStringLiteral("Unable to obtain system version: "))) << content;
    }
    // A missing file gives the same fallback: 10 × 100 + 0 = 1000, with the same log line.
    OsReleaseFile missing;
    testsupport::LogCapture log;
    EXPECT_EQ(DormantPublicUtilities::getSystemVersion(), 1000);
    EXPECT_TRUE(log.contains(QStringLiteral("Unable to obtain system version: ")));
}

TEST(VQPublicUtilitiesSettings, ReadsAndWritesKeysOfTheList)
{
    testsupport::TempBundle bundle;
    // INSTALL_VERSION and VersionCheck are stored as numbers, the others as text.
    writeSettings(bundle, {{QStringLiteral("PRODUCTNAME"), QStringLiteral("Nullwell Test")},
                           {QStringLiteral("INSTALL_VERSION"), 42},
                           {QStringLiteral("ISFrist"), QStringLiteral("YES")},
                           {QStringLiteral("VersionCheck"), 100}});
    EXPECT_EQ(VQPublicUtilities::getProductName(), QStringLiteral("Nullwell Test"));
    EXPECT_EQ(DormantPublicUtilities::getInstallVersion().toInt(), 42);
    // 0 here while the list has no Zelto key; after a list holding Zelto = false it is 1.
    EXPECT_EQ(DormantPublicUtilities::isZeltoVer(), 0);
    EXPECT_EQ(DormantPublicUtilities::getIsFristLoad(), QStringLiteral("YES"));

    // setIsFristLoad turns "YES" into "NO"; writeUpDataTimeStr stores the date text as written.
    DormantPublicUtilities::setIsFristLoad();
    DormantPublicUtilities::writeUpDataTimeStr(QStringLiteral("2024-01-02"));
    EXPECT_EQ(DormantPublicUtilities::getIsFristLoad(), QStringLiteral("NO"));
    EXPECT_EQ(DormantPublicUtilities::getUpDataTimeStr(), QStringLiteral("2024-01-02"));
    // The write keeps every other key.
    const auto reread = PropertyList::readDictionary(VQPublicUtilities::stringMessagePath());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->value(QStringLiteral("VersionCheck")).toInt(), 100);
    EXPECT_EQ(reread->value(QStringLiteral("PRODUCTNAME")).toString(), QStringLiteral("Nullwell Test"));

    // writeSettings replaces the whole list, so only the Zelto key is left after this.
    writeSettings(bundle, {{QStringLiteral("Zelto"), false}});
    EXPECT_EQ(DormantPublicUtilities::isZeltoVer(), 1);
}

TEST(VQPublicUtilitiesSettings, MissingOrBrokenListReadsAsNothingAndIsNotReplaced)
{
    testsupport::TempBundle bundle;
    // With no list, the write neither creates a file nor makes a value readable.
    DormantPublicUtilities::setIsFristLoad();
    EXPECT_TRUE(VQPublicUtilities::getProductName().isNull());
    EXPECT_FALSE(QFile::exists(bundle.resourcePath() + QStringLiteral("/StringMessage.plist")));

    // A list cut off mid-entry cannot be parsed, so reads give null or invalid values and writes
    // leave the bytes as they were.
    const QByteArray broken("<plist><dict><key>PRODUCTNAME</key>");
    const QString path = bundle.writeResource(QStringLiteral("StringMessage.plist"), broken);
    DormantPublicUtilities::writeUpDataTimeStr(QStringLiteral("now"));
    EXPECT_TRUE(DormantPublicUtilities::getUpDataTimeStr().isNull());
    EXPECT_EQ(DormantPublicUtilities::isZeltoVer(), 0);
    EXPECT_FALSE(DormantPublicUtilities::getInstallVersion().isValid());
    // Compares byte for byte to show the broken file was not rewritten.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), broken);
}

TEST(VQPublicUtilitiesNetwork, HomePageOfTheLinkHost)
{
    // The scheme becomes http, path and query are dropped, user and password are dropped, and an
    // explicit port is kept.
    EXPECT_EQ(VQPublicUtilities::homePageForUrl(QUrl(QStringLiteral("https://example.org/update/v.plist?x=1"))),
              QUrl(QStringLiteral("http://example.org/")));
    EXPECT_EQ(VQPublicUtilities::homePageForUrl(QUrl(QStringLiteral("http://user:pw@127.0.0.1:8080/a"))),
              QUrl(QStringLiteral("http://127.0.0.1:8080/")));
    // Text that is not an address, and an empty URL, both give an empty result.
    EXPECT_TRUE(VQPublicUtilities::homePageForUrl(QUrl(QStringLiteral("not an address"))).isEmpty());
    EXPECT_TRUE(VQPublicUtilities::homePageForUrl(QUrl()).isEmpty());
}

TEST(VQPublicUtilitiesNetwork, ProbesTheHomePageOfTheIniUrlHost)
{
    testsupport::TempBundle bundle;
    LoopbackServer server(LoopbackServer::Mode::Answer);
    writeSettings(bundle, settingsWithIniUrl(
                              QStringLiteral("http://127.0.0.1:%1/update/version.plist").arg(server.port())));
    EXPECT_EQ(VQPublicUtilities::isCanBeUseNetWork(), 1);
    const std::string request = server.request();
    // rfind with start 0 checks for a prefix: the probe asks for "/" even though the IniURL names
    // /update/version.plist.
    EXPECT_EQ(request.rfind("GET / HTTP/1.1\r\n", 0), 0u) << request;
}

TEST(VQPublicUtilitiesNetwork, WorksOffTheMainThread)
{
    testsupport::TempBundle bundle;
    LoopbackServer server(LoopbackServer::Mode::Answer);
    writeSettings(bundle, settingsWithIniUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.port())));
    int result = -1;
    // Called on a plain std::thread, which has no Qt event loop of its own.
    std::thread worker([&result] { result = VQPublicUtilities::isCanBeUseNetWork(); });
    worker.join();
    EXPECT_EQ(result, 1);
}

TEST(VQPublicUtilitiesNetwork, NoAnswerGivesZero)
{
    testsupport::TempBundle bundle;
    // No address at all: nothing is contacted.
    EXPECT_EQ(VQPublicUtilities::isCanBeUseNetWork(), 0);
    writeSettings(bundle, settingsWithIniUrl(QString()));
    EXPECT_EQ(VQPublicUtilities::isCanBeUseNetWork(), 0);

    // A refused connection has to come back well under the 6-second bound.
    writeSettings(bundle, settingsWithIniUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort())));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(VQPublicUtilities::isCanBeUseNetWork(), 0);
    EXPECT_LT(timer.elapsed(), 6000);

    // A server that takes the request and never answers is given up after the time limit.
    LoopbackServer silent(LoopbackServer::Mode::Silent);
    timer.restart();
    // probeHomePage takes a 300 ms limit here, so a server that reads the request but never
    // replies must give 0 in under 3 seconds.
    EXPECT_EQ(VQPublicUtilities::probeHomePage(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.port())), 300),
              0);
    EXPECT_LT(timer.elapsed(), 3000);
}

TEST(VQPublicUtilitiesNetwork, TheProgramLoadsItsNetworkModuleFromItsOwnBundleAndCopesWithoutIt)
{
    // Both paths come from build-defined macros; the module sits in PlugIns beside the MacOS
    // folder of the program.
    const QString program = QStringLiteral(NULLWELL_INNER_BUNDLE "/Contents/MacOS/" NULLWELL_PRODUCT);
    const QString beside = QStringLiteral(NULLWELL_INNER_BUNDLE "/Contents/PlugIns/libnullwell_network.so");
    EXPECT_EQ(NetworkModule::pathForExecutable(program), beside);
    EXPECT_TRUE(QFile::exists(beside)) << "the build lays the module out in the bundle";

    testsupport::TempBundle bundle;
    LoopbackServer server(LoopbackServer::Mode::Answer);
    writeSettings(bundle, settingsWithIniUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.port())));
    const QString missing = bundle.root() + QStringLiteral("/missing.so");
    const QString broken = bundle.writeResource(QStringLiteral("broken.so"), "not a library");
    // A path with no file and a file that is not a library both give a null module, a probe result
    // of 0 and a log line naming the path.
    for (const QString &module : {missing, broken}) {
        testsupport::LogCapture log;
        NetworkModule::setPathOverride(module);
        EXPECT_EQ(NetworkModule::get(), nullptr);
        EXPECT_EQ(VQPublicUtilities::isCanBeUseNetWork(), 0) << "no module is no network, not a crash";
        EXPECT_TRUE(log.contains(module)) << log.lines().join(u'\n').toStdString();
    }
    // The module the build lays out loads and answers.
    NetworkModule::setPathOverride(beside);
    EXPECT_NE(NetworkModule::get(), nullptr);
    EXPECT_EQ(VQPublicUtilities::isCanBeUseNetWork(), 1);
    // Resets the override to the build's own module path so tests after this one load it.
    NetworkModule::setPathOverride(QStringLiteral(NULLWELL_NETWORK_MODULE));
}
