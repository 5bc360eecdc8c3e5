#pragma once

#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "quenda/component.hpp"

class BulletProtocol;

// A thrown thing (kind "bullet"): its behaviour, built from the "init" record's class, and whether it
// is special (monsters it kills give their "special" points).
class BulletComponent : public Quenda::Component {
    QUENDA_CLASS_NAME(BulletComponent)
public:
    static constexpr const char* KIND = "bullet";

    static engine::RefPtr<BulletComponent> create(bool special = false);
    bool init(bool special);
    ~BulletComponent() override;
    // The behaviour is stopped and released: a pooled component must not keep chasing.
    void onIntoPool() override;

    // "special" of the prototype's "bullet" record; "bullet_special" of the instance wins.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    // Builds the behaviour of the init record's "class"; none for a non-string or an unknown class.
    static void initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance);
    static void registerKind();

    BulletProtocol* getProtocol() const { return _protocol.get(); }
    // Releases (without stopping) an earlier behaviour, then runs the new one's `init`.
    void setProtocol(const engine::RefPtr<BulletProtocol>& protocol);
    // Stops the behaviour, then releases it.
    void stopProtocol();
    bool isSpecial() const { return _special; }
    void setSpecial(bool special) { _special = special; }

private:
    friend class Quenda::Component;
    BulletComponent() = default;

    engine::RefPtr<BulletProtocol> _protocol;
    bool _special = false;
};
