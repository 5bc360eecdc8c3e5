#pragma once

#include <utility>

#include "engine/base/ref.hpp"

namespace Lirana {

// Generic creation of reference-counted objects.
class ObjectFactory {
public:
    template <typename T, typename... Args>
    static engine::RefPtr<T> create(Args&&... args) {
        return engine::RefPtr<T>(new T(std::forward<Args>(args)...));
    }

    // A new T after its init succeeds; none (and T destroyed) otherwise.
    template <typename T>
    static engine::RefPtr<T> createWithInit() {
        engine::RefPtr<T> object(new T());
        if (!object->init()) return nullptr;
        return object;
    }
};

}  // namespace Lirana
