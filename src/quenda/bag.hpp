#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/ref.hpp"

namespace Quenda {

// Sparse array indexed by an entity id or a type index; holds a reference to each element.
template <typename T>
class Bag : public engine::Ref {
public:
    static engine::RefPtr<Bag> create() { return engine::makeRef<Bag>(); }
    // One bag that stays empty, for readers bound to no world: they read it instead of testing
    // for null. Never freed.
    static Bag* empty() {
        static Bag* const bag = [] {
            auto* b = new Bag();
            b->retain();
            return b;
        }();
        return bag;
    }

    // The element at i, or null when empty or beyond the capacity.
    T* getObject(size_t i) const { return i < _capacity ? _slots[i].get() : nullptr; }

    void addObject(size_t i, const engine::RefPtr<T>& object) {
        ensureCapacity(i);
        if (!_data[i] && object) ++_count;
        if (_data[i] && !object) --_count;
        _data[i] = object;
    }
    void removeObject(size_t i) {
        if (i >= _data.size() || !_data[i]) return;
        // Move out first so a destructor re-entering the bag sees the slot empty.
        engine::RefPtr<T> old = std::move(_data[i]);
        _data[i] = nullptr;
        --_count;
    }
    void clearObjects() {
        std::vector<engine::RefPtr<T>> old;
        old.swap(_data);
        _count = 0;
        bindSlots();
    }

    size_t getCount() const { return _count; }
    size_t getCapacity() const { return _capacity; }

    // Grows to the smallest power of two above i, at least 2.
    void ensureCapacity(size_t i) {
        if (i < _data.size()) return;
        size_t capacity = 2;
        while (capacity <= i) capacity *= 2;
        _data.resize(capacity);
        bindSlots();
    }

private:
    void bindSlots() {
        _slots = _data.data();
        _capacity = _data.size();
    }

    // Read on every lookup: a raw view of _data, first in the object.
    engine::RefPtr<T>* _slots = nullptr;
    size_t _capacity = 0;
    std::vector<engine::RefPtr<T>> _data;
    size_t _count = 0;
};

}  // namespace Quenda
