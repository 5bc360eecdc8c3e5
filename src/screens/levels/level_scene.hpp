#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/scene.hpp"
#include "screens/levels/planet.hpp"

class LevelProperty;
class WorldProperty;

// The world and level selection: the bar of worlds, the ship over the current world's planet, and
// the side buttons. A tap on an unlocked pin opens that level's preparation; a world icon swaps
// planets under the lock rules. Once an exit or a switch starts, taps wait until it is over.
class LevelScene : public engine::Layer {
public:
    static constexpr const char* FONT = "Big_Bottom_Cartoon.ttf";
    static constexpr const char* CURRENT_WORLD_KEY = "currentWorld";
    static constexpr float EXIT_SECONDS = 0.5f;

    static engine::RefPtr<engine::Scene> createScene(bool fromMenu);
    static engine::RefPtr<LevelScene> create(bool fromMenu);
    // The world a fresh screen shows: the current level's, else the stored one, else the first.
    static WorldProperty* initialWorld();
    // The level a planet of `world` turns to when the screen opens or switches to it.
    static LevelProperty* initialLevel(WorldProperty& world, bool switching);

    Planet* getPlanet() const { return _planet.get(); }
    WorldProperty* getWorld() const { return _world; }
    bool isLeaving() const { return _leaving; }
    // The last lock alert's text, empty when none was shown.
    const std::string& getLastAlert() const { return _lastAlert; }

    void onLevelSelected(LevelProperty* level);
    void switchPlanet(WorldProperty* world);
    void shareTwitter();
    void shareFacebook();
    // Named side buttons and world icons ("world-ID") as a tap runs them.
    bool pressButton(const std::string& name);

    void onEnter() override;
    void onExit() override;

private:
    struct Target {
        std::string name;
        engine::RefPtr<engine::Node> node;
        std::function<void()> action;
    };

    LevelScene() = default;
    bool init(bool fromMenu);
    void addWorldBar();
    void addShip();
    void initPlanet();
    void addSideButtons();
    void addSideButton(const std::string& name, const std::string& frames, float scale, const engine::Vec2& at,
                       const char* event, std::function<void()> action);
    void allIntoStage(bool fromMenu);
    void allOffStage(std::function<void()> then);
    void retirePlanet();
    void alert(const std::string& message);
    void rewardFirstShare(const char* flag, bool& done);
    const Target* targetAt(const engine::Vec2& location) const;

    bool _fromMenu = false;
    bool _leaving = false;
    WorldProperty* _world = nullptr;  // the catalogue owns the worlds
    engine::RefPtr<Planet> _planet;
    engine::RefPtr<engine::Node> _bar;
    engine::RefPtr<engine::Node> _ship;
    std::vector<Target> _targets;
    std::vector<engine::RefPtr<engine::Node>> _sides;
    std::string _lastAlert;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touches;
};
