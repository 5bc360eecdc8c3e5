#pragma once

#include <string>

#include "data/data_enums.hpp"
#include "engine/assets/sprite_frame.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/sprite.hpp"

// Pictures put together in code: the hero's skeleton, the portal flash, plain images by name.
class ImageFactory {
public:
    struct Mix {
        const char* from;
        const char* to;
        float seconds;
    };
    static constexpr int HERO_MIX_COUNT = 24;
    // Cross-fades between the hero's animations.
    static const Mix HERO_MIXES[HERO_MIX_COUNT];

    // A 48 x 64 node holding the hero's skeleton as child "spine"; without the skeleton when its files
    // cannot be read (logged).
    static engine::RefPtr<engine::Node> createHeroSprite();
    // Adds the flash beside the portal side at z-order 50; it fades in and out and removes itself.
    static engine::RefPtr<engine::Sprite> createPortalFx(engine::Node* parent, const engine::Vec2& position,
                                                         PortalFace side);
    // An empty sprite for an empty name (or, logged, a missing picture); else from the cached frame or the
    // image file of that name, whose frame is cached under the name.
    static engine::RefPtr<engine::Sprite> createImage(const std::string& name);
    // The cached frame, else one covering the image file (then cached); none when there is neither.
    static engine::RefPtr<engine::SpriteFrame> findSpriteFrame(const std::string& name);
    // A frame covering the whole image file, not cached; none when it cannot be loaded.
    static engine::RefPtr<engine::SpriteFrame> loadWholeImageFrame(const std::string& file);
};
