/*
 * Finds pictures by name in the shared sprite-frame cache and falls back to loading an image file,
 * which then joins the cache as a frame. initResources has to run before the first lookup of a
 * sheet picture, or its name would be tried as a file.
 */
#include "mirel/common/resources.hpp"

#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/base/log.hpp"

namespace Mirel::Common {

void initResources() { engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(RESOURCES_FILE); }

engine::RefPtr<engine::SpriteFrame> frameNamed(const std::string& name) {
    auto& cache = engine::SpriteFrameCache::getInstance();
    if (auto frame = cache.getSpriteFrameByName(name)) return frame;
    // An empty name cannot be a file, so it ends here without a load or a log line.
    if (name.empty()) return nullptr;
    // The texture cache names the file itself when it cannot load it.
    auto texture = engine::TextureCache::getInstance().addImage(name);
    if (!texture) {
        engine::logf(engine::LogLevel::WARNING, "mirel: no picture '%s' in the sheet or as a file", name.c_str());
        return nullptr;
    }
    auto frame = engine::SpriteFrame::create(texture, engine::Rect(engine::Vec2::ZERO, texture->getContentSize()));
    cache.addSpriteFrame(frame, name);
    return frame;
}

}  // namespace Mirel::Common
