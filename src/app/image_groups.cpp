/*
 * Forwards group loads and unloads to the image manager through one replaceable object, which is
 * built on first use and is never null, because set() swaps null for a fresh default.
 */
#include "app/image_groups.hpp"

#include "data/image_manager.hpp"

namespace {

std::shared_ptr<ImageGroups>& current() {
    static std::shared_ptr<ImageGroups> groups = std::make_shared<ImageGroups>();
    return groups;
}

}  // namespace

void ImageGroups::unloadAllImages() { ImageManager::getInstance()->unloadImages(); }

void ImageGroups::loadImages(const std::string& group) { ImageManager::getInstance()->loadImages(group); }

ImageGroups& ImageGroups::get() { return *current(); }

void ImageGroups::set(std::shared_ptr<ImageGroups> groups) {
    current() = groups ? std::move(groups) : std::make_shared<ImageGroups>();
}
