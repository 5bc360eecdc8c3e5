/*
 * Supplies picture nodes, with a coloured box when a frame is missing, and wraps actions in a
 * quadratic ease-out.
 */
#include "screens/levels/selection_art.hpp"

#include "data/image_factory.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"

namespace selection_art {

engine::RefPtr<engine::Node> pictureOr(const std::string& frame, const engine::Size& fallback,
                                       const engine::Color4B& colour) {
    if (auto found = ImageFactory::findSpriteFrame(frame)) return engine::Sprite::createWithSpriteFrame(found);
    auto box = engine::Node::create();
    box->setContentSize(fallback);
    box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Order -1 puts the colour behind children later added to the box at the default order.
    box->addChild(engine::LayerColor::create(colour, fallback.width, fallback.height), -1);
    return box;
}

engine::RefPtr<engine::Action> eased(const engine::RefPtr<engine::Action>& a) { return engine::EaseQuadOut::create(a); }

}  // namespace selection_art
