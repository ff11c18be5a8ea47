// ZFTArray<T>: the movie player's growable array of plain values. It is the
// base runtime's ZBTArray (data, count, capacity; the same growth: 8, then
// capacity + capacity / 2, at least what is needed; the same failure rule:
// a failed growth leaves the array as it was) with the two operations the
// player's tables need besides append: reset to n zeroed slots, and storing
// beyond the count with the gap zeroed. Elements are raw bytes: no element
// constructor or destructor runs, and an array of pointers never deletes
// what they point to; its owner does that before the array goes.
#ifndef KLV_PLAYER_MODEL_TARRAY_H
#define KLV_PLAYER_MODEL_TARRAY_H

#include "base/tarray.h"

#include <climits>
#include <cstring>

template <class T>
class ZFTArray : public ZBTArray<T> {
public:
    ZFTArray() {}

    // Releases the block, then makes max(n, 0) slots of zero bytes (null
    // pointers); count = capacity = that number. False when the block cannot
    // be had: the array is then empty without a block.
    bool reset(int n)
    {
        this->clear();
        if (n <= 0)
            return true;
        size_t bytes;
        if (!zbBlockSize(n, sizeof(T), 0, &bytes))
            return false;
        T* block = static_cast<T*>(zbx_malloc_hook(bytes));
        if (!block)
            return false;
        memset(static_cast<void*>(block), 0, bytes);
        this->data = block;
        this->count = this->capacity = n;
        return true;
    }

    // Sets count to max(n, 0). Growing beyond the capacity follows the
    // growth rule; the new slots from the old count up are zero bytes. False
    // when the block cannot be grown: the array is then unchanged.
    bool resize(int n)
    {
        if (n < 0)
            n = 0;
        if (n <= this->count) {
            this->count = n;
            return true;
        }
        if (n > this->capacity) {
            int newCapacity;
            size_t bytes;
            if (!zbArrayGrowCapacity(this->capacity, n - 1, INT_MAX, &newCapacity)
                || !zbBlockSize(newCapacity, sizeof(T), 0, &bytes))
                return false;
            T* block = static_cast<T*>(zbx_realloc_hook(this->data, bytes));
            if (!block)
                return false;
            this->data = block;
            this->capacity = newCapacity;
        }
        memset(static_cast<void*>(this->data + this->count), 0, size_t(n - this->count) * sizeof(T));
        this->count = n;
        return true;
    }

    // Stores x at index; an index at or beyond the count first grows the
    // array to index + 1 as resize does. False for a negative index or when
    // the array cannot grow (nothing is stored then).
    bool setAt(int index, T const& x)
    {
        if (index < 0)
            return false;
        // x may be one of our own elements, which the growth moves.
        T copy = x;
        if (index >= this->count && (index == INT_MAX || !resize(index + 1)))
            return false;
        this->data[index] = copy;
        return true;
    }
};

#endif
