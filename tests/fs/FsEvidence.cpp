/*
 * Runs one file system through a shell scene twice, once with the erasure tool and once with a
 * plain rm, each on its own zeroed image, then reads the scene's record and searches each raw
 * image for the planted tokens. `unavailableReason` is meant to be checked first; `run` fills both
 * outcomes through `collect`, and `expectErasedOrRefused` judges them. The content, name, value
 * and control tokens are drawn at construction, so both scenes of one object plant the same ones.
 * Scenes run either on the host in a private mount namespace or, as one script, inside the
 * user-mode kernel.
 */
#include "FsEvidence.h"

#include "common/LoopImage.h"
#include "common/UmlMachine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

using testsupport::ImageSearch;
using testsupport::LoopImage;
using testsupport::UmlMachine;

namespace {

// Shell scene run once per eraser; it takes everything it needs from the NW_* variables built by
// `environment`.
const char kScene[] = NULLWELL_SOURCE_DIR "/tests/fs/scene.sh";

// Each character is drawn uniformly from `alphabet`, so the alphabet must be non-empty.
QByteArray randomLetters(int count, const char *alphabet)
{
    const int size = int(std::strlen(alphabet));
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += alphabet[QRandomGenerator::global()->bounded(size)];
    return text;
}

// Five characters: FAT keeps the first five of a long name together (as UTF-16), the rest apart.
QByteArray nameToken()
{
    // One capital followed by four small letters; the token is redrawn on every call.
    return randomLetters(1, "ABCDEFGHJKLMNPQRSTUVWXYZ") + randomLetters(4, "abcdefghijkmnpqrstuvwxyz");
}

// An unreadable file reads as empty, which `collect` then treats as a garbled record rather than
// as an empty result.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// Opening write-only truncates any earlier image, and `resize` extends it with zeros, so each run
// starts from a blank device: 64 MiB gives 67,108,864 bytes.
bool makeImage(const QString &path, qint64 mebibytes)
{
    QFile image(path);
    return image.open(QIODevice::WriteOnly) && image.resize(mebibytes << 20);
}

// What each type needs of the host besides the kernel's support.
QString missingTool(const QString &type)
{
    // `findExecutable` searches PATH first; these folders are tried as well because the mkfs tools
    // often live in sbin folders that a test's PATH may lack.
    const QStringList sbin{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")};
    QString tool = QStringLiteral("mkfs.") + type;
    // Overlay and bindfs scenes sit on an ext4 image, so it is ext4's mkfs that must exist.
    if (type == QStringLiteral("overlay") || type == QStringLiteral("bindfs"))
        tool = QStringLiteral("mkfs.ext4");
    if (type == QStringLiteral("ntfs-3g") || type == QStringLiteral("ntfs3"))
        tool = QStringLiteral("mkntfs");
    QStringList needed{tool, QStringLiteral("setfattr")};
    if (type == QStringLiteral("exfat"))
        needed << QStringLiteral("mount.exfat-fuse");
    if (type == QStringLiteral("ntfs-3g"))
        needed << QStringLiteral("ntfs-3g");
    if (type == QStringLiteral("bindfs"))
        needed << QStringLiteral("bindfs");
    // Only the first missing program is named; for "xfs" the list is mkfs.xfs, then setfattr.
    for (const QString &program : needed)
        if (QStandardPaths::findExecutable(program).isEmpty() &&
            QStandardPaths::findExecutable(program, sbin).isEmpty())
            return program + QStringLiteral(" is not installed");
    return {};
}

} // namespace

// Counts the files that are still there with the same checksum, that is, the ones the eraser did
// not touch at all.
int FsEvidence::Outcome::untouched() const
{
    int same = 0;
    for (const QString &line : left)
        same += line.startsWith(QStringLiteral("same ")) ? 1 : 0;
    return same;
}

std::string FsEvidence::Outcome::describe() const
{
    // Gives a total with its journal share, for example "5 (2 in the log)"; the bracket is left
    // out when the log held none.
    const auto both = [](const ImageSearch::Copies &copies) {
        return std::to_string(copies.total()) +
               (copies.inLog > 0 ? " (" + std::to_string(copies.inLog) + " in the log)" : std::string());
    };
    return "exit " + std::to_string(status) + ", " + std::to_string(left.size()) + "/" +
           std::to_string(chosen) + " left (" + std::to_string(untouched()) + " untouched); content " +
           both(content) + ", names " + both(names) + ", values " + both(values) + ", control " +
           both(control);
}

FsEvidence::FsEvidence(Setup setup)
    : m_setup(std::move(setup)), m_content("NWC" + randomLetters(16, "abcdefghijklmnopqrstuvwxyz0123456789")),
      m_name(nameToken()), m_value("NWV" + randomLetters(16, "abcdefghijklmnopqrstuvwxyz0123456789")),
      m_control(nameToken())
{
    // The control file stays on the device and is expected to be found, so it must not share a
    // token with the erased name; otherwise the name count would also pick up the kept file.
    while (m_control == m_name)
        m_control = nameToken();
}

QString FsEvidence::unavailableReason() const
{
    // The checks run from the broadest to the narrowest, and the first failure becomes the skip
    // reason.
    if (::geteuid() != 0)
        return QStringLiteral("needs root to make and mount file systems");
    if (const QString tool = missingTool(m_setup.type); !tool.isEmpty())
        return tool;
    // The user-mode kernel brings its own drivers and block devices, so the host's loop and kernel
    // checks do not apply to it.
    if (m_setup.inUserModeKernel)
        return UmlMachine::unavailableReason();
    if (!QFile::exists(QStringLiteral("/dev/loop-control")))
        return QStringLiteral("no loop devices here");
    QFile known(QStringLiteral("/proc/filesystems"));
    // exFAT, ntfs-3g and bindfs are mounted through FUSE, so it is the fuse entry the host kernel
    // must list.
    const QByteArray kernelType = m_setup.type == QStringLiteral("exfat") ||
                                          m_setup.type == QStringLiteral("ntfs-3g") ||
                                          m_setup.type == QStringLiteral("bindfs")
                                      ? QByteArray("fuse")
                                      : m_setup.type.toLatin1();
    // A line of /proc/filesystems reads "nodev\tfuse" or "\text4", so a match on a tab before the
    // name and a newline after it matches whole names only. If the file cannot be opened, this
    // check is passed.
    if (known.open(QIODevice::ReadOnly) && !known.readAll().contains('\t' + kernelType + '\n'))
        return QStringLiteral("the kernel has no ") + QString::fromLatin1(kernelType);
    return {};
}

QStringList FsEvidence::environment(const QString &device, const QString &mount, const QString &out,
                                    const QString &eraser) const
{
    // The rm run always gets "-rf", whatever flags the setup gives the tool.
    const bool tool = eraser != QStringLiteral("rm");
    QStringList values{QStringLiteral("NW_TYPE=") + m_setup.type,
                       QStringLiteral("NW_DEVICE=") + device,
                       QStringLiteral("NW_MNT=") + mount,
                       QStringLiteral("NW_OUT=") + out,
                       QStringLiteral("NW_ERASER=") + eraser,
                       QStringLiteral("NW_FLAGS=") + (tool ? m_setup.flags : QStringLiteral("-rf")),
                       QStringLiteral("NW_CONTENT=") + QString::fromLatin1(m_content),
                       QStringLiteral("NW_NAME=") + QString::fromLatin1(m_name),
                       QStringLiteral("NW_VALUE=") + QString::fromLatin1(m_value),
                       QStringLiteral("NW_CONTROL=") + QString::fromLatin1(m_control),
                       QStringLiteral("NW_FILES=%1").arg(m_setup.files),
                       QStringLiteral("NW_MKFS_OPTIONS=") + m_setup.mkfsOptions,
                       QStringLiteral("NW_MOUNT_OPTIONS=") + m_setup.mountOptions,
                       QStringLiteral("NW_NOCOW=") +
                           (m_setup.noCopyOnWrite ? QStringLiteral("1") : QStringLiteral("0"))};
    // Each entry is "KEY=value"; the host splits at the first '=', while inside the user-mode
    // kernel each entry is quoted whole for env.
    return values;
}

bool FsEvidence::run()
{
    // The scratch folder and both images are deleted when this method returns, so `collect` must
    // read the images before that.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        m_error = QStringLiteral("no scratch folder");
        return false;
    }
    for (const char *image : {"/tool.img", "/remove.img"}) {
        if (!makeImage(scratch.path() + QLatin1String(image), m_setup.imageMiB)) {
            m_error = QStringLiteral("cannot make the images");
            return false;
        }
    }
    // `runInside` makes the images again on each attempt; the ones made here only prove that the
    // space can be had.
    return m_setup.inUserModeKernel ? runInside(scratch.path()) : runOnHost(scratch.path());
}

