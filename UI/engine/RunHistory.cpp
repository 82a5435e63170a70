/*
 * Keeps many runs' records compactly: each row holds one int per column, either an index into
 * m_texts for columns whose texts repeat (each distinct text stored once, found through
 * m_textIndex) or a byte length for the other columns, whose bytes lie row after row in the flat
 * m_items buffer. Rows are added per run key through addRecord. finish must follow the adding: it
 * regroups a run's rows that arrived apart and sorts the keys, and readers such as value() take a
 * run's rows as one contiguous stretch from firstRow.
 */
#include "RunHistory.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

namespace {

// Filling a block of tens of megabytes a page of 4 KiB at a time costs a page fault each, and the
// faults, not the copying, are most of a large history's reading. Large pages where the system
// gives them on request: one fault per 2 MiB. Memory is still taken only as the block fills.
void adviseLargePages(void *start, qsizetype bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kLargePage = 2 * 1024 * 1024;
    // The start is rounded up and the end down to 2 MiB boundaries, so only whole aligned large
    // pages inside the block are advised: a block from 1 MiB to 6 MiB gives 2 MiB to 6 MiB, and a
    // block holding no whole aligned page gives nothing.
    const auto first = (reinterpret_cast<std::uintptr_t>(start) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + std::uintptr_t(bytes)) & ~(kLargePage - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(start);
    Q_UNUSED(bytes);
#endif
}

} // namespace

void RunHistory::reserveRuns(qsizetype runs)
{
    m_runs.reserve(runs);
    m_runList.reserve(runs);
    m_keys.reserve(runs);
}

void RunHistory::addRun(const QString &key)
{
    // A key already added keeps its first run index; a new key appended below may leave the key
    // list unsorted until finish.
    if (m_runs.contains(key))
        return;
    m_runs.insert(key, int(m_runList.size()));
    m_runList.append(Run{});
    m_keys.append(key);
    m_keysSorted = false;
}

int RunHistory::sharedText(const char *text, int length, LastText &last)
{
    // Rows mostly repeat the row before: that costs a comparison, not a look-up.
    if (last.index >= 0 && last.bytes == QByteArrayView(text, length))
        return last.index;
    // The look-up uses the borrowed bytes without copying; the key stored in the index and the
    // last-text cache are deep copies, since text is only lent for this call.
    const QByteArray bytes = QByteArray::fromRawData(text, length);
    const auto found = m_textIndex.constFind(bytes);
    int index = 0;
    if (found != m_textIndex.constEnd()) {
        index = *found;
    } else {
        index = int(m_texts.size());
        m_texts.append(QString::fromUtf8(text, length));
        m_textIndex.insert(QByteArray(text, length), index);
    }
    last.bytes = QByteArray(text, length);
    last.index = index;
    return index;
}

const QStringList &RunHistory::recordKeys()
{
    static const QStringList keys = [] {
        QStringList all;
        for (const HistoryColumns::Column &column : HistoryColumns::kColumns)
            all.append(QString::fromLatin1(column.recordKey));
        return all;
    }();
    return keys;
}

void RunHistory::addRecord(QByteArrayView key, const RawTexts &texts)
{
    // Consecutive rows of one key reuse the run found for the first of them; finish clears
    // m_adding, so the first row after it looks the run up again.
    if (!m_adding || m_addingKey != key) {
        m_adding = true;
        m_addingKey = key.toByteArray();
        m_addingRun = m_runs.value(QString::fromUtf8(key), -1);
    }
    // Rows of a key with no run are not shown.
    if (m_addingRun < 0)
        return;
    Run &run = m_runList[m_addingRun];
    // A run's rows are expected back to back; a row that does not follow the run's last one marks
    // the rows scattered, and firstRow stays wrong until finish regroups them.
    if (run.rows == 0)
        run.firstRow = m_rows.size();
    else if (run.firstRow + run.rows != m_rows.size())
        m_scattered = true;
    Row row;
    row.itemsOffset = m_items.size();
    for (std::size_t column = 0; column < texts.size(); ++column) {
        const QByteArrayView text = texts[column];
        if (HistoryColumns::kColumns[column].repeats) {
            row.cells[column] = sharedText(text.data(), int(text.size()), m_lastTexts[column]);
        } else {
            // For a column that does not repeat, the cell holds the byte length and the bytes
            // follow the previous column's in m_items; recordAt walks them back from itemsOffset
            // in the same column order.
            row.cells[column] = int(text.size());
            m_items.append(text.data(), text.size());
        }
    }
    row.run = m_addingRun;
    m_rows.append(row);
    ++run.rows;
}

void RunHistory::reserve(qsizetype records, qsizetype textBytes)
{
    m_rows.reserve(records);
    m_items.reserve(textBytes);
    // Advised after reserving, so the pointers are those of the blocks the rows will fill.
    adviseLargePages(m_rows.data(), m_rows.capacity() * qsizetype(sizeof(Row)));
    adviseLargePages(m_items.data(), m_items.capacity());
}

void RunHistory::finish()
{
    m_rows.squeeze();
    m_items.squeeze();
    if (!m_keysSorted) {
        // The store hands the keys in the order the runs were recorded, which is mostly their own
        // order already: checking costs less than sorting them again.
        if (std::is_sorted(m_keys.crbegin(), m_keys.crend()))
            std::reverse(m_keys.begin(), m_keys.end());
        else if (!std::is_sorted(m_keys.cbegin(), m_keys.cend()))
            std::sort(m_keys.begin(), m_keys.end());
        m_keysSorted = true;
    }
    if (m_scattered) {
        // Each run's records together, still in the order they were written.
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [](const Row &first, const Row &second) { return first.run < second.run; });
        for (Run &run : m_runList)
            run = Run{};
        // Counts are rebuilt from the sorted rows: the first row met of each run becomes its
        // firstRow.
        for (qsizetype index = 0; index < m_rows.size(); ++index) {
            Run &run = m_runList[m_rows.at(index).run];
            if (run.rows++ == 0)
                run.firstRow = index;
        }
        m_scattered = false;
    }
    m_adding = false;
}

