#pragma once

#include "engine/assets/sprite_frame.hpp"
#include "engine/base/color.hpp"
#include "engine/scene/clipping_node.hpp"
#include "engine/scene/node.hpp"
#include "mirel/shadows/shadow_layer.hpp"

namespace Mirel::Components {

// A flat card, rounded or square, of one colour, with an optional soft shadow under it. What is put
// "on" the paper goes into its clip rectangle and is clipped to the paper's shape. Anchored at its
// middle.
class Paper : public engine::Node {
public:
    static constexpr const char* CARD_LOW_FILENAME = "mirel/card-low.9.png";
    static constexpr const char* CARD_MEDIUM_FILENAME = "mirel/card-medium.9.png";
    static constexpr const char* CARD_HIGH_FILENAME = "mirel/card-high.9.png";
    static constexpr int CLIP_Z = 1;

    // None when a picture it needs is missing.
    static engine::RefPtr<Paper> create(const engine::Size& size, bool rounded, const engine::Color3B& color);

    // The card picture for the screen's density, and its insets.
    static engine::RefPtr<engine::SpriteFrame> getRoundedNinePatchFrame(engine::Rect& insets);
    // The density the card is chosen by: the device's dots per inch times frame width / design width.
    static float screenDensity();

    virtual bool init(const engine::Size& size, bool rounded, const engine::Color3B& color);
    void setContentSize(const engine::Size& size) override;

    bool isShadowEnabled() const { return _shadow != nullptr; }
    // Keeps an existing shadow as it is.
    void enableShadow(int depth);
    void disableShadow();
    // 0 without a shadow; the setters then do nothing.
    int getShadowDepth() const { return _shadow ? _shadow->getDepth() : 0; }
    void setShadowDepth(int depth);
    void changeShadowDepth(int depth, float duration);

    bool isRounded() const { return _rounded; }
    engine::ClippingNode* getClipRectangle() const { return _clip.get(); }
    engine::Node* getBackground() const { return _background.get(); }
    Shadow::ShadowLayer* getShadow() const { return _shadow.get(); }

protected:
    Paper() = default;

    bool _rounded = false;
    engine::RefPtr<engine::ClippingNode> _clip;
    engine::RefPtr<engine::Node> _background;
    engine::RefPtr<Shadow::ShadowLayer> _shadow;
};

}  // namespace Mirel::Components
