#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/ref.hpp"

namespace Quenda {

// Dense list in insertion order; holds a reference to each element.
template <typename T>
class Vector : public engine::Ref {
public:
    static constexpr size_t INITIAL_CAPACITY = 16;

    Vector() { _data.reserve(INITIAL_CAPACITY); }
    static engine::RefPtr<Vector> create() { return engine::makeRef<Vector>(); }

    void pushBack(const engine::RefPtr<T>& object) {
        if (_data.size() == _data.capacity()) _data.reserve(_data.capacity() * 2);
        _data.push_back(object);
    }
    // Removes the first occurrence; later elements move up.
    bool removeObject(const T* object) {
        for (size_t i = 0; i < _data.size(); ++i) {
            if (_data[i].get() == object) {
                _data.erase(_data.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }
    void clear() { _data.clear(); }
    // Swaps contents and capacities; lets a step dispatch a list while new entries queue up.
    void swap(Vector& other) noexcept { _data.swap(other._data); }

    T* at(size_t i) const { return _data[i].get(); }
    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    size_t capacity() const { return _data.capacity(); }

    auto begin() const { return _data.begin(); }
    auto end() const { return _data.end(); }

private:
    std::vector<engine::RefPtr<T>> _data;
};

}  // namespace Quenda
