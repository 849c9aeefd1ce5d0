/*
 * Implements matrices whose columns are the blocks of a t_blocklist, and the measured-value matrix
 * built on them. Resizing and assignment first build every new block in a local vector, then move
 * or swap them into the list, with onChange_ set aside meanwhile and called once at the end. The
 * matrix deletes its list only while it owns it; AdoptList can install one it does not own.
 * t_messwertmatrix keeps the list's elements per block equal to its rows and moves data between
 * series arrays and columns, directly or transposed.
 */
#include "values/matrix.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <new>

namespace {

// Copies min(source, target) bytes of one block into another as one block move.
void copyBlock(const t_block& source, t_block& target) {
    // Copying a 90-byte column into a 45-byte block moves only the first 45 bytes (five 9-byte
    // cells); an empty side copies nothing.
    const size_t n = std::min(source.size(), target.size());
    if (n > 0) std::memmove(target.data(), source.data(), n);
}

} // namespace

// elementSize_ is declared before list_, so the clamped size (below 1 becomes 1) is already set
// when the list is created.
t_matrix::t_matrix(int columns, int elementSize, int rows)
    : elementSize_(elementSize < 1 ? 1 : elementSize), list_(new t_blocklist(elementSize_, 0)) {
    SetSize(columns, rows, true);
}

// Clearing the list and zeroing its elements per block makes Columns() 0, so SetSize starts from
// an empty matrix.
t_matrix::t_matrix(std::unique_ptr<t_blocklist> list, int columns, int rows)
    : elementSize_(list->ElementSize()), list_(list.release()) {
    list_->Clear();
    list_->SetElementsPerBlock(0);
    SetSize(columns, rows, true);
}

t_matrix::~t_matrix() {
    ReleaseList();
}

// Nulling the pointer lets TakeElementSize and AdoptList install a replacement; a list not owned
// is left alone.
void t_matrix::ReleaseList() {
    if (!listNotOwned_) delete list_;
    list_ = nullptr;
}

std::unique_ptr<t_matrix> t_matrix::Clone() const {
    auto copy = std::make_unique<t_matrix>(0, elementSize_, 0);
    copy->Assign(*this);
    return copy;
}

// status_ starts at -1 so every refusal leaves it there. 7280 rows of 9-byte elements give 65520
// bytes and pass; 7281 give 65529 and are refused.
bool t_matrix::SetSize(int columns, int rows, bool clear) {
    status_ = -1;
    const int oldColumns = Columns();
    if (columns < 0) columns = oldColumns;
    if (rows < 0) rows = rows_;
    if (columns == 0 || rows == 0) columns = rows = 0;
    const long long bytes = static_cast<long long>(rows) * elementSize_;
    if (bytes > kMaxBlockBytes) return false;
    const int newBytes = static_cast<int>(bytes);
    status_ = 0;
    if (columns == oldColumns && rows == rows_ && newBytes == columnBytes_) return true;

    // Every allocation happens before anything changes, so a failure leaves the matrix as it
    // was (never half-resized).
    const int kept = std::min(oldColumns, columns);
    std::vector<t_block> fresh;
    try {
        fresh.resize(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            // Kept columns whose byte size stays the same are not rebuilt, so they keep their
            // contents even when clear is set; their fresh entry stays empty.
            if (i < kept && newBytes == columnBytes_) continue; // stays as it is
            t_block& b = fresh[static_cast<size_t>(i)];
            b.resize(static_cast<size_t>(newBytes));
            // Without clear, a kept column's old bytes are copied into its new block, up to the
            // smaller size.
            if (i < kept && !clear) copyBlock(list_->blocks_[static_cast<size_t>(i)], b);
        }
        // With this capacity the push_back calls below do not reallocate the list.
        if (columns > oldColumns) list_->blocks_.reserve(static_cast<size_t>(columns));
    } catch (const std::exception&) {
        status_ = -1;
        return false;
    }

    // The handler is set aside so it cannot run while the list is half rebuilt; it is called once
    // after rows and column bytes are updated.
    ChangeEvent suspended = std::move(onChange_);
    onChange_ = nullptr;
    std::vector<t_block>& blocks = list_->blocks_;
    // Only a size change swaps kept columns with their rebuilt blocks; the old blocks land in
    // fresh and are freed on return.
    if (newBytes != columnBytes_)
        for (int i = 0; i < kept; ++i)
            blocks[static_cast<size_t>(i)].swap(fresh[static_cast<size_t>(i)]);
    while (static_cast<int>(blocks.size()) > columns)
        blocks.pop_back(); // surplus, last first
    for (int i = kept; i < columns; ++i)
        blocks.push_back(std::move(fresh[static_cast<size_t>(i)]));
    rows_ = rows;
    columnBytes_ = newBytes;
    list_->SetElementsPerBlock(rows);
    onChange_ = std::move(suspended);
    NotifyChange();
    return true;
}

