#pragma once

#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "quenda/component.hpp"

class AiProtocol;

// The entity's behaviour (kind "ai"): the protocol that runs its script, and how many frozen effects
// hold it still. Built from the "init" record's "ai" member once all the entity's components exist.
class AiComponent : public Quenda::Component {
    QUENDA_CLASS_NAME(AiComponent)
public:
    static constexpr const char* KIND = "ai";

    static engine::RefPtr<AiComponent> create();
    // Clean for reuse: no protocol, not frozen.
    bool init();
    ~AiComponent() override;
    // No `end`: the protocol is only released.
    void onIntoPool() override;

    // The component record is not read.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    // Builds the protocol of "class" and its script; no protocol (and no task) for None or an unknown class.
    static void initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance);
    static void registerKind();

    AiProtocol* getProtocol() const { return _protocol.get(); }
    // Replaces the previous protocol, then runs the new one's `init` and `begin`.
    void setProtocol(const engine::RefPtr<AiProtocol>& protocol);

    int getFreezeCount() const { return _freezeCount; }
    bool isFrozen() const { return _freezeCount > 0; }
    void freeze() { ++_freezeCount; }
    // Never below 0.
    void unfreeze() {
        if (_freezeCount > 0) --_freezeCount;
    }

private:
    friend class Quenda::Component;
    AiComponent() = default;

    engine::RefPtr<AiProtocol> _protocol;
    int _freezeCount = 0;
};
