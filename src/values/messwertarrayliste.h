#pragma once
#include "values/measuredvalue.h"

#include <cstddef>
#include <span>
#include <vector>

// One raw block of a container: contiguous, zero-filled when made. An empty block is an empty
// entry (a freed column).
using t_block = std::vector<std::byte>;

// An owning list of equally long raw blocks (the column list of a matrix): element
// size and elements per block are fixed for the list; every entry is either empty or exactly
// BlockBytes() long. Deleting an entry or destroying the list frees the blocks.
class t_blocklist {
public:
    // elementSize < 1 is taken as 1.
    explicit t_blocklist(int elementSize = 1, int elementsPerBlock = 0);
    // Frees the blocks from the last to the first, as Clear does: blocks made one after the
    // other then go back to the allocator in the order it can merge them most cheaply (a file
    // of the largest measurements holds some fifteen thousand of them).
    virtual ~t_blocklist() { Clear(); }
    t_blocklist(const t_blocklist&) = delete;
    t_blocklist& operator=(const t_blocklist&) = delete;

    int ElementSize() const { return elementSize_; }
    int ElementsPerBlock() const { return elementsPerBlock_; }
    // Sets the length that new blocks get; existing blocks are not touched (a matrix sets it
    // after resizing its columns). Negative counts are taken as 0.
    void SetElementsPerBlock(int count) { elementsPerBlock_ = count < 0 ? 0 : count; }
    int BlockBytes() const { return elementsPerBlock_ * elementSize_; }

    int Count() const { return static_cast<int>(blocks_.size()); }
    // The block (0-based), or none when out of range or the entry is empty.
    std::byte* Block(int index);
    const std::byte* Block(int index) const;
    // Bytes of the block at index (0 when out of range or empty).
    int BlockSize(int index) const;

    // A zero-filled block of the current length (not yet added).
    t_block NewBlock() const { return t_block(static_cast<size_t>(BlockBytes())); }
    // Appends a block; refused (-1) unless it is empty or exactly BlockBytes() long.
    // Returns the new index.
    int AddBlock(t_block block);
    // Frees and removes the entry when the index is valid.
    void DeleteBlock(int index);
    // Frees the block and leaves an empty entry in its place.
    void FreeBlock(int index);
    // Deletes all, from the last to the first.
    void Clear();
    // Replaces every block at once (never half done): refused (false, nothing changed) unless
    // every given block is empty or elementsPerBlock × element size long.
    bool ReplaceAll(std::vector<t_block>&& blocks, int elementsPerBlock);

protected:
    friend class t_matrix;
    std::vector<t_block> blocks_;

private:
    int elementSize_;
    int elementsPerBlock_;
};

// Value array list (t_messwertarrayliste): a list of equally long arrays of measured values.
// Base class of the measured-value series (t_messwertreihe).
class t_messwertarrayliste : public t_blocklist {
public:
    explicit t_messwertarrayliste(int valuesPerArray = 0)
        : t_blocklist(static_cast<int>(sizeof(MeasuredValue)), valuesPerArray) {}

    int ValuesPerArray() const { return ElementsPerBlock(); }
    void SetValuesPerArray(int count) { SetElementsPerBlock(count); }
    // values per array × 9.
    int ArrayBytes() const { return BlockBytes(); }

    // The array (0-based), or none when out of range (or freed).
    MeasuredValue* Item(int index);
    const MeasuredValue* Item(int index) const;
    // The array as a span of its own length (empty when none).
    std::span<MeasuredValue> Values(int index);
    std::span<const MeasuredValue> Values(int index) const;
    // The cell (both 0-based), or none when either is out of range.
    MeasuredValue* ValueAt(int arrayIndex, int valueIndex);
    const MeasuredValue* ValueAt(int arrayIndex, int valueIndex) const;
    // Copies the cell (both 1-based) to target; false when the cell does not exist.
    bool CopyValue(int arrayNumber, int valueNumber, MeasuredValue& target) const;

    // A zero-filled array of the current length (not yet added); AddArray takes it.
    t_block NewArray() const { return NewBlock(); }
    int AddArray(t_block array) { return AddBlock(std::move(array)); }
    void DeleteArray(int index) { DeleteBlock(index); }
};

// The cells of a raw block of measured values.
inline MeasuredValue* AsValues(std::byte* block) {
    return reinterpret_cast<MeasuredValue*>(block);
}
inline const MeasuredValue* AsValues(const std::byte* block) {
    return reinterpret_cast<const MeasuredValue*>(block);
}
