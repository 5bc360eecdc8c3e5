#pragma once

#include <map>

#include "data/data_value.hpp"
#include "game/timing/timing_protocol.hpp"
#include "quenda/component.hpp"
#include "quenda/identifier_pool.hpp"

// The entity's timed effects (kind "timing"), kept and run in identifier order.
class TimingComponent : public Quenda::Component {
    QUENDA_CLASS_NAME(TimingComponent)
public:
    static constexpr const char* KIND = "timing";

    static engine::RefPtr<TimingComponent> create();
    bool init();
    // Every effect is released without `end`; identifiers start again.
    void onIntoPool() override;

    // The component record is not read.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    // The instance's "timing_list", else the init record's "list"; map elements are built by
    // `TimingProtocol::createFromData`, others skipped.
    static void initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance);
    static void registerKind();

    // The entity's timing component, added (and the entity marked changed, so the timing system
    // takes it in) when it has none. None for a null or deleted entity.
    static TimingComponent* obtain(Quenda::Entity* entity);

    // A new effect of class T with the duration: identifier, `init`, held. Its entity is the owner.
    template <typename T, typename... Args>
    T* createProtocol(float duration, Args&&... args) {
        auto timing = engine::makeRef<T>(std::forward<Args>(args)...);
        T* raw = timing.get();
        hold(timing, duration);
        return raw;
    }
    // Extends the first effect of class T by `duration`, else makes one.
    template <typename T, typename... Args>
    T* addOrExtend(float duration, Args&&... args) {
        if (T* held = getProtocol<T>()) {
            held->extend(duration);
            return held;
        }
        return createProtocol<T>(duration, std::forward<Args>(args)...);
    }
    // Holds a timing built elsewhere (from data).
    void hold(const engine::RefPtr<TimingProtocol>& timing, float duration);

    // The first effect of that class, or none.
    TimingProtocol* getProtocol(TimingClass timingClass) const;
    template <typename T>
    T* getProtocol() const {
        return static_cast<T*>(getProtocol(T::CLASS));
    }
    size_t getCount() const { return _timings.size(); }

    // One frame, whether or not the component is active: new effects begin (nothing more for them
    // this frame), the others age and end when their time is up, or update. An effect's `end` may add
    // effects (they begin next frame) or remove the entity (the rest stop).
    void update(float dt);

private:
    friend class Quenda::Component;
    TimingComponent() = default;
    void releaseAll();

    Quenda::IdentifierPool _ids;
    std::map<unsigned, engine::RefPtr<TimingProtocol>> _timings;
};
