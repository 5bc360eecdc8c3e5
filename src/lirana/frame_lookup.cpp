/*
 * Gets a picture as a sprite frame, either by loading an image file through the texture cache or
 * by looking up a name in the sprite frame cache. Whatever the reason for a failure, the caller
 * has just a null frame to test for.
 */
#include "lirana/frame_lookup.hpp"

#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/base/log.hpp"

namespace Lirana {

engine::RefPtr<engine::SpriteFrame> FrameLookup::fromFile(const std::string& file) {
    if (file.empty()) {
        engine::logWarning("ui: an image file name is empty");
        return nullptr;
    }
    // The texture cache names the file itself when it cannot load it.
    auto texture = engine::TextureCache::getInstance().addImage(file);
    if (!texture) return nullptr;
    // The rectangle covers the full texture, so a 64 by 32 picture gives a frame at (0, 0) of 64
    // by 32.
    return engine::SpriteFrame::create(texture, engine::Rect(engine::Vec2::ZERO, texture->getContentSize()));
}

engine::RefPtr<engine::SpriteFrame> FrameLookup::fromName(const std::string& name) {
    auto frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) engine::logf(engine::LogLevel::WARNING, "ui: no sprite frame named '%s'", name.c_str());
    return frame;
}

}  // namespace Lirana
