/*
 * Builds a card from a coloured background and a clip node of the same size, with an optional
 * shadow below them. init creates the two parts and then runs setContentSize, which sizes and
 * centres whatever parts exist; later resizes take the same path. A rounded card stretches a
 * nine-patch picture picked by screen density, a square one uses a plain sprite.
 */
#include "mirel/components/paper.hpp"

#include "engine/core/director.hpp"
#include "engine/platform/device.hpp"
#include "lirana/nine_patch_sprite.hpp"
#include "mirel/common/resources.hpp"
#include "mirel/components/helpers/normal_rectangle.hpp"
#include "mirel/components/helpers/rounded_rectangle.hpp"

namespace Mirel::Components {

using engine::RefPtr;
using engine::Size;

RefPtr<Paper> Paper::create(const Size& size, bool rounded, const engine::Color3B& color) {
    RefPtr<Paper> paper(new Paper());
    return paper->init(size, rounded, color) ? paper : nullptr;
}

float Paper::screenDensity() {
    auto* director = engine::Director::getInstance();
    const float design = director->getDesignResolutionSize().width;
    const float frame = director->getFrameSize().width;
    // At 160 dpi, a frame 1080 wide over a design 720 wide gives 160 * 1.5 = 240, which picks the
    // high card; without a design width the result is 0, which picks the low one.
    return design > 0 ? static_cast<float>(engine::Device::getDPI()) * (frame / design) : 0;
}

RefPtr<engine::SpriteFrame> Paper::getRoundedNinePatchFrame(engine::Rect& insets) {
    const float density = screenDensity();
    const char* file = CARD_HIGH_FILENAME;
    engine::Rect chosen(4, 4, 8, 8);
    if (density <= 120) {
        file = CARD_LOW_FILENAME;
        chosen = engine::Rect(2, 2, 4, 4);
    } else if (density <= 180) {
        file = CARD_MEDIUM_FILENAME;
        chosen = engine::Rect(3, 3, 10, 10);
    }
    auto frame = Common::frameNamed(file);
    // The insets are written only when the frame is found, so a caller has to test the frame
    // before using them.
    if (frame) insets = chosen;
    return frame;
}

bool Paper::init(const Size& size, bool rounded, const engine::Color3B& color) {
    if (!Node::init()) return false;
    _rounded = rounded;
    if (rounded) {
        _clip = Helpers::RoundedRectangle::create(size);
        engine::Rect insets;
        auto frame = getRoundedNinePatchFrame(insets);
        // A missing picture leaves the background null, and the check below then makes init fail.
        _background = frame ? Lirana::NinePatchSprite::createWithSpriteFrame(frame, insets) : nullptr;
    } else {
        _clip = Helpers::NormalRectangle::create(size);
        _background = engine::Sprite::create();
    }
    if (!_clip || !_background) return false;
    _background->setColor(color);
    _background->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addChild(_background, 0);
    addChild(_clip, CLIP_Z);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    // Comes after the parts are made, since it sizes and centres them. The call is virtual, so a
    // subclass's override runs here before that subclass's own init has finished.
    setContentSize(size);
    return true;
}

void Paper::setContentSize(const Size& size) {
    Node::setContentSize(size);
    const engine::Vec2 centre(size.width / 2, size.height / 2);
    if (_clip) {
        _clip->setContentSize(size);
        _clip->setPosition(centre);
    }
    if (auto* plain = dynamic_cast<engine::Sprite*>(_background.get()))
        plain->setTextureRect(engine::Rect(0, 0, size.width, size.height));
    else if (_background)
        _background->setContentSize(size);
    if (_background) _background->setPosition(centre);
    if (_shadow) {
        _shadow->setContentSize(size);
        _shadow->setPosition(centre);
    }
}

void Paper::enableShadow(int depth) {
    if (_shadow) return;
    _shadow = Shadow::ShadowLayer::create(getContentSize(), depth);
    if (!_shadow) return;
    _shadow->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    // At -1 the shadow lies under the background at 0 and the clip node at CLIP_Z.
    addChild(_shadow, -1);
}

void Paper::disableShadow() {
    if (!_shadow) return;
    _shadow->removeFromParent();
    // enableShadow returns early while a shadow is held, so the field must be cleared before a new
    // one can be made.
    _shadow = nullptr;
}

void Paper::setShadowDepth(int depth) {
    if (_shadow) _shadow->setDepth(depth);
}

void Paper::changeShadowDepth(int depth, float duration) {
    if (_shadow) _shadow->changeDepth(depth, duration);
}

}  // namespace Mirel::Components
