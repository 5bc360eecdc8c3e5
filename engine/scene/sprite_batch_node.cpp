/*
 * Creates batch nodes from a file, through the texture cache, or from a texture; both ways give
 * null when there is no texture, and the capacity is ignored.
 */
#include "engine/scene/sprite_batch_node.hpp"

#include "engine/assets/texture_cache.hpp"

namespace engine {

RefPtr<SpriteBatchNode> SpriteBatchNode::create(const std::string& fileName, size_t capacity) {
    return createWithTexture(TextureCache::getInstance().addImage(fileName), capacity);
}

RefPtr<SpriteBatchNode> SpriteBatchNode::createWithTexture(const RefPtr<Texture2D>& texture, size_t /*capacity*/) {
    if (!texture) return nullptr;
    RefPtr<SpriteBatchNode> b(new SpriteBatchNode());
    if (!b->init()) return nullptr;
    b->_texture = texture;
    return b;
}

}  // namespace engine