bool FsEvidence::runOnHost(const QString &scratch)
{
    const QString tool = QStringLiteral(NULLWELL_RESOURCES "/srm");
    // The tool runs first, then rm, each against its own image and mount point.
    for (const auto &[name, eraser] : {std::pair{QStringLiteral("tool"), tool},
                                       std::pair{QStringLiteral("remove"), QStringLiteral("rm")}}) {
        const QString out = scratch + QLatin1Char('/') + name;
        QProcess scene;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &value :
             this->environment(scratch + QLatin1Char('/') + name + QStringLiteral(".img"),
                               scratch + QStringLiteral("/mnt-") + name, out, eraser))
            environment.insert(value.section(QLatin1Char('='), 0, 0), value.section(QLatin1Char('='), 1));
        scene.setProcessEnvironment(environment);
        scene.setProcessChannelMode(QProcess::MergedChannels);
        // Mounts of its own, seen by nothing else and gone with it should it stop half-way.
        scene.start(QStringLiteral("unshare"),
                    {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                     QStringLiteral("sh"), QString::fromLatin1(kScene)});
        // Five minutes per scene; a timeout or a non-zero exit stops both runs, and the merged
        // output becomes the error.
        if (!scene.waitForFinished(300000) || scene.exitCode() != 0) {
            m_error = name + QStringLiteral(": ") + QString::fromLocal8Bit(scene.readAll()).trimmed();
            scene.kill();
            return false;
        }
        // The tool's record goes into `m_tool` and the rm record into `m_remove`; a garbled record
        // or a failed search stops before rm is run.
        if (!collect(out, scratch + QLatin1Char('/') + name + QStringLiteral(".img"),
                     name == QStringLiteral("tool") ? m_tool : m_remove))
            return false;
    }
    return true;
}

