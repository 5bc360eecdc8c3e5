#pragma once

#include <string>
#include <unordered_map>

#include "data/image_property.hpp"

// Named images of "images.edt", usable per group once the group is loaded.
class ImageManager {
public:
    static constexpr const char* FILE_NAME = "images.edt";

    static ImageManager* getInstance();
    static void freeInstance();

    // Adds the group's images, replacing loaded ones of the same name.
    void loadImages(const std::string& group);
    void unloadImages();

    // None when no loaded image has the name.
    ImageProperty* getImage(const std::string& name) const;
    // An empty sprite (and a logged data error) for a name that is not loaded.
    engine::RefPtr<engine::Sprite> createImage(const std::string& name) const;
    // Leaves the sprite unchanged (and logs a data error) for a name that is not loaded.
    void changeImage(engine::Sprite* sprite, const std::string& name) const;

    size_t size() const { return _images.size(); }

private:
    ImageManager() = default;

    DataMap _tree;
    std::unordered_map<std::string, engine::RefPtr<ImageProperty>> _images;
};
