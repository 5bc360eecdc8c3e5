/*
 * Adds a ripple of ink to a card. init builds the card first, then a ripple node of the same size,
 * which it places in the card's clip node so that the ink is cut to the card's shape. Resizing and
 * re-parenting act on that node, while showing and hiding go through a second, plain pointer to
 * the same object.
 */
#include "mirel/components/ink_paper.hpp"

namespace Mirel::Components {

using engine::RefPtr;
using engine::Size;

RefPtr<InkPaper> InkPaper::create(const Size& size, bool rounded, const engine::Color3B& color) {
    RefPtr<InkPaper> paper(new InkPaper());
    return paper->init(size, rounded, color) ? paper : nullptr;
}

bool InkPaper::init(const Size& size, bool rounded, const engine::Color3B& color) {
    if (!Paper::init(size, rounded, color)) return false;
    if (rounded) {
        auto ripple = RoundedRipple::create(size);
        // Taken here while the concrete type is known; the plain pointer holds no reference and
        // stays valid because _ripple keeps the object.
        _rippleProtocol = ripple.get();
        _ripple = ripple;
    } else {
        auto ripple = NormalRipple::create(size);
        _rippleProtocol = ripple.get();
        _ripple = ripple;
    }
    if (!_ripple) return false;
    _ripple->setPosition(size.width / 2, size.height / 2);
    _clip->addChild(_ripple, RIPPLE_Z);
    _rippleClipped = true;
    return true;
}

void InkPaper::setContentSize(const Size& size) {
    Paper::setContentSize(size);
    // Paper::init sets the content size before the ripple exists, so the first call ends here.
    if (!_ripple) return;
    _ripple->setContentSize(size);
    _ripple->setPosition(size.width / 2, size.height / 2);
}

void InkPaper::showTouchRipple(const engine::Vec2& point) {
    if (!_rippleProtocol) return;
    _rippleProtocol->showCircle(point);
    _rippleProtocol->highlightIn();
}

void InkPaper::hideTouchRipple(bool keepCircle) {
    if (!_rippleProtocol) return;
    if (!keepCircle) _rippleProtocol->hideCircle();
    _rippleProtocol->highlightOut();
}

void InkPaper::setRippleClipped(bool clipped) {
    if (!_ripple || clipped == _rippleClipped) return;
    _rippleClipped = clipped;
    // Held across the move: the old parent drops its reference first. No cleanup: the ripple's
    // actions and update go on.
    RefPtr<engine::Node> ripple = _ripple;
    ripple->removeFromParentAndCleanup(false);
    if (clipped)
        _clip->addChild(ripple, RIPPLE_Z);
    else
        addChild(ripple, _clip->getLocalZOrder() + 1);
}

}  // namespace Mirel::Components
