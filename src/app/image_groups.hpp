#pragma once

#include <memory>
#include <string>

// The named-image catalogue as scene switching sees it: forget every loaded image, load one group.
// Until the catalogue is attached the calls do nothing, so screens switch sheets all the same.
class ImageGroups {
public:
    virtual ~ImageGroups() = default;
    virtual void unloadAllImages() {}
    virtual void loadImages(const std::string& /*group*/) {}

    static ImageGroups& get();
    // Null restores the no-op form.
    static void set(std::shared_ptr<ImageGroups> groups);
};
