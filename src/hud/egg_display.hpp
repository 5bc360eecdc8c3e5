#pragma once

#include <string>
#include <vector>

#include "engine/base/ref.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/sprite.hpp"

// The eggs of a level in the heads-up display: built once in the HUD node, then told where each
// taken egg was so that a copy can fly to its place.
class EggDisplay {
public:
    static constexpr const char* BAR_FRAME = "bar-eggs.png";
    static constexpr const char* NORMAL_EGG = "hud-egg";
    // The flight of a taken egg; `clean` stops it with the rest.
    static constexpr int FLIGHT_TAG = 123;

    virtual ~EggDisplay();
    // False when the egg animation is unknown (a data error is logged and nothing is built).
    virtual bool init(const std::string& animation, engine::Node* hud) = 0;
    // `from` is the taken egg's screen position.
    virtual void updateEggs(const engine::Vec2& from) = 0;
    // Stops every pending flight and fade.
    virtual void stop() = 0;
    // For the runner's summary: the slots' opacities, or the counter's text.
    virtual std::string describe() const = 0;

protected:
    // The bar's centre x; also places the slots and the counter.
    static float barX();
    static float barY();
    // Adds the bar; false (a data error) when its frame is missing.
    static bool addBar(engine::Node* hud);
    // A sprite on the animation's first frame, not running; none (a data error) when unknown.
    static engine::RefPtr<engine::Sprite> firstFrame(const std::string& animation);
    // A dim copy of the egg at the taken egg's place, grown in; none without a HUD.
    engine::RefPtr<engine::Sprite> launch(const engine::Vec2& from);

    engine::WeakRef<engine::Node> _hud;
    std::string _animation;
    std::vector<engine::WeakRef<engine::Node>> _flying;
};

// Three dim egg slots that light one by one.
class NormalEggDisplay : public EggDisplay {
public:
    static constexpr int SLOTS = 3;
    static constexpr uint8_t DIM = 52;

    bool init(const std::string& animation, engine::Node* hud) override;
    void updateEggs(const engine::Vec2& from) override;
    void stop() override;
    std::string describe() const override;
    engine::Sprite* getSlot(int i) const { return i >= 0 && i < SLOTS ? _slots[i].get() : nullptr; }

private:
    engine::WeakRef<engine::Sprite> _slots[SLOTS];
};

// A level's own egg: one animated egg and a counter beside it.
class SpecialEggDisplay : public EggDisplay {
public:
    static constexpr const char* FONT = "TwCenMT-Condensed-ExtraBold.ttf";

    bool init(const std::string& animation, engine::Node* hud) override;
    void updateEggs(const engine::Vec2& from) override;
    void stop() override;
    std::string describe() const override;
    engine::Label* getCounter() const { return _counter.get(); }

private:
    engine::WeakRef<engine::Sprite> _egg;
    engine::WeakRef<engine::Label> _counter;
};
