// Makes the empty history database that ships among the resources: the tables the history's
// column declaration describes, nothing in them.
//
//   make_history_database <file>      (the file exists, empty, with the rights it is to keep)

#include "HistoryColumns.h"

#include <sqlite3.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_history_database <file>\n");
        return 2;
    }
    sqlite3 *db = nullptr;
    // Never made here: the build makes the file first, private from the start.
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the history database: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    char *error = nullptr;
    const int rc = sqlite3_exec(db, HistoryColumns::schema().c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "cannot make the history's tables: %s\n", error ? error : "unknown error");
    sqlite3_free(error);
    return sqlite3_close(db) == SQLITE_OK && rc == SQLITE_OK ? 0 : 1;
}
