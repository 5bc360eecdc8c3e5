#pragma once

#include "engine/scene/node.hpp"
#include "engine/scene/sprite.hpp"

namespace Mirel::Components {

// The ink of a touched surface: a circle that grows from the touch to cover the surface and fades,
// over a faint highlight held while the press lasts. Mixed into the two ripple nodes.
class RippleProtocol {
public:
    static constexpr const char* CIRCLE_FILENAME = "mirel/circle.png";
    static constexpr int GROW_TAG = 340;
    static constexpr int FADE_TAG = 350;
    static constexpr int HIGHLIGHT_IN_TAG = 440;
    static constexpr int HIGHLIGHT_OUT_TAG = 450;
    static constexpr float GROW_SECONDS = 0.4f;
    static constexpr uint8_t CIRCLE_OPACITY = 48;
    static constexpr uint8_t HIGHLIGHT_OPACITY = 32;

    virtual ~RippleProtocol() = default;

    // Starts a circle at `point` (in the ripple's space) growing to cover the ripple from its centre.
    void showCircle(const engine::Vec2& point);
    // Fades the circle out now.
    void hideCircle();
    void highlightIn();
    // Holds the highlight while the circle still grows, then fades it.
    void highlightOut();

    float getStartScale() const { return _startScale; }
    float getEndScale() const { return _endScale; }
    // How long the circle still grows; below 0 once it has finished.
    float getRemainingTime() const { return _remainingTime; }
    bool isHighlightEnabled() const { return _highlightEnabled; }
    void setHighlightEnabled(bool enabled) { _highlightEnabled = enabled; }
    engine::Sprite* getCircle() const { return _circle.get(); }
    engine::Node* getHighlight() const { return _highlight.get(); }
    bool isGrowing() const;

protected:
    // False when the circle picture is missing.
    bool initRipple(engine::Node* owner, const engine::RefPtr<engine::Node>& highlight);
    // Scales for a new size, the highlight fitted to it.
    void resizeRipple(const engine::Size& size);
    void tick(float dt) { _remainingTime -= dt; }

private:
    engine::Node* _owner = nullptr;
    engine::RefPtr<engine::Sprite> _circle;
    engine::RefPtr<engine::Node> _highlight;
    float _startScale = 0;
    float _endScale = 0;
    float _remainingTime = 0;
    bool _highlightEnabled = true;
};

// The ripple of a square surface: its highlight is a plain rectangle.
class NormalRipple : public engine::Node, public RippleProtocol {
public:
    static engine::RefPtr<NormalRipple> create(const engine::Size& size);
    void setContentSize(const engine::Size& size) override;
    void update(float dt) override { tick(dt); }

protected:
    NormalRipple() = default;
};

// The ripple of a rounded card: its highlight is the card's shape.
class RoundedRipple : public engine::Node, public RippleProtocol {
public:
    static engine::RefPtr<RoundedRipple> create(const engine::Size& size);
    void setContentSize(const engine::Size& size) override;
    void update(float dt) override { tick(dt); }

protected:
    RoundedRipple() = default;
};

}  // namespace Mirel::Components
