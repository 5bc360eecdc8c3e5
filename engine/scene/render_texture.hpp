#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/assets/image.hpp"
#include "engine/render/software_renderer.hpp"
#include "engine/scene/sprite.hpp"

namespace engine {

// An RGBA picture any subtree can be drawn into; shown by its sprite, which is its child.
// While drawing, the subtree's parent space is the picture: one unit a pixel, origin bottom-left.
class RenderTexture : public Node {
public:
    static RefPtr<RenderTexture> create(int width, int height);

    // Clears to `clear`, then draws the subtree (usually not in a scene) into the picture.
    void render(Node& subtree, const Color4B& clear = Color4B::TRANSPARENT);
    // The same in steps, for several subtrees: begin, visit each with the answered renderer, end.
    Renderer& beginWithClear(const Color4B& clear);
    Renderer& begin();  // keeps what is there
    void end();

    RefPtr<Image> newImage() const;
    Texture2D* getTexture() const { return _texture.get(); }
    Sprite* getSprite() const { return _sprite.get(); }

    // PNG with alpha under the writable directory, written atomically; `done` hears whether it was
    // written and where. Names must stay inside the writable directory.
    using SaveCallback = std::function<void(bool written, const std::string& fullPath)>;
    bool saveToFile(const std::string& name, const SaveCallback& done = {});

protected:
    RenderTexture() = default;

private:
    bool initWithSize(int width, int height);
    std::unique_ptr<SoftwareRenderer> _target;
    RefPtr<Texture2D> _texture;
    RefPtr<Sprite> _sprite;
    bool _open = false;
};

}  // namespace engine
