/*
 * Implements a bit array that grows on demand, inline at first and on the heap once it needs more
 * than two words. The inline words and the heap pointer share a union, so _capacity decides which
 * of them is valid and has to change together with them.
 */
#include "quenda/bit_set.hpp"

#include <algorithm>
#include <utility>

namespace Quenda {

BitSet::BitSet(const BitSet& other) { *this = other; }

BitSet::BitSet(BitSet&& other) noexcept { *this = std::move(other); }

BitSet& BitSet::operator=(const BitSet& other) {
    if (this == &other) return *this;
    if (other._size > _size) grow(other._size);
    std::copy_n(other.words(), other._size, words());
    // Zeroes the surplus words when this set was longer; after a grow the range is empty.
    std::fill(words() + other._size, words() + _size, 0u);
    _size = other._size;
    return *this;
}

BitSet& BitSet::operator=(BitSet&& other) noexcept {
    if (this == &other) return *this;
    if (!other.onHeap()) return *this = other;  // inline words: a copy allocates nothing
    release();
    _heap = std::exchange(other._heap, nullptr);
    _size = std::exchange(other._size, 0);
    _capacity = std::exchange(other._capacity, INLINE_WORDS);
    // The union last held the heap pointer, so its words are zeroed to leave an empty inline set.
    other._inline[0] = other._inline[1] = 0;
    return *this;
}

BitSet::~BitSet() { release(); }

void BitSet::release() {
    if (onHeap()) delete[] _heap;
    _capacity = INLINE_WORDS;
    _size = 0;
    std::fill(_inline, _inline + INLINE_WORDS, 0u);
}

void BitSet::grow(size_t size) {
    if (size > _capacity) {
        // At least doubles: from 2 words, a request for 3 gives 4 and one for 9 gives 9.
        const auto capacity = static_cast<uint32_t>(std::max<size_t>(size, _capacity * 2u));
        auto* grown = new uint32_t[capacity]();
        // Copy before _heap is assigned, since that write overlays the inline words.
        std::copy_n(words(), _size, grown);
        if (onHeap()) delete[] _heap;
        _heap = grown;
        _capacity = capacity;
    }
    std::fill(words() + _size, words() + size, 0u);
    _size = static_cast<uint32_t>(size);
}

bool BitSet::any() const {
    for (uint32_t i = 0; i < _size; ++i)
        if (words()[i]) return true;
    return false;
}

void BitSet::intersectWith(const BitSet& other) {
    // Words past the end of the other set read as zero, which clears the bits here.
    for (uint32_t i = 0; i < _size; ++i) words()[i] &= other.word(i);
}

bool BitSet::containsAll(const BitSet& other) const {
    for (uint32_t i = 0; i < other._size; ++i)
        if ((other.words()[i] & word(i)) != other.words()[i]) return false;
    return true;
}

bool BitSet::intersects(const BitSet& other) const {
    const uint32_t n = std::min(_size, other._size);
    for (uint32_t i = 0; i < n; ++i)
        if (words()[i] & other.words()[i]) return true;
    return false;
}

int BitSet::nextSetBit(unsigned from) const {
    size_t w = from / 32;
    if (w >= _size) return -1;
    // Drops the bits below the start: from 37 begins in word 1 and masks out its lowest 5 bits.
    uint32_t bits = words()[w] & (~0u << (from % 32));
    while (true) {
        // __builtin_ctz is undefined for 0, hence the test first.
        if (bits) return static_cast<int>(w * 32 + static_cast<unsigned>(__builtin_ctz(bits)));
        if (++w >= _size) return -1;
        bits = words()[w];
    }
}

}  // namespace Quenda
