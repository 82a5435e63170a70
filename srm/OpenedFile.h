#pragma once

#include "ClearedMarks.h"
#include "FileIdentity.h"
#include "base/Descriptor.h"

#include <memory>
#include <string>

namespace srm {

// A regular file opened for its erase once every check of its opening has passed: its passes go
// through file, and the entry removed afterwards must still be this very file in that folder.
struct OpenedFile
{
    int folderFd = -1;                   // the folder that holds the entry
    base::Descriptor ownFolder;          // folderFd, when the file waits in a batch beyond its caller's turn
    FileIdentity container;              // that folder, as examined
    std::string name;                    // the entry in it
    std::string display;                 // the path as the failure lines name it
    base::Descriptor reader;             // open for reading: kept while its marks are off
    std::unique_ptr<ClearedMarks> marks; // goes before reader, which it needs to put them back
    base::Descriptor file;               // open for writing
    FileIdentity identity;               // of file

    // The descriptors it holds.
    int descriptors() const { return int(ownFolder.valid()) + int(reader.valid()) + int(file.valid()); }
    // Lets go of everything, the marks first (put back unless the file went).
    void close()
    {
        marks.reset();
        file.reset();
        reader.reset();
        ownFolder.reset();
    }
};

} // namespace srm
