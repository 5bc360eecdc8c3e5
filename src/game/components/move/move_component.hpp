#pragma once

#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "quenda/component.hpp"

// A steady drift of an entity's node (clouds, decorations): no body, only the node moves.
class MoveComponent : public Quenda::Component {
    QUENDA_CLASS_NAME(MoveComponent)
public:
    static constexpr const char* KIND = "move";
    // Metres per second; a drift this fast would leave any level in a frame.
    static constexpr float MAX_SPEED = 1000.0f;

    // Speeds in m/s, clamped to ±MAX_SPEED; a value that is not finite reads 0.
    static engine::RefPtr<MoveComponent> create(float vx = 0, float vy = 0);
    bool init(float vx, float vy);

    // "vx" and "vy" of the prototype's "move" record.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    static void registerKind();

    float getVx() const { return _vx; }
    float getVy() const { return _vy; }
    void setVelocity(float vx, float vy);

private:
    friend class Quenda::Component;
    MoveComponent() = default;

    float _vx = 0;
    float _vy = 0;
};
