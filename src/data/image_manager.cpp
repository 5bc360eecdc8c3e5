/*
 * Holds the decoded image file as a tree of groups and builds ImageProperty objects from a group
 * when asked. The first getInstance reads and decodes the file; after that loadImages must run for
 * a group before its names can be found by getImage, createImage or changeImage. Loaded names
 * share one table across groups.
 */
#include "data/image_manager.hpp"

#include <memory>

#include "data/data_error.hpp"
#include "data/data_utils.hpp"
#include "data/game_config.hpp"

namespace {
std::unique_ptr<ImageManager>& instance() {
    static std::unique_ptr<ImageManager> manager;
    return manager;
}
}  // namespace

ImageManager* ImageManager::getInstance() {
    if (!instance()) {
        instance().reset(new ImageManager());
        DataValue tree;
        Lirana::DataUtils::readContentEncrypted(GameConfig::getDataKey(), FILE_NAME, tree);
        instance()->_tree = tree.asValueMap();
    }
    return instance().get();
}

void ImageManager::freeInstance() { instance().reset(); }

void ImageManager::loadImages(const std::string& group) {
    auto it = _tree.find(group);
    if (it == _tree.end()) return;
    for (const auto& [name, record] : it->second.asValueMap()) {
        if (!record.isMap()) continue;
        engine::RefPtr<ImageProperty> image(new ImageProperty());
        // A record that fails to initialise is left out, and an image loaded earlier under that
        // name stays.
        if (image->initWithName(name, record.asValueMap())) _images[name] = image;
    }
}

// The tree is kept, so a group can be loaded again without reading the file.
void ImageManager::unloadImages() { _images.clear(); }

// The table holds the reference behind this plain pointer; unloading, reloading the name or
// freeing the manager drops it.
ImageProperty* ImageManager::getImage(const std::string& name) const {
    auto it = _images.find(name);
    return it == _images.end() ? nullptr : it->second.get();
}

engine::RefPtr<engine::Sprite> ImageManager::createImage(const std::string& name) const {
    if (const ImageProperty* image = getImage(name)) return image->createImage();
    reportDataError(FILE_NAME, name, "no such image loaded");
    return engine::Sprite::create();
}

void ImageManager::changeImage(engine::Sprite* sprite, const std::string& name) const {
    if (const ImageProperty* image = getImage(name)) {
        image->changeImage(sprite);
        return;
    }
    reportDataError(FILE_NAME, name, "no such image loaded");
}
