#pragma once

#include "behaviour/ai_protocol.hpp"

// A walking robot dog: turns at ledges and obstacles every quarter second, barks a "woof" every two.
class AiRobodog : public AiProtocol {
public:
    static constexpr float SPEED = 1.5f;
    static constexpr float PATROL_SECONDS = 0.25f;
    static constexpr float BARK_SECONDS = 2.0f;
    static constexpr const char* WOOF = "woof";

    using AiProtocol::AiProtocol;

    void begin() override;
    void update(float dt) override;

private:
    void patrol(Quenda::Entity& entity);
    void bark(Quenda::Entity& entity);

    float _patrol = 0;
    float _bark = 0;
};
