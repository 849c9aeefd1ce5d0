#include "values/messwertarrayliste.h"

t_blocklist::t_blocklist(int elementSize, int elementsPerBlock)
    : elementSize_(elementSize < 1 ? 1 : elementSize),
      elementsPerBlock_(elementsPerBlock < 0 ? 0 : elementsPerBlock) {}

std::byte* t_blocklist::Block(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    t_block& b = blocks_[static_cast<size_t>(index)];
    return b.empty() ? nullptr : b.data();
}

const std::byte* t_blocklist::Block(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    const t_block& b = blocks_[static_cast<size_t>(index)];
    return b.empty() ? nullptr : b.data();
}

int t_blocklist::BlockSize(int index) const {
    if (index < 0 || index >= Count()) return 0;
    return static_cast<int>(blocks_[static_cast<size_t>(index)].size());
}

int t_blocklist::AddBlock(t_block block) {
    if (!block.empty() && static_cast<int>(block.size()) != BlockBytes()) return -1;
    blocks_.push_back(std::move(block));
    return Count() - 1;
}

void t_blocklist::DeleteBlock(int index) {
    if (index < 0 || index >= Count()) return;
    blocks_.erase(blocks_.begin() + index);
}

void t_blocklist::FreeBlock(int index) {
    if (index < 0 || index >= Count()) return;
    t_block().swap(blocks_[static_cast<size_t>(index)]);
}

void t_blocklist::Clear() {
    while (!blocks_.empty())
        blocks_.pop_back();
}

bool t_blocklist::ReplaceAll(std::vector<t_block>&& blocks, int elementsPerBlock) {
    if (elementsPerBlock < 0) return false;
    const size_t bytes = static_cast<size_t>(elementsPerBlock) * static_cast<size_t>(elementSize_);
    for (const t_block& b : blocks)
        if (!b.empty() && b.size() != bytes) return false;
    Clear();
    blocks_ = std::move(blocks);
    elementsPerBlock_ = elementsPerBlock;
    return true;
}

MeasuredValue* t_messwertarrayliste::Item(int index) {
    return AsValues(Block(index));
}
const MeasuredValue* t_messwertarrayliste::Item(int index) const {
    return AsValues(Block(index));
}

std::span<MeasuredValue> t_messwertarrayliste::Values(int index) {
    std::byte* b = Block(index);
    if (!b) return {};
    return {AsValues(b), static_cast<size_t>(BlockSize(index)) / sizeof(MeasuredValue)};
}

std::span<const MeasuredValue> t_messwertarrayliste::Values(int index) const {
    const std::byte* b = Block(index);
    if (!b) return {};
    return {AsValues(b), static_cast<size_t>(BlockSize(index)) / sizeof(MeasuredValue)};
}

MeasuredValue* t_messwertarrayliste::ValueAt(int arrayIndex, int valueIndex) {
    const std::span<MeasuredValue> values = Values(arrayIndex);
    if (valueIndex < 0 || static_cast<size_t>(valueIndex) >= values.size()) return nullptr;
    return &values[static_cast<size_t>(valueIndex)];
}

const MeasuredValue* t_messwertarrayliste::ValueAt(int arrayIndex, int valueIndex) const {
    const std::span<const MeasuredValue> values = Values(arrayIndex);
    if (valueIndex < 0 || static_cast<size_t>(valueIndex) >= values.size()) return nullptr;
    return &values[static_cast<size_t>(valueIndex)];
}

bool t_messwertarrayliste::CopyValue(int arrayNumber, int valueNumber,
                                     MeasuredValue& target) const {
    const MeasuredValue* cell = ValueAt(arrayNumber - 1, valueNumber - 1);
    if (!cell) return false;
    target = *cell;
    return true;
}
