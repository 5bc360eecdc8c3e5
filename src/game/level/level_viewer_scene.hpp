#pragma once

#include <string>

#include "engine/scene/scene.hpp"

class MapLayer;

// Shows a level without playing it: its background colour, layers and effect, entity systems running,
// no physics; the view pans to the map's right end and back through the camera's clamp and parallax.
class LevelViewerScene : public engine::Layer {
public:
    static constexpr float PAN_SPEED = 360.0f;  // pixels a second

    // A scene holding the viewer, or none (the map's error is logged) when the level cannot be built.
    static engine::RefPtr<engine::Scene> createScene(const std::string& mapFile);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    MapLayer* getMapLayer() const { return _map.get(); }

private:
    LevelViewerScene() = default;
    bool build(const std::string& mapFile);

    engine::RefPtr<MapLayer> _map;
    float _direction = -1;  // the layer moves left: the view goes right
};
