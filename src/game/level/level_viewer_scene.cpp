/*
 * Loads a map, shows it through a MapLayer in viewer mode and pans that layer sideways, reversing
 * at each end. Everything is built before the scene object is made, so a level that fails to load
 * gives a null scene. The layer's own position holds the scroll state: each update reads it, moves
 * it through the camera's clamp and then lines the parallax layers up with it.
 */
#include "game/level/level_viewer_scene.hpp"

#include <cmath>

#include "data/data_error.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/tiled/tmx_tiled_map.hpp"
#include "game/level/map_layer.hpp"
#include "lirana/visible_view.hpp"

using Lirana::VisibleView;

engine::RefPtr<engine::Scene> LevelViewerScene::createScene(const std::string& mapFile) {
    engine::RefPtr<LevelViewerScene> viewer(new LevelViewerScene());
    if (!viewer->init() || !viewer->build(mapFile)) return nullptr;
    auto scene = engine::Scene::create();
    scene->addChild(viewer);
    return scene;
}

bool LevelViewerScene::build(const std::string& mapFile) {
    std::string error;
    engine::RefPtr<engine::TMXTiledMap> map = engine::TMXTiledMap::create(mapFile, &error);
    if (!map) {
        reportDataError(mapFile, "", error.empty() ? "cannot be read" : error);
        return false;
    }
    _map = MapLayer::create(map, engine::Vec2(144, 960), mapFile);
    if (!_map) return false;
    // This must come before the layer enters a running scene, because MapLayer::onEnter reads the
    // flag to start just the entity world instead of the whole driver.
    _map->setViewerMode(true);
    auto colour = engine::LayerColor::create(_map->getBackgroundColor(), VisibleView::_width, VisibleView::_height);
    colour->setPosition(engine::Vec2(VisibleView::_x, VisibleView::_y));
    addChild(colour, -1);
    addChild(_map, 0);
    if (engine::ParticleSystem* fx = _map->getBackgroundEffect())
        addChild(engine::RefPtr<engine::Node>(fx), fx->getLocalZOrder());
    // Start where a player starts: the hero a third into the view, a quarter up.
    const engine::Vec2 start = _map->getHeroStart();
    LevelCamera& camera = _map->getCamera();
    _map->setPosition(camera.clampPosition(engine::Vec2(VisibleView::_x + VisibleView::_width / 3 - start.x,
                                                        VisibleView::_y + VisibleView::_height / 4 - start.y)));
    _map->updateParallaxLayers();
    return true;
}

void LevelViewerScene::onEnter() {
    engine::Layer::onEnter();
    scheduleUpdate();
}

void LevelViewerScene::onExit() {
    unscheduleUpdate();
    engine::Layer::onExit();
}

void LevelViewerScene::update(float dt) {
    if (!_map) return;
    LevelCamera& camera = _map->getCamera();
    const float before = _map->getPositionX();
    // With dt = 1/60 the step is 360 / 60 = 6 pixels; the direction flips once the clamp cuts a
    // step below half a pixel.
    const float x = camera.clampX(before + _direction * PAN_SPEED * dt);
    _map->setPositionX(x);
    // At either end of the map the clamp holds the layer: turn round.
    if (std::abs(x - before) < 0.5f) _direction = -_direction;
    _map->updateParallaxLayers();
}
