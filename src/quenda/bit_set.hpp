#pragma once

#include <cstddef>
#include <cstdint>

namespace Quenda {

// Bit i is bit (i mod 32) of word i / 32; words beyond the array read as zero. The first
// INLINE_WORDS words live in the set itself: an entity's bits for the usual count of component
// kinds and systems then cost no heap chunk and no pointer chase.
class BitSet {
public:
    static constexpr uint32_t INLINE_WORDS = 2;

    BitSet() = default;
    BitSet(const BitSet& other);
    BitSet(BitSet&& other) noexcept;
    BitSet& operator=(const BitSet& other);
    BitSet& operator=(BitSet&& other) noexcept;
    ~BitSet();

    void set(unsigned i) {
        ensureWord(i / 32);
        words()[i / 32] |= (1u << (i % 32));
    }
    void clear(unsigned i) {
        ensureWord(i / 32);
        words()[i / 32] &= ~(1u << (i % 32));
    }
    bool check(unsigned i) const { return i / 32 < _size && (words()[i / 32] & (1u << (i % 32))) != 0; }
    // Keeps the words so a reused set does not allocate.
    void clearAll() {
        for (uint32_t w = 0; w < _size; ++w) words()[w] = 0;
    }
    bool any() const;
    bool none() const { return !any(); }
    // Keeps only bits also set in the other set.
    void intersectWith(const BitSet& other);

    // Every bit of `other` is set here.
    bool containsAll(const BitSet& other) const;
    // Some bit is set in both.
    bool intersects(const BitSet& other) const;

    // Index of the first set bit at or after `from`, or -1.
    int nextSetBit(unsigned from) const;

    size_t wordCount() const { return _size; }
    uint32_t word(size_t i) const { return i < _size ? words()[i] : 0; }

private:
    bool onHeap() const { return _capacity > INLINE_WORDS; }
    uint32_t* words() { return onHeap() ? _heap : _inline; }
    const uint32_t* words() const { return onHeap() ? _heap : _inline; }
    void ensureWord(size_t w) {
        if (w >= _size) grow(w + 1);
    }
    // Extends the array with zero words to `size` words.
    void grow(size_t size);
    void release();

    union {
        uint32_t _inline[INLINE_WORDS] = {};
        uint32_t* _heap;
    };
    uint32_t _size = 0;
    uint32_t _capacity = INLINE_WORDS;
};

}  // namespace Quenda
