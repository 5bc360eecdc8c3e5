#pragma once

#include <box2d/b2_math.h>

#include "behaviour/ai_protocol.hpp"
#include "data/data_value.hpp"

class ProgressDecor;

// A coil firing electric gleams in a fixed cycle: left, up, right, down, then all four. Its charge
// shows on its Progress decoration when it has one. The data script is not run.
class AiTesla : public AiProtocol {
public:
    enum Direction { LEFT, UP, RIGHT, DOWN };
    static constexpr int ALL_FOUR = 4;

    using AiProtocol::AiProtocol;

    void init() override;
    void update(float dt) override;

    float getTimer() const { return _timer; }
    float getCooldown() const { return _cooldown; }
    int getStep() const { return _step; }

private:
    void fire(Quenda::Entity& entity, Direction direction);
    // Built from an inline prototype; none (one data error) when it is empty or cannot be built.
    engine::RefPtr<Quenda::Entity> build(const DataMap& prototype, const char* key, const DataMap* instance);
    // The coil's progress bar, looked up until found: the decorations are built after the behaviour.
    ProgressDecor* progress(Quenda::Entity& entity);

    DataMap _horizontal, _vertical, _ball;
    float _cooldown = 1, _offsetHor = 1, _offsetVer = 1, _maxLength = 1;
    float _timer = 0;
    int _step = 0;
    engine::WeakRef<engine::Ref> _progressLife;
    ProgressDecor* _progress = nullptr;
    bool _reported[3] = {false, false, false};
};
