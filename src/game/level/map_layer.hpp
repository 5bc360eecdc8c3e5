#pragma once

#include <array>
#include <set>
#include <string>

#include "engine/base/color.hpp"
#include "engine/scene/scene.hpp"
#include "game/components/render/level_view.hpp"
#include "game/level/level_camera.hpp"

class GameDriver;

namespace engine {
class ParticleSystem;
class TMXTiledMap;
}  // namespace engine

// The layer of one level: the map and everything built from it (platforms, zones, walls, entities, the
// hero, eggs, coins, parallax backgrounds, overlays, the background effect). It prepares the level's game
// driver and gives it up when it goes; the camera moves it under the screen.
class MapLayer : public engine::Layer, public LevelView {
public:
    static constexpr int PARALLAX_COUNT = 4;
    static constexpr const char* DEFAULT_BACKGROUND_PREFIX = "babyland/meadow/";
    // A sky blue behind levels whose description names no colour.
    static constexpr engine::Color4B DEFAULT_BACKGROUND_COLOR{120, 200, 255, 255};

    struct Parallax {
        engine::RefPtr<engine::Node> node;
        engine::Vec2 offset;
        engine::Vec2 factor;  // ratio − 1 on each axis
    };

    // Builds the whole level or answers none (after one data error); a failure cleans and frees the driver
    // it prepared. `mapFile` names the map in messages.
    static engine::RefPtr<MapLayer> create(const engine::RefPtr<engine::TMXTiledMap>& map,
                                           const engine::Vec2& heroStart, const std::string& mapFile = "");
    ~MapLayer() override;

    // The background prefix of the levels built next (the level record's "bg"); until worlds exist an
    // empty prefix takes the map's own "bg" property, else the default.
    static void setBackgroundPrefix(const std::string& prefix);
    static const std::string& getBackgroundPrefix();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // A viewer shows the level without playing it: entity systems run, physics and the driver do not.
    void setViewerMode(bool viewer) { _viewer = viewer; }
    bool isViewerMode() const { return _viewer; }

    // LevelView.
    engine::Node* getLevelNode() override { return this; }
    bool isCatchingUp() const override { return _camera.fastCatchUp; }

    engine::TMXTiledMap* getTiledMap() const { return _map.get(); }
    const std::string& getMapFile() const { return _mapFile; }
    GameDriver* getDriver() const { return _driver.get(); }
    const engine::Vec2& getHeroStart() const { return _heroStart; }
    void setHeroStart(const engine::Vec2& p) { _heroStart = p; }
    const engine::Color4B& getBackgroundColor() const { return _backgroundColor; }
    engine::ParticleSystem* getBackgroundEffect() const { return _backgroundEffect.get(); }
    engine::Node* getOverlayNode() const { return _overlay.get(); }
    engine::Node* getBackgroundRoot() const { return _backgroundRoot.get(); }
    const std::array<Parallax, PARALLAX_COUNT>& getParallaxLayers() const { return _parallax; }

    // True the first time this level is told the text: what it cannot build yet is said once.
    bool isFirstMention(const std::string& text) { return _saidSkipped.insert(text).second; }

    LevelCamera& getCamera() { return _camera; }
    void triggerScreenUpdate() { _camera.triggerScreenUpdate(); }
    void setBossMode(bool on) { _camera.bossMode = on; }
    void updateParallaxLayers();

private:
    friend class LevelBackground;
    friend class LevelObjects;
    MapLayer() = default;
    bool build(const engine::RefPtr<engine::TMXTiledMap>& map, const engine::Vec2& heroStart);
    void buildHero();
    void attachHeroSprite();
    // Gives up the driver: frees the singleton only if it is still this layer's, and cleans it.
    void releaseDriver();

    engine::RefPtr<engine::TMXTiledMap> _map;
    std::string _mapFile;
    engine::Vec2 _heroStart;
    engine::RefPtr<GameDriver> _driver;
    std::array<Parallax, PARALLAX_COUNT> _parallax;
    engine::RefPtr<engine::ParticleSystem> _backgroundEffect;
    engine::Color4B _backgroundColor = DEFAULT_BACKGROUND_COLOR;
    engine::RefPtr<engine::Node> _overlay;
    engine::RefPtr<engine::Node> _backgroundRoot;
    engine::RefPtr<engine::Node> _heroNode;
    LevelCamera _camera;
    std::set<std::string> _saidSkipped;  // kinds this build cannot make yet, said once
    bool _viewer = false;
    bool _updating = false;
};
