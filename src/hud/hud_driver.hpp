#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.hpp"
#include "engine/base/singleton.hpp"
#include "engine/scene/label.hpp"
#include "game/driver/driver_protocol.hpp"

class EggDisplay;
class PickupButton;
namespace Lirana {
class TiledButton;
}

// The heads-up display of a level: coins, lives, shurikens, eggs, the time left, the pause and
// missions buttons and a button per carried shop item, built in a node of the game scene and updated
// as the encounter rules report changes. Also asks the host to vibrate.
class HudDriver : public engine::Ref, public engine::Singleton<HudDriver>, public DriverProtocol {
public:
    static constexpr const char* FONT = "Big_Bottom_Cartoon.ttf";
    static constexpr const char* NODE_NAME = "hud";
    static constexpr const char* COIN_BAR = "bar-coins.png";
    static constexpr const char* TIME_BAR = "bar-time.png";
    static constexpr const char* PAUSE_NORMAL = "btnpause-normal.png";
    static constexpr const char* PAUSE_PRESSED = "btnpause-pressed.png";
    static constexpr const char* MISSIONS_NORMAL = "btnmissions-normal.png";
    static constexpr const char* MISSIONS_PRESSED = "btnmissions-pressed.png";
    static constexpr const char* COIN_FX = "fxgold";
    static constexpr const char* SHURIKEN_FX = "fxammo";
    // Action tag of a label change that waits for its effect to arrive.
    static constexpr int DELAYED_CHANGE_TAG = 1991;
    static constexpr float DELAYED_CHANGE_SECONDS = 1.0f;
    // The item row: measured with one gap, laid out with another.
    static constexpr float ITEM_MEASURE_GAP = 24;
    static constexpr float ITEM_LAYOUT_GAP = 16;

    ~HudDriver() override;

    // Builds every element in a new node under `parent`, on the visible area; replaces earlier ones.
    void initElements(engine::Node* parent);

    // DriverProtocol: `start` shows the counts; `clean` stops pending changes and forgets the elements.
    void start() override;
    void clean() override;

    // Whole seconds left as "m:ss" (below 0 reads "0:00"); five and fewer pulse.
    void updateTime(float secondsLeft);
    void updateLives();
    // One second later, when the coin's flight arrives, with the count of the moment of the call.
    void updateCoins();
    // At once when the count fell or stayed, one second later when it grew.
    void updateShurikens();
    // No score is shown during play.
    void updateScores() {}
    void updateScore() { updateScores(); }
    // `from` (screen) is where the egg was taken.
    void updateEggs(const engine::Vec2& from);
    // Particles flying from a taken coin's or shuriken's screen position to its counter.
    void showCoinFx(const engine::Vec2& from);
    void showShurikenFx(const engine::Vec2& from);

    // Sends the vibration request when the player's setting allows it.
    static void vibrateDevice();

    engine::Node* getNode() const;
    engine::Label* getTimeLabel() const;
    engine::Label* getLivesLabel() const;
    engine::Label* getCoinsLabel() const;
    engine::Label* getShurikensLabel() const;
    EggDisplay* getEggDisplay() const;
    Lirana::TiledButton* getPauseButton() const;
    Lirana::TiledButton* getMissionsButton() const;
    std::vector<PickupButton*> getPickupButtons() const;
    // {"coins":"12","lives":"3","shurikens":"9","time":"0:15","eggs":[1,0,0] or "2","items":{"ice":1}};
    // empty without a display.
    std::string describe() const;

    class Impl;

private:
    friend class engine::Singleton<HudDriver>;
    HudDriver();

    std::unique_ptr<Impl> _impl;
};
