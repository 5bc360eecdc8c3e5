#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/sprite_frame.hpp"
#include "engine/base/value.hpp"

namespace engine {

// Named frames, mostly from the property lists that sprite-sheet packers write.
class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();
    static void freeInstance();

    // Reads the sheet's frames; the texture is the one its metadata names, next to the list (or the list's
    // name with ".png"). A frame that does not fit its texture is skipped with a logged error.
    // False when the list or its texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithDictionary(const ValueMap& dict, const RefPtr<Texture2D>& texture,
                                       const std::string& source = "");
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void removeSpriteFramesFromFile(const std::string& plist);

    void addSpriteFrame(const RefPtr<SpriteFrame>& frame, const std::string& name);
    RefPtr<SpriteFrame> getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    // Drops the frames nobody else holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames() {
        _frames.clear();
        _byFile.clear();
    }
    size_t size() const { return _frames.size(); }

private:
    SpriteFrameCache() = default;
    bool load(const std::string& plist, const std::string* textureFile);
    std::unordered_map<std::string, RefPtr<SpriteFrame>> _frames;
    // The frames each sheet added, to remove them with it.
    std::unordered_map<std::string, std::vector<std::pair<std::string, const SpriteFrame*>>> _byFile;
    std::vector<std::pair<std::string, const SpriteFrame*>>* _collect = nullptr;
};

}  // namespace engine
