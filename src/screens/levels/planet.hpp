#pragma once

#include <functional>
#include <vector>

#include "engine/core/event_listener.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/sprite.hpp"

class LevelProperty;
class WorldProperty;

namespace engine {
class Touch;
}

// The planet of one world: its picture, a pin per level (number, egg marks) and the highlight over
// the level shown. A finger turns it; on release it snaps to the nearest pin or is flung. A tap on an
// unlocked pin selects that level. Pins, turning to a level and snapping share one step (360 / n).
class Planet : public engine::Node {
public:
    using LevelCallback = std::function<void(LevelProperty*)>;
    static constexpr int SNAP_TAG = 86435;
    static constexpr int FLING_TAG = 32312;
    static constexpr float SCROLL_THRESHOLD = 10;
    // Closer to the centre than this, a touch has no usable angle.
    static constexpr float DEAD_RADIUS = 4;
    static constexpr float PIN_BUTTON = 64;

    // Where a rotation settles: the rotation to turn to (near the current one) and the level index.
    struct Snap {
        float rotation = 0;
        int index = 0;
    };
    static Snap snapOf(float rotation, int levels);
    // Seconds a snap of `degrees` takes.
    static float snapSeconds(float degrees);
    // The wrapped step between two angles (radians), in degrees within -180..180.
    static float stepDegrees(float from, float to);
    // The unlocked count a planet uses: within 1..levels.
    static int unlockedOf(const WorldProperty& world);

    // Null (a data error) for a world without levels.
    static engine::RefPtr<Planet> create(WorldProperty* world, LevelCallback onSelected, LevelCallback onActive);

    WorldProperty* getWorld() const { return _world; }
    LevelProperty* getActiveLevel() const;
    int getLevelCount() const { return int(_pins.size()); }
    float getStep() const { return 360.0f / float(_pins.size()); }
    engine::Node* getPin(int index) const;
    engine::Node* getHighlight() const { return _highlight.get(); }
    bool isTracking() const { return _tracking; }
    bool isMoving() const { return _moving; }

    void turnToLevel(LevelProperty* level);
    void turnToNearestLevel(bool animated);
    void stopTurningToNearestLevel();
    void startMotion(float degreesPerSecond);
    void stopMotion();

    // Touches in world space, as the planet's own listener hands them; tests call them directly.
    bool touchBegan(const engine::Vec2& location);
    void touchMoved(const engine::Vec2& location);
    void touchEnded(const engine::Vec2& location);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

private:
    Planet() = default;
    bool init(WorldProperty* world, LevelCallback onSelected, LevelCallback onActive);
    void addPin(LevelProperty& level, int index, float radius);
    void addEggs(engine::Node& pin, const engine::Vec2& label, int bestEggs);
    void addDecorations(float radius);
    void setPinState(int index, bool active);
    void arrive(int index);
    bool angleAt(const engine::Vec2& location, float& angle) const;
    int pinAt(const engine::Vec2& location) const;

    WorldProperty* _world = nullptr;  // the catalogue owns it for the life of the screen
    LevelCallback _onSelected;
    LevelCallback _onActive;
    engine::RefPtr<engine::Node> _picture;
    std::vector<engine::RefPtr<engine::Node>> _pins;
    std::vector<LevelProperty*> _levels;
    engine::RefPtr<engine::Node> _highlight;
    int _active = -1;
    int _unlocked = 1;
    engine::Vec2 _centre;
    bool _tracking = false;
    bool _moving = false;
    bool _dragged = false;
    int _pressedPin = -1;
    engine::Vec2 _touchStart;
    float _previousAngle = 0;
    float _segmentStart = 0;
    float _lastStep = 0;
    // Engine time (seconds) the planet has run: idle frames cost nothing, unlike processor time.
    double _clock = 0;
    double _lastMoveTime = 0;
    double _touchStartTime = 0;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touches;
};
