#pragma once

#include <bitset>
#include <string>

#include "engine/core/key_code.hpp"
#include "engine/scene/scene.hpp"
#include "hud/controls/control_handle.hpp"

class MapLayer;

namespace engine {
class EventListenerKeyboard;
}

// How the player steers: only the custom layout is built by the game.
enum class ControlMode { SIMPLE = 0, ENHANCED = 1, GESTURE = 2, CUSTOM = 3 };

// The scene of one level: the map layer, its background colour and effect, the heads-up display and the
// controls; keys A, D, W and space steer the hero; back (its entry on the back-key stack) and going to
// the background pause.
class MainGameScene : public engine::Layer {
public:
    static constexpr int TAG = 4953765;
    static constexpr float HERO_START_X = 144, HERO_START_Y = 960;
    static constexpr size_t KEY_SLOTS = 512;

    // A scene holding the level, or none when the map cannot be loaded or the level built (reported).
    static engine::RefPtr<engine::Scene> createScene(ControlMode mode, const std::string& mapFile);
    // The game scene in the running scene, or none.
    static MainGameScene* getCurrentInstance();

    ~MainGameScene() override;
    void onEnter() override;
    void onExit() override;

    MapLayer* getMapLayer() const { return _mapLayer.get(); }
    const std::string& getMapFile() const { return _mapFile; }
    ControlMode getControlMode() const { return _mode; }
    engine::Node* getHudNode() const { return _hud.get(); }
    engine::Node* getControlsNode() const { return _controls.get(); }
    // The touch controls of the mode, or none.
    ControlHandle* getControlHandle() const { return _controlHandle.get(); }

    // The keyboard path, also for tests: a press of a key already down is a repeat, not a press.
    void onKeyPressed(engine::KeyCode key);
    void onKeyReleased(engine::KeyCode key);

private:
    MainGameScene() = default;
    bool build(ControlMode mode, const std::string& mapFile);

    ControlMode _mode = ControlMode::CUSTOM;
    std::string _mapFile;
    engine::RefPtr<MapLayer> _mapLayer;
    engine::RefPtr<engine::Node> _hud;
    engine::RefPtr<engine::Node> _controls;
    engine::RefPtr<ControlHandle> _controlHandle;  // after its node: goes first and takes its pieces out
    engine::RefPtr<engine::EventListenerKeyboard> _keyboard;
    std::bitset<KEY_SLOTS> _down;  // keys held, by code; fixed storage: a press allocates nothing
};