// Replaces the list by a new empty owned one, releasing the old list and its columns and dropping
// rows and column bytes to 0, so callers empty the matrix first as Assign does. The nothrow
// allocation fails before anything changes; an equal size keeps the current list.
bool t_matrix::TakeElementSize(int elementSize) {
    if (elementSize == elementSize_) return true;
    if (elementSize < 1) return false;
    t_blocklist* own = new (std::nothrow) t_blocklist(elementSize, 0);
    if (!own) return false;
    ReleaseList();
    list_ = own;
    listNotOwned_ = false;
    elementSize_ = elementSize;
    rows_ = columnBytes_ = 0;
    return true;
}

bool t_matrix::Assign(const t_matrix& other) {
    if (&other == this) return true;
    if (other.elementSize_ < 1) return false;
    // The copy is made first: running out of memory changes nothing.
    std::vector<t_block> copy;
    try {
        copy.reserve(static_cast<size_t>(other.Columns()));
        for (int i = 0; i < other.Columns(); ++i) {
            copy.emplace_back(static_cast<size_t>(other.columnBytes_));
            copyBlock(other.list_->blocks_[static_cast<size_t>(i)], copy.back());
        }
    } catch (const std::exception&) {
        return false;
    }
    // This goes through the virtual SetSize, so a derived SetSize runs and the handler may be
    // called here.
    SetSize(0, 0, true);
    if (!TakeElementSize(other.elementSize_)) return false;
    ChangeEvent suspended = std::move(onChange_);
    onChange_ = nullptr;
    // The copies replace the list's contents with the source's rows as elements per block.
    list_->ReplaceAll(std::move(copy), other.rows_);
    rows_ = other.rows_;
    columnBytes_ = other.columnBytes_;
    status_ = 0;
    onChange_ = std::move(suspended);
    NotifyChange();
    return true;
}

void t_matrix::FreeColumn(int number) {
    if (number < 1 || number > Columns()) return;
    // The entry stays, so Columns() is unchanged while Column() of it gives none until
    // RestoreFreedColumns rebuilds it.
    list_->FreeBlock(number - 1);
    NotifyChange();
}

bool t_matrix::CopyColumn(const t_matrix& source, int sourceIndex, int targetIndex) {
    const std::byte* from = source.Column(sourceIndex);
    std::byte* to = Column(targetIndex);
    if (!from || !to || source.columnBytes_ != columnBytes_) return false;
    // The same column of the same matrix is skipped because memcpy on overlapping ranges is
    // undefined.
    if (from != to) std::memcpy(to, from, static_cast<size_t>(columnBytes_));
    return true;
}

