#pragma once

#include <box2d/b2_body.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

// What a moving platform did over time: runs of frames at one speed along its axis.
namespace mover_test {

struct Span {
    float speed;    // m/s along the axis
    float seconds;  // how long
};

inline std::ostream& operator<<(std::ostream& out, const Span& s) {
    return out << "{" << s.speed << " m/s, " << s.seconds << " s}";
}

// A platform's speed along its axis after each frame.
struct Track {
    b2Body* body;
    bool horizontal;
    std::vector<float> speeds;

    void sample() {
        const b2Vec2 v = body->GetLinearVelocity();
        speeds.push_back(horizontal ? v.x : v.y);
    }
    std::vector<Span> spans(float dt = 1.0f / 60) const {
        std::vector<Span> out;
        for (float speed : speeds) {
            if (out.empty() || std::fabs(out.back().speed - speed) > 1e-3f) out.push_back({speed, 0});
            out.back().seconds += dt;
        }
        return out;
    }
};

// Runs `frame` for the seconds given, sampling every track after each frame.
inline void record(std::vector<Track*> tracks, float seconds, const std::function<void()>& frame,
                   float dt = 1.0f / 60) {
    for (int i = 0; i < int(std::lround(seconds / dt)); ++i) {
        frame();
        for (Track* t : tracks) t->sample();
    }
}

}  // namespace mover_test
