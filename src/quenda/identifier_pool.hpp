#pragma once

#include <vector>

namespace Quenda {

// Hands out entity ids: the most recently returned one first, else the next fresh one.
class IdentifierPool {
public:
    IdentifierPool() { _returned.reserve(64); }
    unsigned checkOut() {
        if (_returned.empty()) return _next++;
        const unsigned id = _returned.back();
        _returned.pop_back();
        return id;
    }
    void checkIn(unsigned id) { _returned.push_back(id); }
    void reset() {
        _returned.clear();
        _next = 0;
    }

private:
    std::vector<unsigned> _returned;
    unsigned _next = 0;
};

}  // namespace Quenda
