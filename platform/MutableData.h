#pragma once

#include <QString>

class Bundle;

// The files the program rewrites as it runs: the erasure history "DataBase.db" (SQLite keeps its
// journal beside it) and the settings list "StringMessage.plist".
//
// A bundle run from the build folder, or a test's, keeps them among its own resources, as it always
// has. An installed bundle belongs to the package manager and may lie on a read-only file system:
// its install names another folder in the resource "MutableDataFolder" (one absolute path), and
// there the live copies are made from the pristine ones the bundle ships, the first time one is
// asked for. That folder is root's alone (0700, files 0600): it holds the names of erased files. An
// account other than root (the launcher, run as the person) cannot enter it and reads the pristine
// copies, which hold all it reads.
//
// Runs that an earlier version recorded inside its installed bundle were set aside by the install as
// "DataBase.db.recorded"; they become the live history the first time it is made, so none is lost.
class MutableData
{
public:
    // Names of the resource that names the folder and of the history an earlier install set aside.
    static const QString kFolderResource;
    static const QString kRecordedHistory;

    // True for the resources above: "DataBase.db" and "StringMessage.plist".
    static bool isMutableResource(const QString &fileName);

    // The live copy of a mutable resource of the bundle, put in place first when it is not there
    // yet; an empty text when there is none (logged: the caller then fails as for a missing file).
    static QString pathFor(const Bundle &bundle, const QString &fileName);
};
