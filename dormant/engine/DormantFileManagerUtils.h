#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The parts of NSFileManagerUtils that nothing in the program calls: logical sizes of files and
// folders, and a folder maker that creates missing parents.
class DormantFileManagerUtils
{
public:
    DormantFileManagerUtils() = delete;

    // Logical size in bytes: of a link itself, of a file, or of everything below a folder.
    static quint64 fileSize(const QString &path);
    // Here a path plays the part of a file-system reference; an empty result means no item.
    static std::optional<QString> convertStringToFSRef(const QString &path);
    static quint64 fastFolderSizeAtFSRef(const QString &ref);
    static bool isFileSymbolicLink(const QString &path);
    // Creates the folder and any missing parents; "NSFilePosixPermissions" in the attributes sets
    // the new folders' mode. Always answers true.
    static bool createDirectoryAtPathWithIntermediateDirectories(const QString &path,
                                                                 const QVariantMap &attributes);
};
