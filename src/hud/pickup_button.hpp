#pragma once

#include <functional>

#include "engine/scene/label.hpp"
#include "engine/scene/sprite.hpp"
#include "lirana/button.hpp"
#include "progression/player_manager.hpp"

// One shop item carried into the level: its picture in a bubble with the count left. A tap lifted
// inside spends one when the game driver uses the item; the last one spent fades the button away.
class PickupButton : public Lirana::Button {
public:
    static constexpr const char* BUBBLE_FRAME = "bubble0.png";
    static constexpr const char* BUBBLE_BURST_IMAGE = "bubble-item";
    static constexpr const char* CIRCLE_FRAME = "mirel/circle.png";
    static constexpr const char* FONT = "TwCenMT-Condensed-ExtraBold.ttf";
    static constexpr float SCALE = 0.7f;

    // Whether the level took the item; the game driver's by default.
    using Use = std::function<bool(const PickupProperty* item)>;

    // None (and a data error) when the item is unknown or its picture is missing.
    static engine::RefPtr<PickupButton> create(PlayerManager::PickupInstance* instance, Use use = nullptr);

    // A touch lifted inside with items left: spend one if the driver takes it.
    void onTouch();

    PlayerManager::PickupInstance* getInstance() const { return _instance.get(); }
    engine::Label* getCountLabel() const { return _count.get(); }
    engine::Sprite* getBubble() const { return _bubble.get(); }

private:
    PickupButton() = default;
    bool initWithInstance(PlayerManager::PickupInstance* instance, const engine::RefPtr<engine::SpriteFrame>& frame,
                          Use use);
    void addDecorations();
    void spent();
    static void logUse(const std::string& id);

    engine::RefPtr<PlayerManager::PickupInstance> _instance;
    Use _use;
    engine::WeakRef<engine::Sprite> _bubble;
    engine::WeakRef<engine::Label> _count;
};