bool FsEvidence::runInside(const QString &scratch)
{
    QString script = QStringLiteral("set -e\n");
    const QString tool = QStringLiteral(NULLWELL_RESOURCES "/srm");
    // The tool's image becomes /dev/ubdb and the rm image /dev/ubdc, in the order the images are
    // handed to `UmlMachine::run`.
    int disk = 0;
    for (const auto &[name, eraser] : {std::pair{QStringLiteral("tool"), tool},
                                       std::pair{QStringLiteral("remove"), QStringLiteral("rm")}}) {
        const QString device = QStringLiteral("/dev/ubd") + QLatin1Char(char('b' + disk++));
        // `set -e` makes a failing tool scene stop the script before the rm scene runs; a single
        // quote inside a value would break this quoting.
        script += QStringLiteral("env");
        for (const QString &value : environment(device, QStringLiteral("/run/mnt-") + name,
                                                scratch + QLatin1Char('/') + name, eraser))
            script += QStringLiteral(" '") + value + QLatin1Char('\'');
        script += QStringLiteral(" sh ") + QString::fromLatin1(kScene) + QLatin1Char('\n');
    }
    // The user-mode kernel's processes may lose their vector registers on this host (see
    // launch.c): a run whose record came out garbled is made again from the start.
    for (int attempt = 0; attempt < 3; ++attempt) {
        for (const char *image : {"/tool.img", "/remove.img"})
            makeImage(scratch + QLatin1String(image), m_setup.imageMiB);
        const UmlMachine::Result result =
            UmlMachine::run(scratch, script,
                            {scratch + QStringLiteral("/tool.img"), scratch + QStringLiteral("/remove.img")});
        if (!result.ran) {
            m_error =
                QStringLiteral("the user-mode kernel did not run the script: ") + result.console.right(2000);
            // A kernel that never ran is reported as unavailable, so the test skips instead of
            // failing.
            m_unavailable = true;
            return false;
        }
        if (result.status == 0 &&
            collect(scratch + QStringLiteral("/tool"), scratch + QStringLiteral("/tool.img"), m_tool) &&
            collect(scratch + QStringLiteral("/remove"), scratch + QStringLiteral("/remove.img"), m_remove)) {
            // An earlier garbled attempt may have left an error behind, and a run that ends clean
            // must report none.
            m_error.clear();
            return true;
        }
        // When the scene exited 0 but its record was garbled, the error comes from `collect`
        // instead.
        if (result.status != 0)
            m_error =
                QStringLiteral("the scene failed inside the user-mode kernel: ") + result.output.right(2000);
        std::printf("%s; again\n", m_error.toLocal8Bit().constData());
    }
    return false;
}

