#pragma once
#include "values/messwertarrayliste.h"

#include <functional>
#include <memory>

// Matrices of columns. Each column is one contiguous block of (rows × element size)
// bytes, at most kMaxBlockBytes; columns are copied as whole blocks.
class t_matrix {
public:
    using ChangeEvent = std::function<void(t_matrix& sender)>;

    // An empty column list of its own, then SetSize(columns, rows, true).
    t_matrix(int columns, int elementSize, int rows);
    virtual ~t_matrix();
    t_matrix(const t_matrix&) = delete;
    t_matrix& operator=(const t_matrix&) = delete;

    // A new matrix of the same class, size and contents.
    virtual std::unique_ptr<t_matrix> Clone() const;
    // Columns or rows < 0 keep the current count; 0 columns force 0 rows and vice versa.
    // Refused (false, status -1, nothing changed) when a column would exceed kMaxBlockBytes.
    // Kept columns keep their contents unless `clear` is set and their size changes.
    virtual bool SetSize(int columns, int rows, bool clear);

    // Resizes to nothing, takes the other's element size, resizes to its size and copies
    // every column. False (nothing changed) when this matrix cannot take the element size.
    virtual bool Assign(const t_matrix& other);

    int ElementSize() const { return elementSize_; }
    int Status() const { return status_; }
    int Columns() const { return list_->Count(); }
    int Rows() const { return rows_; }
    int ColumnBytes() const { return columnBytes_; }
    bool ListNotOwned() const { return listNotOwned_; }

    // The column block (0-based), or none when out of range or freed.
    std::byte* Column(int index) { return list_->Block(index); }
    const std::byte* Column(int index) const { return list_->Block(index); }
    // Frees that column (1-based) and leaves an empty entry; then OnChange.
    void FreeColumn(int number);
    // Copies source column (0-based) of `source` into column targetIndex of this matrix as one
    // block move; false unless both columns exist and have the same size.
    bool CopyColumn(const t_matrix& source, int sourceIndex, int targetIndex);

    // Replaces the column list by `list` (the old list is destroyed when it was owned) and
    // records the flag; rows and column bytes follow the list. Refused (false, nothing
    // changed) when the list is none, has another element size, has a block of another
    // length than its own BlockBytes(), or a column would exceed kMaxBlockBytes. With
    // notOwned = false the matrix takes ownership of the list.
    bool AdoptList(t_blocklist* list, bool notOwned);
    const t_blocklist& List() const { return *list_; }

    void SetOnChange(ChangeEvent event) { onChange_ = std::move(event); }
    const ChangeEvent& OnChange() const { return onChange_; }

protected:
    // For derived classes that bring their own list (owned by the matrix).
    t_matrix(std::unique_ptr<t_blocklist> list, int columns, int rows);
    void NotifyChange() {
        if (onChange_) onChange_(*this);
    }
    t_blocklist& MutableList() { return *list_; }
    bool TakeElementSize(int elementSize);
    // Makes freed (empty) column entries zero-filled columns again; false when out of memory.
    bool RestoreFreedColumns();

    ChangeEvent onChange_;

private:
    void ReleaseList();

    int elementSize_;
    int status_ = 0;
    int rows_ = 0;
    int columnBytes_ = 0;
    bool listNotOwned_ = false;
    t_blocklist* list_ = nullptr;
};

// The matrix of measured values: element size 9, its own t_messwertarrayliste as column list
// whose values per array follow the rows. Columns are the measuring runs of a measurement.
class t_messwertmatrix : public t_matrix {
public:
    t_messwertmatrix(int columns = 0, int rows = 0);

    std::unique_ptr<t_matrix> Clone() const override;
    bool SetSize(int columns, int rows, bool clear) override;
    // Refused (false, nothing changed) unless the other matrix holds 9-byte elements.
    bool Assign(const t_matrix& other) override;

    // The column (0-based) as measured values, or none.
    MeasuredValue* ColumnValues(int index) { return AsValues(Column(index)); }
    const MeasuredValue* ColumnValues(int index) const { return AsValues(Column(index)); }
    // The cell (both 0-based), or none.
    MeasuredValue* Cell(int column, int row);
    const MeasuredValue* Cell(int column, int row) const;

    // Clears target, sets its values per array to the rows and appends a copy of every column
    // (a freed column as a zero-filled array), each with one block move. Seam for ToSeries.
    // False (target unchanged) only when memory runs out or target is this matrix's own list.
    bool CopyColumnsTo(t_messwertarrayliste& target) const;
    // ToSeries: a new measured-value series with series number 0 holding a copy of
    // every column; the caller owns it. Series is t_messwertreihe (constructible from its
    // series number, derived from t_messwertarrayliste).
    template <class Series> std::unique_ptr<Series> ToSeries() const {
        auto series = std::make_unique<Series>(0);
        CopyColumnsTo(*series);
        return series;
    }
    // False when none is given or the resize is refused; else SetSize(array count, values
    // per array, clear) and every array copied in as one block (an empty entry gives a zero
    // column).
    bool FromSeries(const t_messwertarrayliste* list);

    // The arrays of `list` as rows: SetSize(values per array, array count, clear), then cell
    // (column k, row i) = value k of array i (an empty entry gives zero cells) — FromSeries and
    // Transpose in one pass, without the intermediate matrix. False when none is given, when it
    // is this matrix's own list, or when the resize is refused (nothing changed then).
    bool FromSeriesTransposed(const t_messwertarrayliste* list);

    // Copies `cell` into every cell of columns firstColumn..lastColumn and rows
    // firstRow..lastRow (1-based, inclusive, clipped to the matrix). True when both clipped
    // ranges are non-empty.
    bool Fill(int firstColumn, int lastColumn, const MeasuredValue& cell, int firstRow,
              int lastRow);

    // Transpose (target): the target is set to rows × columns (clear); when that resize is
    // refused the result is false; else target column j, row i = this column i, row j.
    // Transposing a matrix into itself works through a copy. Freed target columns are made
    // again, freed source columns read as zero cells.
    bool TransposeInto(t_messwertmatrix& target) const;
    // Transpose (none): a new matrix, or none when the resize is refused.
    std::unique_ptr<t_messwertmatrix> Transpose() const;
};
