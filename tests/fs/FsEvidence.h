#pragma once

#include "common/ImageSearch.h"

#include <QString>
#include <QStringList>

#include <string>

// What an erase leaves on one type of file system: the scene script (scene.sh) makes the file
// system on an image, fills it with marked files, writes them home and erases what a person would
// choose, once with the built tool and once with a plain rm beside it; then both raw images are
// searched for every content marker, name and attribute value. Types the host's kernel lacks run
// inside the user-mode kernel, both erases in one boot.
class FsEvidence
{
public:
    struct Setup
    {
        QString type; // as scene.sh takes it
        qint64 imageMiB = 64;
        bool inUserModeKernel = false;
        QString mkfsOptions;
        QString mountOptions;
        bool noCopyOnWrite = false;
        int files = 12;
        QString flags = QStringLiteral("-fsvrz");
    };

    struct Outcome
    {
        int status = -1;  // the eraser's exit status
        QString errors;   // what it wrote to standard error
        int chosen = 0;   // files chosen, the folder's included
        QStringList left; // "same <path>" or "changed <path>"
        testsupport::ImageSearch::Copies content, names, values, control;
        int untouched() const;
        std::string describe() const;
    };

    explicit FsEvidence(Setup setup);

    // Why it cannot run here (to skip with), or empty.
    QString unavailableReason() const;
    // Runs both erases; false with error() set when the scene could not be made.
    bool run();
    QString error() const { return m_error; }
    // Whether the failure was the user-mode kernel's not starting (to skip with) rather than the
    // scene's.
    bool unavailable() const { return m_unavailable; }
    const Outcome &tool() const { return m_tool; }
    const Outcome &plainRemove() const { return m_remove; }

    // One line of the table: the type, and what each erase left.
    std::string summary() const;
    // The outcome required of the tool: every chosen file gone and nothing of it found on the device
    // (content, names, attribute values, inside the journal or log and out), or every one of them
    // left as it was with a reason that names what would have survived (survives). The plain
    // remove must leave content behind, or the search proves nothing; the file that stays must be
    // found after both.
    void expectErasedOrRefused(const QString &survives = {}) const;

private:
    bool runOnHost(const QString &scratch);
    bool runInside(const QString &scratch);
    bool collect(const QString &out, const QString &image, Outcome &outcome);
    QStringList environment(const QString &device, const QString &mount, const QString &out,
                            const QString &eraser) const;

    Setup m_setup;
    QByteArray m_content;
    QByteArray m_name;
    QByteArray m_value;
    QByteArray m_control;
    Outcome m_tool;
    Outcome m_remove;
    QString m_error;
    bool m_unavailable = false;
};
