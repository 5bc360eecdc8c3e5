#include "app/image_groups.hpp"

namespace {

std::shared_ptr<ImageGroups>& current() {
    static std::shared_ptr<ImageGroups> groups = std::make_shared<ImageGroups>();
    return groups;
}

}  // namespace

ImageGroups& ImageGroups::get() { return *current(); }

void ImageGroups::set(std::shared_ptr<ImageGroups> groups) {
    current() = groups ? std::move(groups) : std::make_shared<ImageGroups>();
}
