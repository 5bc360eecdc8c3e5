#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

class Ref;

namespace detail {
// Shared by a Ref and its weak references; outlives the object while weak references exist.
struct WeakControl {
    Ref* object = nullptr;
    int weakCount = 0;
};
// Drops one weak reference; frees the control once the object and every weak reference are gone.
// Out of line: inlined, the compiler cannot follow the count and warns of a use after free.
void releaseWeak(WeakControl* control);
}  // namespace detail

// Intrusive reference count. Objects start with a count of zero; the first RefPtr takes ownership.
// Single-threaded by design: everything runs on the main thread.
class Ref {
public:
    Ref() = default;
    Ref(const Ref&) : Ref() {}
    Ref& operator=(const Ref&) { return *this; }
    virtual ~Ref();

    void retain() const { ++_refCount; }
    void release() const {
        if (--_refCount == 0) delete this;
    }
    int getReferenceCount() const { return _refCount; }
    // Some WeakRef still observes this object.
    bool hasWeakReferences() const { return _weak && _weak->weakCount > 0; }

private:
    template <typename T>
    friend class WeakRef;
    detail::WeakControl* weakControl() const;

    mutable int _refCount = 0;
    mutable detail::WeakControl* _weak = nullptr;
};

template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : _p(p) {
        if (_p) _p->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o._p) {}
    RefPtr(RefPtr&& o) noexcept : _p(std::exchange(o._p, nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& o) : RefPtr(static_cast<T*>(o.get())) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(RefPtr<U>&& o) noexcept : _p(static_cast<T*>(o.detach())) {}
    ~RefPtr() {
        if (_p) _p->release();
    }

    RefPtr& operator=(const RefPtr& o) {
        RefPtr(o).swap(*this);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        RefPtr(std::move(o)).swap(*this);
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(_p, o._p); }
    // Gives up ownership without releasing; for converting moves.
    T* detach() { return std::exchange(_p, nullptr); }

    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a._p == b._p; }
    friend bool operator==(const RefPtr& a, std::nullptr_t) { return a._p == nullptr; }
    friend bool operator==(const RefPtr& a, const T* b) { return a._p == b; }

private:
    T* _p = nullptr;
};

template <typename T, typename... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

template <typename T, typename U>
RefPtr<T> dynamicRefCast(const RefPtr<U>& p) {
    return RefPtr<T>(dynamic_cast<T*>(p.get()));
}

// Observes a Ref without owning it; lock() answers empty once the object is gone.
template <typename T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(const T* p) { assign(p); }
    WeakRef(const RefPtr<T>& p) { assign(p.get()); }
    WeakRef(const WeakRef& o) : _control(o._control) {
        if (_control) ++_control->weakCount;
    }
    WeakRef& operator=(const WeakRef& o) {
        if (this != &o) {
            drop();
            _control = o._control;
            if (_control) ++_control->weakCount;
        }
        return *this;
    }
    ~WeakRef() { drop(); }

    bool expired() const { return !_control || !_control->object; }
    RefPtr<T> lock() const { return RefPtr<T>(get()); }
    // The object if still alive, else null. Do not keep the pointer.
    T* get() const {
        return expired() ? nullptr : static_cast<T*>(const_cast<Ref*>(_control->object));
    }

private:
    void assign(const T* p) {
        if (!p) return;
        _control = static_cast<const Ref*>(p)->weakControl();
        ++_control->weakCount;
    }
    void drop() {
        if (_control) detail::releaseWeak(std::exchange(_control, nullptr));
    }
    detail::WeakControl* _control = nullptr;
};

}  // namespace engine

template <typename T>
struct std::hash<engine::RefPtr<T>> {
    size_t operator()(const engine::RefPtr<T>& p) const noexcept { return std::hash<T*>()(p.get()); }
};
