/*
 * Draws node subtrees into an off-screen software renderer and shows the result through a child
 * sprite. A drawing starts with begin or beginWithClear, visits nodes with the returned renderer
 * and finishes with end, which copies the pixels to the texture. Until then the sprite shows the
 * earlier picture.
 */
#include "engine/scene/render_texture.hpp"

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"

namespace engine {

RefPtr<RenderTexture> RenderTexture::create(int width, int height) {
    RefPtr<RenderTexture> rt(new RenderTexture());
    return rt->initWithSize(width, height) ? rt : nullptr;
}

bool RenderTexture::initWithSize(int width, int height) {
    if (!init()) return false;
    _target = SoftwareRenderer::create(width, height);
    if (!_target) return false;
    // The cast comes first so the whole product is computed as size_t, not int.
    _texture =
        Texture2D::createWithPixels(width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0));
    _sprite = Sprite::createWithTexture(_texture);
    if (!_texture || !_sprite) return false;
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    // Centred to cover the content box: a 200x100 picture puts its sprite at (100, 50).
    _sprite->setPosition(width / 2.0f, height / 2.0f);
    addChild(_sprite);
    return true;
}

Renderer& RenderTexture::beginWithClear(const Color4B& clear) {
    _target->beginFrame(AffineTransform::IDENTITY, clear);
    _open = true;
    return *_target;
}

Renderer& RenderTexture::begin() {
    _target->setDesignToPixels(AffineTransform::IDENTITY);
    _open = true;
    return *_target;
}

void RenderTexture::end() {
    // An end without a begin does nothing.
    if (!_open) return;
    _open = false;
    _target->endFrame();
    if (auto img = _target->readPixels()) _texture->updatePixels(img->getData());
}

void RenderTexture::render(Node& subtree, const Color4B& clear) {
    Renderer& r = beginWithClear(clear);
    subtree.visit(r, VisitState{});
    end();
}

RefPtr<Image> RenderTexture::newImage() const { return _target->readPixels(); }

bool RenderTexture::saveToFile(const std::string& name, const SaveCallback& done) {
    auto& files = FileUtils::getInstance();
    std::string full;
    bool ok = false;
    if (!FileUtils::isSafeRelativeName(name)) {
        logf(LogLevel::ERROR, "render texture: refusing to save to '%s'", name.c_str());
    } else {
        full = files.getWritablePath() + name;
        if (auto slash = full.find_last_of('/'); slash != std::string::npos)
            files.createDirectory(full.substr(0, slash));
        auto img = newImage();
        ok = img && img->saveToFile(full);
        if (!ok) logf(LogLevel::ERROR, "render texture: cannot write '%s'", full.c_str());
    }
    // Called before returning on success and failure alike; the path is empty when the name was
    // refused.
    if (done) done(ok, full);
    return ok;
}

}  // namespace engine
