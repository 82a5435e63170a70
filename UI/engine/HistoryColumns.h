#pragma once

#include <array>
#include <string>

// The erasure history's record columns, the one place they are declared. The stored tables, the
// statements that write and read them, the records readers get, the outline's columns and the
// exported page are all made from this list, in its order; a column added here reaches each of
// them. Plain C++, so the tool that makes the empty database at build time reads it too.
//
// The stored format: "TimeBase" (Time) holds one row per run; "BaseTable" holds the columns below
// followed by Time, one row for the run's header and one per item. The first column's stored name
// is spelled "Itmes": that is what every existing history holds.
class HistoryColumns
{
public:
    // What an item's row holds in the column.
    enum class Source {
        Item,   // the item's path (or a wipe's description)
        Method, // the name of the run's erasure method
        Result, // the item's result text
    };

    struct Column
    {
        const char *stored;    // column of BaseTable
        const char *recordKey; // key of the record readers get
        const char *header;    // the run's header row, as stored and shown
        const char *outline;   // identifier of the history outline's column
        Source source;
        // Whether the same few texts come back row after row: the history keeps each once.
        bool repeats;
    };

    static constexpr std::array<Column, 3> kColumns{{
        {"Itmes", "Items", "Items", "Name", Source::Item, false},
        {"ErasureAlgorithm", "Erasure algorithm", "Erasure Algorithm", "Type", Source::Method, true},
        {"Result", "Result", "Result", "State", Source::Result, true},
    }};
    static constexpr int kCount = int(kColumns.size());

    static constexpr const char *kRunTable = "TimeBase";
    static constexpr const char *kRecordTable = "BaseTable";
    // The run key's column, in both tables.
    static constexpr const char *kKey = "Time";

    // The place of the column an item's row fills from the source; -1 when none does.
    static constexpr int indexOf(Source source)
    {
        for (int i = 0; i < kCount; ++i) {
            if (kColumns[std::size_t(i)].source == source)
                return i;
        }
        return -1;
    }

    // Creates both tables (all columns text) and the index on the record table's run key.
    static std::string schema()
    {
        return std::string("CREATE TABLE ") + kRunTable + " (" + kKey + " TEXT);\nCREATE TABLE " +
               kRecordTable + " (" + joined(" TEXT, ") + " TEXT, " + kKey + " TEXT);\nCREATE INDEX " +
               kRecordTable + kKey + " ON " + kRecordTable + " (" + kKey + ");\n";
    }

    static std::string insertRun() { return std::string("INSERT INTO ") + kRunTable + " (" + kKey + ") VALUES (?);"; }

    // Parameters: the columns in order, then the run key.
    static std::string insertRecord()
    {
        std::string marks;
        for (int i = 0; i <= kCount; ++i)
            marks += i == 0 ? "?" : ",?";
        return std::string("INSERT INTO ") + kRecordTable + " (" + joined(", ") + ", " + kKey + ") VALUES (" +
               marks + ");";
    }

    // Rewrites one record of a run. Parameters: the columns in order, the row's id, the run key.
    static std::string updateRecord()
    {
        std::string sets;
        for (int i = 0; i < kCount; ++i)
            sets += std::string(i == 0 ? "" : ", ") + kColumns[std::size_t(i)].stored + "=?";
        return std::string("UPDATE ") + kRecordTable + " SET " + sets + " WHERE rowid=? AND " + kKey + "=?;";
    }

    // Every record in the order it was written: the run key, then the columns in order.
    static std::string selectAllRecords()
    {
        return std::string("select ") + kKey + ", " + joined(", ") + " from " + kRecordTable + " order by rowid";
    }

    // The records of one run (parameter: its key): the columns in order.
    static std::string selectRunRecords()
    {
        return std::string("select ") + joined(", ") + " from " + kRecordTable + " where " + kKey + "=?";
    }

private:
    static std::string joined(const char *separator)
    {
        std::string names;
        for (int i = 0; i < kCount; ++i)
            names += std::string(i == 0 ? "" : separator) + kColumns[std::size_t(i)].stored;
        return names;
    }
};
