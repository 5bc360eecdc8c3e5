#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/base/ref.hpp"

namespace Quenda {

// Set of objects keyed by identity, stored densely for fast iteration; T provides getId() that
// is unique among the objects held at one time (entity ids). Order carries no meaning.
template <typename T>
class Set : public engine::Ref {
public:
    static engine::RefPtr<Set> create() { return engine::makeRef<Set>(); }

    bool contains(const T* object) const {
        const unsigned id = object->getId();
        return id < _slots.size() && _slots[id] != NONE && _items[_slots[id]].get() == object;
    }
    // Answers false when already present.
    bool add(const engine::RefPtr<T>& object) {
        if (!object || contains(object.get())) return false;
        const unsigned id = object->getId();
        if (id >= _slots.size()) _slots.resize(std::max<size_t>(static_cast<size_t>(id) + 1, _slots.size() * 2), NONE);
        _slots[id] = static_cast<uint32_t>(_items.size());
        _items.push_back(object);
        return true;
    }
    bool remove(const T* object) {
        if (!contains(object)) return false;
        const uint32_t at = _slots[object->getId()];
        _slots[object->getId()] = NONE;
        engine::RefPtr<T> removed = std::move(_items[at]);
        if (at + 1 != _items.size()) {
            _items[at] = std::move(_items.back());
            _slots[_items[at]->getId()] = at;
        }
        _items.pop_back();
        return true;
    }
    // Keeps the storage so a set emptied every step does not allocate again.
    void clear() {
        for (const auto& item : _items) _slots[item->getId()] = NONE;
        std::vector<engine::RefPtr<T>> old;
        old.swap(_items);
        old.clear();  // a destructor re-entering the set sees it empty
        if (_items.empty()) _items.swap(old);
    }

    size_t size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }
    T* at(size_t i) const { return _items[i].get(); }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }

private:
    static constexpr uint32_t NONE = 0xffffffffu;
    std::vector<engine::RefPtr<T>> _items;
    std::vector<uint32_t> _slots;  // id -> position in _items
};

}  // namespace Quenda
