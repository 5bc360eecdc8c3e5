#pragma once

#include <string>
#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/core/touch.hpp"
#include "lirana/scroll_view_protocol.hpp"

namespace testing_support {

// A scroll view that only records what elements hand it: each touch phase, in order. Its view is a
// rectangle in world coordinates. Stands in for the real scroll and paged views in tests of elements.
class RecordingScrollView : public Lirana::ScrollViewProtocol {
public:
    explicit RecordingScrollView(Orientation orientation = HORIZONTAL, float threshold = 10,
                                 engine::Rect view = engine::Rect(0, 0, 960, 640))
        : _orientation(orientation), _threshold(threshold), _view(view) {}

    void takeTouch(engine::Touch* touch, Lirana::TouchPhase phase) override {
        phases.push_back(phase);
        locations.push_back(touch->getLocation());
    }
    Orientation getOrientation() const override { return _orientation; }
    float getScrollThreshold() const override { return _threshold; }
    bool isInsideView(engine::Touch* touch) const override { return _view.containsPoint(touch->getLocation()); }

    // "BEGAN MOVED ENDED", for readable expectations.
    std::string story() const {
        static const char* const names[] = {"BEGAN", "MOVED", "ENDED", "CANCELLED", "ABANDONED"};
        std::string out;
        for (Lirana::TouchPhase p : phases) out += (out.empty() ? "" : " ") + std::string(names[int(p)]);
        return out;
    }

    std::vector<Lirana::TouchPhase> phases;
    std::vector<engine::Vec2> locations;

private:
    Orientation _orientation;
    float _threshold;
    engine::Rect _view;
};

}  // namespace testing_support
