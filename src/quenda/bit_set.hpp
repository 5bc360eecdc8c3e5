#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quenda {

// Bit i is bit (i mod 32) of word i / 32; words beyond the array read as zero.
class BitSet {
public:
    void set(unsigned i) {
        ensureWord(i / 32);
        _words[i / 32] |= (1u << (i % 32));
    }
    void clear(unsigned i) {
        ensureWord(i / 32);
        _words[i / 32] &= ~(1u << (i % 32));
    }
    bool check(unsigned i) const { return i / 32 < _words.size() && (_words[i / 32] & (1u << (i % 32))) != 0; }
    // Keeps the words so a reused set does not allocate.
    void clearAll() {
        for (auto& w : _words) w = 0;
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

    size_t wordCount() const { return _words.size(); }
    uint32_t word(size_t i) const { return i < _words.size() ? _words[i] : 0; }

private:
    void ensureWord(size_t w) {
        if (w >= _words.size()) _words.resize(w + 1, 0);
    }
    std::vector<uint32_t> _words;
};

}  // namespace Quenda
