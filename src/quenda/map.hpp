#pragma once

#include <map>

#include "engine/base/ref.hpp"

namespace Quenda {

// Ordered map from a class id to an object; holds a reference to each value.
template <typename K, typename T>
class Map : public engine::Ref {
public:
    static engine::RefPtr<Map> create() { return engine::makeRef<Map>(); }

    T* getObject(const K& key) const {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second.get();
    }
    void setObject(const K& key, const engine::RefPtr<T>& object) { _data[key] = object; }
    void removeObject(const K& key) { _data.erase(key); }
    void clear() { _data.clear(); }
    size_t size() const { return _data.size(); }
    auto begin() const { return _data.begin(); }
    auto end() const { return _data.end(); }

private:
    std::map<K, engine::RefPtr<T>> _data;
};

}  // namespace Quenda