bool FsEvidence::collect(const QString &out, const QString &image, Outcome &outcome)
{
    // "<md5>  <path>" a line, as md5sum writes them.
    const auto sums = [](const QString &text, QMap<QString, QString> &byPath) {
        // md5sum writes two spaces between the checksum and the path; only absolute paths are
        // accepted.
        static const QRegularExpression line(QStringLiteral("^([0-9a-f]{32})  (/.+)$"));
        for (const QString &entry : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch match = line.match(entry);
            // Any non-empty line that is not a checksum line makes the whole record count as
            // garbled.
            if (!match.hasMatch())
                return false;
            byPath.insert(match.captured(2), match.captured(1));
        }
        return true;
    };
    QMap<QString, QString> before;
    QMap<QString, QString> after;
    bool isNumber = false;
    // A missing or non-numeric status file leaves `isNumber` false.
    outcome.status = readText(out + QStringLiteral("/status")).trimmed().toInt(&isNumber);
    outcome.errors = readText(out + QStringLiteral("/errors")).trimmed();
    if (!isNumber || !sums(readText(out + QStringLiteral("/chosen")), before) ||
        !sums(readText(out + QStringLiteral("/after")), after) || before.size() != m_setup.files + 1) {
        m_error = QStringLiteral("the record of the erase is garbled");
        return false;
    }
    // Every file md5sum missed must be one that was chosen: a name it garbled is no proof of erasure.
    for (const QString &line :
         readText(out + QStringLiteral("/gone")).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The path lies between the first and the last ": ", so a name that itself holds ": "
        // stays whole: "md5sum: /mnt/a: b: No such file or directory" gives "/mnt/a: b".
        QString path = line.section(QStringLiteral(": "), 1, -2);
        // md5sum quotes a name with a character the shell would take apart ('*' of a glob that
        // matched nothing).
        if (path.size() > 1 && path.startsWith(QLatin1Char('\'')) && path.endsWith(QLatin1Char('\'')))
            path = path.mid(1, path.size() - 2);
        if (!line.startsWith(QStringLiteral("md5sum: ")) ||
            (!before.contains(path) && !path.endsWith(QStringLiteral("/*")))) {
            m_error = QStringLiteral("the record of the erase is garbled");
            return false;
        }
    }
    outcome.chosen = int(before.size());
    outcome.left.clear();
    // Paths that are only in the after list are ignored; each chosen path still present is marked
    // "same" or "changed" by comparing checksums.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.contains(it.key()))
            outcome.left << (before.value(it.key()) == it.value() ? QStringLiteral("same ")
                                                                  : QStringLiteral("changed ")) +
                                it.key();
    // The journal (ext3, ext4) or log (XFS), told apart where the type has one.
    QString logType = m_setup.type;
    if (logType == QStringLiteral("overlay") || logType == QStringLiteral("bindfs"))
        logType = QStringLiteral("ext4");
    // Overlay and bindfs scenes lie on ext4 images, so the extents of ext4's journal are looked up
    // for them.
    const ImageSearch::Extents log = LoopImage::journalExtentsOf(image, logType);
    // The searches run in order and stop at the first one that fails, leaving the later counts as
    // they were.
    const bool searched = ImageSearch::count(image, {m_content}, outcome.content, log) &&
                          ImageSearch::count(image, ImageSearch::nameForms(m_name), outcome.names, log) &&
                          ImageSearch::count(image, {m_value}, outcome.values, log) &&
                          ImageSearch::count(image, ImageSearch::nameForms(m_control), outcome.control, log);
    if (!searched)
        m_error = QStringLiteral("cannot search ") + image;
    return searched;
}