const RunHistory::Run *RunHistory::findRun(const QString &key) const
{
    const auto found = m_runs.constFind(key);
    return found == m_runs.constEnd() ? nullptr : &m_runList.at(*found);
}

QStringList RunHistory::keys() const
{
    if (m_keysSorted)
        return m_keys;
    // Before finish has run, a sorted copy is returned and the stored order is left as it is.
    QStringList sorted = m_keys;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

RunHistory::Record RunHistory::recordAt(qsizetype index) const
{
    const Row &row = m_rows.at(index);
    const QStringList &keys = recordKeys();
    Record record;
    qsizetype offset = row.itemsOffset;
    for (std::size_t column = 0; column < row.cells.size(); ++column) {
        const int cell = row.cells[column];
        if (HistoryColumns::kColumns[column].repeats) {
            record.insert(keys.at(qsizetype(column)), m_texts.at(cell));
        } else {
            record.insert(keys.at(qsizetype(column)), QString::fromUtf8(m_items.constData() + offset, cell));
            offset += cell;
        }
    }
    return record;
}

RunHistory::RecordList RunHistory::value(const QString &key) const
{
    RecordList records;
    const Run *run = findRun(key);
    if (!run)
        return records;
    records.reserve(run->rows);
    for (int i = 0; i < run->rows; ++i)
        records.append(recordAt(run->firstRow + i));
    return records;
}

RunHistory::RecordList RunHistory::last() const
{
    const QStringList all = keys();
    // The run whose key sorts last, or an empty list when no run was added.
    return all.isEmpty() ? RecordList() : value(all.last());
}

int RunHistory::recordCount(const QString &key) const
{
    const Run *run = findRun(key);
    return run ? run->rows : 0;
}

RunHistory::Record RunHistory::record(const QString &key, int index) const
{
    const Run *run = findRun(key);
    // An unknown key or an index outside the run's rows gives an empty Record.
    if (!run || index < 0 || index >= run->rows)
        return Record();
    return recordAt(run->firstRow + index);
}
