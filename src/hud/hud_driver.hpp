#pragma once

#include <string>

#include "engine/base/ref.hpp"
#include "engine/base/singleton.hpp"
#include "engine/scene/label.hpp"
#include "game/driver/driver_protocol.hpp"

// The heads-up display of a level: the time left, lives, coins and shurikens, shown from the player
// manager's counts in a node of the game scene. Also asks the host to vibrate.
class HudDriver : public engine::Ref, public engine::Singleton<HudDriver>, public DriverProtocol {
public:
    static constexpr const char* FONT = "Big_Bottom_Cartoon.ttf";
    static constexpr const char* NODE_NAME = "hud";
    // Action tag of a label change that waits for its effect to arrive.
    static constexpr int DELAYED_CHANGE_TAG = 1991;
    static constexpr float DELAYED_CHANGE_SECONDS = 1.0f;

    // Builds the labels in a new node under `parent`, on the visible area; replaces earlier ones.
    void initElements(engine::Node* parent);

    // DriverProtocol: `start` shows the counts, `clean` forgets the elements.
    void start() override;
    void clean() override;

    // Whole seconds left as "m:ss"; the last five pulse.
    void updateTime(float secondsLeft);
    void updateLives();
    // One second later, when the coin's flight would arrive, with the count of the moment of the call.
    void updateCoins();
    // At once when the count fell or stayed, one second later when it grew.
    void updateShurikens();
    // No score is shown during play.
    void updateScore() {}
    // The egg count; `from` (screen) is where the egg was taken.
    void updateEggs(const engine::Vec2& from);
    // A mark flying from a taken coin's or shuriken's screen position to its counter, then gone.
    void showCoinFx(const engine::Vec2& from);
    void showShurikenFx(const engine::Vec2& from);

    // Sends the vibration request when the player's setting allows it.
    static void vibrateDevice();

    engine::Node* getNode() const { return _node.get(); }
    engine::Label* getTimeLabel() const { return _time.get(); }
    engine::Label* getLivesLabel() const { return _lives.get(); }
    engine::Label* getCoinsLabel() const { return _coins.get(); }
    engine::Label* getShurikensLabel() const { return _shurikens.get(); }
    engine::Label* getEggsLabel() const { return _eggs.get(); }

private:
    friend class engine::Singleton<HudDriver>;
    HudDriver() = default;
    void flyTo(engine::Label* counter, const engine::Vec2& from, const char* name);

    engine::WeakRef<engine::Node> _node;
    engine::WeakRef<engine::Label> _time;
    engine::WeakRef<engine::Label> _lives;
    engine::WeakRef<engine::Label> _coins;
    engine::WeakRef<engine::Label> _shurikens;
    engine::WeakRef<engine::Label> _eggs;
    int _shownShurikens = 0;
};
