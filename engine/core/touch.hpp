/*
 * Holds a touch's id with its current, previous and starting locations; moveTo shifts current into
 * previous and leaves the start alone.
 */
#pragma once

#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"

namespace engine {

// One finger on the screen, from down to up; locations in design units.
class Touch : public Ref {
public:
    static RefPtr<Touch> create(int id, const Vec2& location) { return RefPtr<Touch>(new Touch(id, location)); }

    int getId() const { return _id; }
    Vec2 getLocation() const { return _location; }
    Vec2 getPreviousLocation() const { return _previous; }
    Vec2 getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _location - _previous; }

    void moveTo(const Vec2& location) {
        // Must come first: moving from (10, 10) to (13, 14) then gives a delta of (3, 4), not
        // zero.
        _previous = _location;
        _location = location;
    }

private:
    Touch(int id, const Vec2& location) : _id(id), _location(location), _previous(location), _start(location) {}
    int _id;
    Vec2 _location, _previous, _start;
};

}  // namespace engine
