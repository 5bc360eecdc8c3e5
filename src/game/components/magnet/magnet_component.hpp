#pragma once

#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "quenda/component.hpp"

// Pulls bodies of the masked collision categories within its distance towards itself at its force.
class MagnetComponent : public Quenda::Component {
    QUENDA_CLASS_NAME(MagnetComponent)
public:
    static constexpr const char* KIND = "magnet";

    // Force in m/s, distance in m, mask of collision category bits.
    static engine::RefPtr<MagnetComponent> create(float force, float distance, int mask);
    bool init(float force, float distance, int mask);

    // From the prototype's "magnet" record: "force", "distance", "maskBits" (category names).
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    static void registerKind();

    float getForce() const { return _force; }
    void setForce(float force) { _force = force; }
    float getDistance() const { return _distance; }
    void setDistance(float distance) { _distance = distance; }
    int getMask() const { return _mask; }
    void setMask(int mask) { _mask = mask; }

private:
    friend class Quenda::Component;
    MagnetComponent() = default;

    float _force = 0;
    float _distance = 0;
    int _mask = 0;
};
