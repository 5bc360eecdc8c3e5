#pragma once

#include <memory>
#include <string>

// The named-image catalogue as scene switching sees it: forget every loaded image, load one group.
// The default form is the game's image catalogue; tests put their own in its place.
class ImageGroups {
public:
    virtual ~ImageGroups() = default;
    virtual void unloadAllImages();
    virtual void loadImages(const std::string& group);

    static ImageGroups& get();
    // Null restores the catalogue.
    static void set(std::shared_ptr<ImageGroups> groups);
};