bool t_matrix::RestoreFreedColumns() {
    try {
        for (t_block& b : list_->blocks_)
            if (b.empty() && columnBytes_ > 0) b.resize(static_cast<size_t>(columnBytes_));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool t_matrix::AdoptList(t_blocklist* list, bool notOwned) {
    if (!list) return false;
    // Adopting the current list only records the new ownership flag.
    if (list == list_) {
        listNotOwned_ = notOwned;
        return true;
    }
    if (list->ElementSize() != elementSize_) return false;
    // Freed (empty) entries are accepted; every other block must be exactly BlockBytes long, which
    // must be positive when there are blocks.
    const int bytes = list->Count() == 0 ? 0 : list->BlockBytes();
    if (bytes > kMaxBlockBytes || (list->Count() > 0 && bytes == 0)) return false;
    for (int i = 0; i < list->Count(); ++i)
        if (list->BlockSize(i) != 0 && list->BlockSize(i) != bytes) return false;
    ReleaseList();
    list_ = list;
    listNotOwned_ = notOwned;
    // 90-byte blocks of 9-byte elements give 10 rows. No change notification is sent.
    rows_ = bytes / elementSize_;
    columnBytes_ = bytes;
    status_ = 0;
    return true;
}

// --- t_messwertmatrix ---

t_messwertmatrix::t_messwertmatrix(int columns, int rows)
    : t_matrix(std::make_unique<t_messwertarrayliste>(0), columns, rows) {}

std::unique_ptr<t_matrix> t_messwertmatrix::Clone() const {
    auto copy = std::make_unique<t_messwertmatrix>(0, 0);
    copy->Assign(*this);
    return copy;
}

// The base call's notification is held back so the handler runs once, after elements per block
// matches Rows(); it runs on every success, including a call that changed nothing.
bool t_messwertmatrix::SetSize(int columns, int rows, bool clear) {
    ChangeEvent suspended = std::move(onChange_);
    onChange_ = nullptr;
    const bool ok = t_matrix::SetSize(columns, rows, clear);
    MutableList().SetElementsPerBlock(Rows());
    onChange_ = std::move(suspended);
    if (ok) NotifyChange();
    return ok;
}

bool t_messwertmatrix::Assign(const t_matrix& other) {
    if (other.ElementSize() != static_cast<int>(sizeof(MeasuredValue))) return false;
    return t_matrix::Assign(other);
}

MeasuredValue* t_messwertmatrix::Cell(int column, int row) {
    MeasuredValue* values = ColumnValues(column);
    // None for a freed column or a row outside 0..Rows()−1.
    return values && row >= 0 && row < Rows() ? values + row : nullptr;
}

const MeasuredValue* t_messwertmatrix::Cell(int column, int row) const {
    const MeasuredValue* values = ColumnValues(column);
    return values && row >= 0 && row < Rows() ? values + row : nullptr;
}

bool t_messwertmatrix::CopyColumnsTo(t_messwertarrayliste& target) const {
    if (&target == &List()) return false;
    std::vector<t_block> copy;
    try {
        copy.reserve(static_cast<size_t>(Columns()));
        for (int i = 0; i < Columns(); ++i) {
            copy.emplace_back(static_cast<size_t>(ColumnBytes()));
            if (const std::byte* column = Column(i))
                std::memcpy(copy.back().data(), column, static_cast<size_t>(ColumnBytes()));
        }
    } catch (const std::exception&) {
        return false;
    }
    return target.ReplaceAll(std::move(copy), Rows());
}

bool t_messwertmatrix::FromSeries(const t_messwertarrayliste* list) {
    if (!list) return false;
    // Its own list already holds these columns: true without change.
    if (list == &List()) return true;
    if (!SetSize(list->Count(), list->ValuesPerArray(), true)) return false;
    // SetSize keeps same-sized columns in place, freed ones included; restoring them gives every
    // column a block for the memcpy and memset below.
    if (!RestoreFreedColumns()) return false;
    for (int i = 0; i < Columns(); ++i) {
        std::byte* column = Column(i);
        const std::byte* array = list->Block(i);
        // A 45-byte array into a 90-byte column copies 45 bytes and zeroes the other 45; a missing
        // array leaves n = 0 and the whole column is zeroed.
        const size_t n = array ? std::min<size_t>(static_cast<size_t>(list->BlockSize(i)),
                                                  static_cast<size_t>(ColumnBytes()))
                               : 0;
        if (n > 0) std::memcpy(column, array, n);
        std::memset(column + n, 0, static_cast<size_t>(ColumnBytes()) - n);
    }
    return true;
}

bool t_messwertmatrix::FromSeriesTransposed(const t_messwertarrayliste* list) {
    // Its own list is refused because SetSize would reshape the list being read.
    if (!list || list == &List()) return false;
    if (!SetSize(list->ValuesPerArray(), list->Count(), true)) return false;
    if (!RestoreFreedColumns()) return false;
    // A block of arrays at a time, each column taking its part of them in one run: the block
    // stays in the first-level cache. Walking all arrays once per column would read the whole
    // series once per column, and spreading each array over all columns at once writes to
    // places a column's length apart, which that cache keeps in the same few sets.
    constexpr int kBlock = 64;
    std::array<const MeasuredValue*, kBlock> arrays{};
    const MeasuredValue empty{};
    // With Rows() = 150 the passes start at 0, 64 and 128 and take 64, 64 and 22 arrays.
    for (int first = 0; first < Rows(); first += kBlock) {
        const int count = std::min(kBlock, Rows() - first);
        for (int i = 0; i < count; ++i)
            arrays[static_cast<size_t>(i)] = list->Item(first + i);
        for (int k = 0; k < Columns(); ++k) {
            MeasuredValue* column = ColumnValues(k) + first;
            for (int i = 0; i < count; ++i) {
                const MeasuredValue* array = arrays[static_cast<size_t>(i)];
                column[i] = array ? array[k] : empty;
            }
        }
    }
    return true;
}

bool t_messwertmatrix::Fill(int firstColumn, int lastColumn, const MeasuredValue& cell,
                            int firstRow, int lastRow) {
    // On a 4×10 matrix, Fill(0, 99, cell, 3, 5) clips to columns 1..4 and rows 3..5.
    firstColumn = std::max(firstColumn, 1);
    lastColumn = std::min(lastColumn, Columns());
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, Rows());
    if (firstColumn > lastColumn || firstRow > lastRow) return false;
    // An empty cell is all zero bytes: clearing, the common case, is one block fill per column
    // instead of a store per 9-byte cell.
    const MeasuredValue empty{};
    const bool clearing = std::memcmp(&cell, &empty, sizeof cell) == 0;
    for (int c = firstColumn; c <= lastColumn; ++c) {
        MeasuredValue* values = ColumnValues(c - 1);
        if (!values) continue;
        if (clearing)
            std::memset(static_cast<void*>(values + (firstRow - 1)), 0,
                        static_cast<size_t>(lastRow - firstRow + 1) * sizeof(MeasuredValue));
        else
            std::fill(values + (firstRow - 1), values + lastRow, cell);
    }
    return true;
}

bool t_messwertmatrix::TransposeInto(t_messwertmatrix& target) const {
    // Writing into itself would resize the source while it is read, so the result is built in a
    // temporary and assigned back.
    if (&target == this) {
        t_messwertmatrix work(0, 0);
        if (!TransposeInto(work)) return false;
        return target.Assign(work);
    }
    // A source of 2 columns × 3 rows gives a target of 3 columns × 2 rows; a source with no
    // columns also has 0 rows and gives an empty target.
    if (!target.SetSize(Rows(), Columns(), true)) return false;
    if (!target.RestoreFreedColumns()) return false;
    const int sourceColumns = Columns(), sourceRows = Rows();
    std::vector<const MeasuredValue*> sources;
    try {
        sources.resize(static_cast<size_t>(sourceColumns));
    } catch (const std::exception&) {
        return false;
    }
    // A freed source column gives null here and is read as MeasuredValue{} cells below.
    for (int i = 0; i < sourceColumns; ++i)
        sources[static_cast<size_t>(i)] = ColumnValues(i);
    // Target column j is written in one run, gathering row j of every source column.
    for (int j = 0; j < sourceRows; ++j) {
        // row is target column j, written in one run: target column 1, row 0 comes from source
        // column 0, row 1.
        MeasuredValue* row = target.ColumnValues(j);
        for (int i = 0; i < sourceColumns; ++i) {
            const MeasuredValue* source = sources[static_cast<size_t>(i)];
            row[i] = source ? source[j] : MeasuredValue{};
        }
    }
    return true;
}

std::unique_ptr<t_messwertmatrix> t_messwertmatrix::Transpose() const {
    auto target = std::make_unique<t_messwertmatrix>(0, 0);
    if (!TransposeInto(*target)) return nullptr;
    return target;
}
