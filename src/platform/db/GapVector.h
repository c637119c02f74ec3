#pragma once
// A sequence in one array with a gap where the last insert or erase took place. Inserting or
// erasing again near there moves only the elements between the two places, so records deleted
// or inserted one after another at a dataset's cursor cost the same at any size; reading an
// element costs one comparison more than in a vector.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

template <typename T>
class GapVector {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator(const GapVector* owner, size_t index) : FOwner(owner), FIndex(index) {}
        const T& operator*() const { return (*FOwner)[FIndex]; }
        const T* operator->() const { return &(*FOwner)[FIndex]; }
        const_iterator& operator++() {
            ++FIndex;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return FIndex == other.FIndex; }

    private:
        const GapVector* FOwner;
        size_t FIndex;
    };

    size_t size() const { return FData.size() - Gap(); }
    bool empty() const { return size() == 0; }
    T& operator[](size_t i) { return FData[i < FGapBegin ? i : i + Gap()]; }
    const T& operator[](size_t i) const { return FData[i < FGapBegin ? i : i + Gap()]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    /// Where the gap stands: the place of the last insert or erase.
    size_t GapPosition() const { return FGapBegin; }

    void clear() {
        FData.clear();
        FGapBegin = FGapEnd = 0;
    }
    void reserve(size_t n) {
        if (n <= FData.size()) return;
        MoveGap(size());
        FData.resize(n);
        FGapEnd = n;
    }
    void push_back(T value) { insert(size(), std::move(value)); }
    void insert(size_t at, T value) {
        if (Gap() == 0) reserve(std::max<size_t>(16, FData.size() * 2));
        MoveGap(at);
        FData[FGapBegin++] = std::move(value);
    }
    void erase(size_t at) {
        MoveGap(at);
        FData[FGapEnd++] = T();
    }

private:
    size_t Gap() const { return FGapEnd - FGapBegin; }
    void MoveGap(size_t at) {
        const size_t gap = Gap();
        const auto data = FData.begin();
        if (gap > 0 && at < FGapBegin)
            std::move_backward(data + at, data + FGapBegin, data + FGapEnd);
        else if (gap > 0 && at > FGapBegin)
            std::move(data + FGapEnd, data + FGapEnd + (at - FGapBegin), data + FGapBegin);
        FGapBegin = at;
        FGapEnd = at + gap;
    }

    std::vector<T> FData; // the elements with the gap's slots, empty values, in [FGapBegin, FGapEnd)
    size_t FGapBegin = 0;
    size_t FGapEnd = 0;
};
