#pragma once

#include <box2d/b2_math.h>

#include <vector>

#include "behaviour/ai_protocol.hpp"

class b2Body;

// A spark crawling around the outline of the platform it starts on: at its first update it lays out
// up to four corners; at each check it takes the corner whose trigger holds it.
class AiElectric : public AiProtocol {
public:
    struct Corner {
        b2Vec2 lower;  // trigger rectangle: lower-left corner and size
        b2Vec2 size;
        b2Vec2 exit;
        float angle = 0;
        b2Vec2 velocity;
        bool contains(const b2Vec2& p) const {
            return p.x >= lower.x && p.x <= lower.x + size.x && p.y >= lower.y && p.y <= lower.y + size.y;
        }
    };

    using AiProtocol::AiProtocol;

    void init() override;
    void update(float dt) override;

    const std::vector<Corner>& getPath() const { return _path; }
    bool isPathBuilt() const { return _built; }
    int getLastCorner() const { return _last; }

private:
    void buildPath(const b2Body& body);
    void check(Quenda::Entity& entity, b2Body& body);

    b2Vec2 _size{1, 1};
    float _velocity = 1;
    float _interval = 1;
    float _timer = 0;
    b2Vec2 _current{0, 0};
    std::vector<Corner> _path;
    bool _built = false;
    int _last = -1;
};
