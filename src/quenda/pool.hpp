#pragma once

#include <functional>
#include <vector>

#include "engine/base/ref.hpp"

namespace Quenda {

// Stack of idle objects, taken back last-in first-out; holds a reference to each.
template <typename T>
class Pool : public engine::Ref {
public:
    using Callback = std::function<void(T*)>;
    static constexpr size_t INITIAL_CAPACITY = 16;

    explicit Pool(Callback onGiveBack = {}, Callback onTakeOut = {}, Callback onDestroy = {})
        : _onGiveBack(std::move(onGiveBack)), _onTakeOut(std::move(onTakeOut)), _onDestroy(std::move(onDestroy)) {
        _idle.reserve(INITIAL_CAPACITY);
    }
    static engine::RefPtr<Pool> create(Callback onGiveBack = {}, Callback onTakeOut = {}, Callback onDestroy = {}) {
        return engine::makeRef<Pool>(std::move(onGiveBack), std::move(onTakeOut), std::move(onDestroy));
    }
    ~Pool() override { clear(); }

    void giveBack(const engine::RefPtr<T>& object) {
        if (!object) return;
        if (_idle.size() == _idle.capacity()) _idle.reserve(_idle.capacity() * 2);
        _idle.push_back(object);
        if (_onGiveBack) _onGiveBack(object.get());
    }
    // The most recently given object, or null when idle is empty.
    engine::RefPtr<T> takeOut() {
        if (_idle.empty()) return nullptr;
        engine::RefPtr<T> object = std::move(_idle.back());
        _idle.pop_back();
        if (_onTakeOut) _onTakeOut(object.get());
        return object;
    }
    // Drops every idle object, telling the destruction callback first.
    void clear() {
        std::vector<engine::RefPtr<T>> idle;
        idle.swap(_idle);
        if (_onDestroy)
            for (auto& object : idle) _onDestroy(object.get());
    }

    size_t size() const { return _idle.size(); }
    bool empty() const { return _idle.empty(); }

private:
    std::vector<engine::RefPtr<T>> _idle;
    Callback _onGiveBack, _onTakeOut, _onDestroy;
};

}  // namespace Quenda
