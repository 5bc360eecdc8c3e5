#pragma once

#include "screens/dialog_layer.hpp"

// The level is won: its title by the eggs collected, the eggs popping in, coins gained and power
// points, share (the first press in the dialog pays a coin bonus), restart, levels and next. When the
// attempt completed a mission for the first time, the missions dialog comes first.
class WinLayer : public DialogLayer {
public:
    static constexpr int Z_ORDER = 100;
    static constexpr const char* TITLE = "Level Cleared";

    static engine::RefPtr<WinLayer> create(EndActions actions, MissionFlags earlier = {});
    static const char* titleFor(int eggs);
    // The bonus the first share pays: a twentieth of the coins gained, at least one.
    static int shareBonus(int coinsGained) { return coinsGained / 20 > 1 ? coinsGained / 20 : 1; }

    bool isShareEnabled() const { return _shareEnabled; }
    int getShownCoins() const { return _shownCoins; }

    void onEnter() override;
    void onExit() override;

protected:
    void present() override;

private:
    WinLayer() : DialogLayer(Z_ORDER) {}
    bool init(EndActions actions, MissionFlags earlier);
    void layoutRewards(engine::Node& panel);
    void popEggs();
    void startPresentation();
    void share();

    EndActions _actions;
    MissionFlags _earlier{};
    bool _missionsFirst = false;
    bool _bonusPaid = false;
    bool _shareEnabled = true;
    int _shownCoins = 0;
    engine::RefPtr<engine::Label> _coins;
};

// Rotating lights behind a result panel, as the win and seasonal dialogs show them.
namespace ResultLights {
void add(engine::Node& layer);
void start(engine::Node& layer);
}  // namespace ResultLights
