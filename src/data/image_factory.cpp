/*
 * Makes sprites and sprite frames from names, and assembles the hero node and the portal flash in
 * code. A picture request runs from createImage to findSpriteFrame, which asks the shared frame
 * cache first and falls back to loadWholeImageFrame, caching what that loads. A name that leads to
 * no picture is reported and answered with an empty sprite, which is why createPortalFx uses its
 * image without a check. Nothing is kept here between calls; what is remembered lives in the
 * engine's frame and texture caches.
 */
#include "data/image_factory.hpp"

#include "data/data_error.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "mirel/animations/action_builder.hpp"

// Each row holds for one direction only: idle to jump fades in 0.1 s, jump to idle in 0.2 s.
// HERO_MIX_COUNT must match the rows: with fewer rows the rest would be null names that
// createHeroSprite hands to setMix, and with more the table does not compile.
const ImageFactory::Mix ImageFactory::HERO_MIXES[HERO_MIX_COUNT] = {
    {"idle", "run", 0.2f},
    {"run", "idle", 0.2f},
    {"idle", "jump", 0.1f},
    {"jump", "idle", 0.2f},
    {"run", "jump", 0.1f},
    {"jump", "run", 0.2f},
    {"idle", "land", 0.1f},
    {"land", "idle", 0.1f},
    {"run", "land", 0.1f},
    {"land", "run", 0.1f},
    {"run", "land_to_wall", 0.1f},
    {"idle", "land_to_wall", 0.1f},
    {"land_to_wall", "run", 0.1f},
    {"land_to_wall", "idle", 0.1f},
    {"slice_on_wall", "idle", 0.1f},
    {"slice_on_wall", "run", 0.1f},
    {"slice_on_wall", "jump_on_wall", 0.1f},
    {"slice_on_wall", "jump", 0.1f},
    {"jump", "slice_on_wall", 0.1f},
    {"jump_on_wall", "idle", 0.1f},
    {"sleep", "idle", 0.1f},
    {"idle", "sleep", 0.1f},
    {"sleep", "jump", 0.1f},
    {"sleep", "run", 0.1f},
};

engine::RefPtr<engine::Node> ImageFactory::createHeroSprite() {
    engine::RefPtr<engine::Node> node = engine::Node::create();
    node->setContentSize({48, 64});
    engine::RefPtr<engine::SkeletonAnimation> skeleton =
        engine::SkeletonAnimation::createWithJsonFile("Vava.json", "Vava.atlas", 0.75f);
    // The node is returned with its size even so, but then has no child "spine"; code looking that
    // child up must allow for it.
    if (!skeleton) {
        reportDataError("Vava.json", "skeleton", "hero skeleton not available; hero drawn without it");
        return node;
    }
    skeleton->setTimeScale(1);
    for (const Mix& mix : HERO_MIXES) skeleton->setMix(mix.from, mix.to, mix.seconds);
    // Half of the node's width of 48, so the skeleton's origin sits on the vertical centre line.
    skeleton->setPositionX(24);
    node->addChild(skeleton, 0, "spine");
    return node;
}

engine::RefPtr<engine::Sprite> ImageFactory::createPortalFx(engine::Node* parent, const engine::Vec2& position,
                                                            PortalFace side) {
    engine::RefPtr<engine::Sprite> fx = createImage("portal-fx.png");
    // The quarter turn for Top and Bottom makes the width run vertically, so half of it is the
    // distance from the sprite's centre to its edge near the portal. With a width of 60 the centre
    // goes 20 + 30 = 50 above the position, leaving the same gap of 20 that Left and Right get
    // from their edge anchors.
    float halfWidth = fx->getContentSize().width / 2;
    switch (side) {
        case PortalFace::Left:
            fx->setFlippedX(true);
            fx->setAnchorPoint({1, 0.5f});
            fx->setPosition(position + engine::Vec2(-20, 0));
            break;
        case PortalFace::Right:
            fx->setAnchorPoint({0, 0.5f});
            fx->setPosition(position + engine::Vec2(20, 0));
            break;
        case PortalFace::Top:
            fx->setRotation(-90);
            fx->setPosition(position + engine::Vec2(0, 20 + halfWidth));
            break;
        case PortalFace::Bottom:
            fx->setRotation(90);
            fx->setPosition(position + engine::Vec2(0, -halfWidth - 20));
            break;
        default: fx->setPosition(position); break;
    }
    // Starts invisible so that the 0.3 s fade-in has something to raise; the sprite is gone after
    // 0.4 s in all.
    fx->setOpacity(0);
    if (parent) parent->addChild(fx, 50);
    Mirel::Animations::SequenceBuilder(fx.get()).fadeIn(0.3f).fadeOut(0.1f).removeSelf().run();
    return fx;
}

engine::RefPtr<engine::SpriteFrame> ImageFactory::loadWholeImageFrame(const std::string& file) {
    if (file.empty()) return nullptr;
    engine::RefPtr<engine::Texture2D> texture = engine::TextureCache::getInstance().addImage(file);
    if (!texture) return nullptr;
    engine::Size size(static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh()));
    return engine::SpriteFrame::create(texture, engine::Rect(engine::Vec2::ZERO, size));
}

engine::RefPtr<engine::SpriteFrame> ImageFactory::findSpriteFrame(const std::string& name) {
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    if (engine::RefPtr<engine::SpriteFrame> frame = cache.getSpriteFrameByName(name)) return frame;
    engine::RefPtr<engine::SpriteFrame> frame = loadWholeImageFrame(name);
    // Only a found frame is cached, so a missing name is looked for on disk again at the next
    // request.
    if (frame) cache.addSpriteFrame(frame, name);
    return frame;
}

engine::RefPtr<engine::Sprite> ImageFactory::createImage(const std::string& name) {
    // An empty name is a valid wish for a blank sprite, so it is not reported as an error.
    if (name.empty()) return engine::Sprite::create();
    if (engine::RefPtr<engine::SpriteFrame> frame = findSpriteFrame(name)) {
        if (engine::RefPtr<engine::Sprite> sprite = engine::Sprite::createWithSpriteFrame(frame)) return sprite;
    }
    reportDataError(name, "image", "no sprite frame or image file of that name");
    return engine::Sprite::create();
}
