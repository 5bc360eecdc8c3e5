#include "quenda/bit_set.hpp"

#include <algorithm>

namespace Quenda {

bool BitSet::any() const {
    for (auto w : _words)
        if (w) return true;
    return false;
}

void BitSet::intersectWith(const BitSet& other) {
    for (size_t i = 0; i < _words.size(); ++i) _words[i] &= other.word(i);
}

bool BitSet::containsAll(const BitSet& other) const {
    for (size_t i = 0; i < other._words.size(); ++i)
        if ((other._words[i] & word(i)) != other._words[i]) return false;
    return true;
}

bool BitSet::intersects(const BitSet& other) const {
    const size_t n = std::min(_words.size(), other._words.size());
    for (size_t i = 0; i < n; ++i)
        if (_words[i] & other._words[i]) return true;
    return false;
}

int BitSet::nextSetBit(unsigned from) const {
    size_t w = from / 32;
    if (w >= _words.size()) return -1;
    uint32_t bits = _words[w] & (~0u << (from % 32));
    while (true) {
        if (bits) return static_cast<int>(w * 32 + static_cast<unsigned>(__builtin_ctz(bits)));
        if (++w >= _words.size()) return -1;
        bits = _words[w];
    }
}

}  // namespace Quenda
