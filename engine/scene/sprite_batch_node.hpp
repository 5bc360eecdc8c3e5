#pragma once

#include <string>

#include "engine/assets/texture_2d.hpp"
#include "engine/scene/node.hpp"

namespace engine {

// A parent for sprites of one texture. The software renderer gains nothing from batching, so it
// draws its children like any node; it keeps the texture for those who ask.
class SpriteBatchNode : public Node {
public:
    static RefPtr<SpriteBatchNode> create(const std::string& fileName, size_t capacity = 29);
    static RefPtr<SpriteBatchNode> createWithTexture(const RefPtr<Texture2D>& texture, size_t capacity = 29);

    Texture2D* getTexture() const { return _texture.get(); }
    void setTexture(const RefPtr<Texture2D>& texture) { _texture = texture; }

protected:
    SpriteBatchNode() = default;

private:
    RefPtr<Texture2D> _texture;
};

}  // namespace engine