std::string FsEvidence::summary() const
{
    // Builds a label such as "ext4 (-o data=journal) | tool: … | rm: …" and prints it with every
    // check.
    std::string label = m_setup.type.toStdString();
    if (!m_setup.mkfsOptions.isEmpty())
        label += " (" + m_setup.mkfsOptions.toStdString() + ")";
    if (!m_setup.mountOptions.isEmpty())
        label += " (-o " + m_setup.mountOptions.toStdString() + ")";
    if (m_setup.noCopyOnWrite)
        label += " (no copy-on-write)";
    return label + " | tool: " + m_tool.describe() + " | rm: " + m_remove.describe();
}

void FsEvidence::expectErasedOrRefused(const QString &survives) const
{
    const std::string line = summary();
    std::printf("%s\n", line.c_str());
    if (!m_tool.errors.isEmpty())
        std::printf("  the tool said: %s\n", m_tool.errors.left(600).toLocal8Bit().constData());
    // These three checks hold whichever way the run went: without them, a zero count after the
    // tool could come from a search that finds nothing at all.
    EXPECT_GT(m_remove.content.total(), 0)
        << line << " (rm must leave content behind, or the search proves nothing)";
    EXPECT_GT(m_tool.control.total(), 0) << line << " (the file that stays must be found)";
    EXPECT_GT(m_tool.chosen, 1) << line;
    // No chosen file remains, so the run counts as an erase: it must exit 0 and leave none of the
    // three tokens anywhere on the image, journal included.
    if (m_tool.left.isEmpty()) {
        EXPECT_EQ(m_tool.status, 0) << line << ": " << m_tool.errors.toStdString();
        EXPECT_EQ(m_tool.content.total(), 0) << line;
        EXPECT_EQ(m_tool.names.total(), 0) << line;
        EXPECT_EQ(m_tool.values.total(), 0) << line;
        return;
    }
    // Refused: each file as it was, and the reason given by the tool itself (exit status 1).
    EXPECT_EQ(m_tool.status, 1) << line;
    EXPECT_TRUE(m_tool.errors.startsWith(QStringLiteral("srm: "))) << line;
    // A refusal must leave every chosen file as it was; a partly erased set fails here, and the
    // left list is printed.
    EXPECT_EQ(m_tool.untouched(), m_tool.chosen)
        << line << ": " << m_tool.left.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(m_tool.errors.isEmpty()) << line;
    // The reason must contain the text the test names, such as "names" for f2fs.
    EXPECT_TRUE(m_tool.errors.contains(survives))
        << line << ": the reason must name what would survive (" << survives.toStdString() << ")";
}
