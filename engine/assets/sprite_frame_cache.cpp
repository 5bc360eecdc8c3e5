/*
 * Maps names to shared SpriteFrame objects and remembers which names each sheet file added. load
 * resolves the list's path, parses it, picks and loads the texture, then passes the dictionary to
 * addSpriteFramesWithDictionary, which checks the frames and stores them through addSpriteFrame.
 * During that step _collect points at a list in load, which becomes the sheet's entry in _byFile.
 * That entry later tells load whether the sheet is still complete and removeSpriteFramesFromFile
 * what to erase. Frames added straight from a dictionary leave no such record.
 */
#include "engine/assets/sprite_frame_cache.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/plist_reader.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/base/log.hpp"

namespace engine {

static std::unique_ptr<SpriteFrameCache> instance;

SpriteFrameCache& SpriteFrameCache::getInstance() {
    if (!instance) instance.reset(new SpriteFrameCache());
    return *instance;
}

// References from getInstance end here, and the next getInstance builds a new, empty cache. Frames
// held elsewhere live on through their own RefPtr.
void SpriteFrameCache::freeInstance() { instance.reset(); }

namespace {

// The numbers of a packer string such as "{{1,2},{3,4}}" or "{5,6}".
std::vector<float> numbersIn(const std::string& s) {
    std::vector<float> out;
    const char* p = s.c_str();
    while (*p) {
        // Braces, commas and spaces are stepped over, so "{{1,2},{3,4}}" gives 1, 2, 3, 4. strtod
        // consumes a whole number with its sign, fraction and exponent.
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            double v = std::strtod(p, &end);
            // A lone sign or dot is no number; without this step the loop would stand still on it.
            if (end == p) {
                ++p;
                continue;
            }
            // Absurd numbers become NaN, which no frame accepts.
            out.push_back(std::fabs(v) <= 1e7 ? static_cast<float>(v) : NAN);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

bool rectFrom(const Value& v, Rect& r) {
    auto n = numbersIn(v.asString());
    // The count must match exactly: "{5,6}" fails here but suits vecFrom. On failure r keeps its
    // old value.
    if (n.size() != 4) return false;
    r = Rect(n[0], n[1], n[2], n[3]);
    return true;
}

bool vecFrom(const Value& v, Vec2& out) {
    auto n = numbersIn(v.asString());
    if (n.size() != 2) return false;
    out = Vec2(n[0], n[1]);
    return true;
}

// A missing key gives the shared Value::Null and, unlike operator[], adds nothing to the map. A
// found value is returned by reference, so m must outlive its use.
const Value& field(const ValueMap& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? Value::Null : it->second;
}

// Keeps the slash, so "/res/ui.plist" gives "/res/" and a file name can be appended directly. A
// bare name gives an empty string.
std::string directoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return load(plist, nullptr); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return load(plist, &textureFile);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    std::string full = FileUtils::getInstance().fullPathForFilename(plist);
    // Sheets are recorded under their resolved path. A name that no longer resolves is tried as
    // given, which still finds a sheet when its full path was passed. The record stays when single
    // frames are removed by name.
    return _byFile.count(full.empty() ? plist : full) != 0;
}

bool SpriteFrameCache::load(const std::string& plist, const std::string* textureFile) {
    std::string full = FileUtils::getInstance().fullPathForFilename(plist);
    if (full.empty()) {
        logf(LogLevel::ERROR, "sprite sheet '%s': not found", plist.c_str());
        return false;
    }
    if (auto loaded = _byFile.find(full); loaded != _byFile.end()) {
        // Loaded once, but frames may have gone since (removed by name, as unused, or taken over by
        // another sheet); then the sheet is read again so every one of its names answers.
        bool complete = std::all_of(loaded->second.begin(), loaded->second.end(), [this](const auto& entry) {
            auto f = _frames.find(entry.first);
            return f != _frames.end() && f->second.get() == entry.second;
        });
        if (complete) return true;
        _byFile.erase(loaded);
    }
    auto parsed = PlistReader::readFile(full);
    if (!parsed.ok() || !parsed.value.isMap()) {
        logf(LogLevel::ERROR, "sprite sheet '%s': %s", plist.c_str(),
             parsed.ok() ? "not a dictionary" : parsed.error.c_str());
        return false;
    }
    const ValueMap& dict = parsed.value.asValueMap();

    std::string texturePath;
    if (textureFile) {
        texturePath = *textureFile;
    } else {
        const ValueMap& meta = field(dict, "metadata").asValueMap();
        std::string name = field(meta, "textureFileName").asString();
        if (name.empty()) name = field(meta, "realTextureFileName").asString();
        if (name.empty()) {
            // Without a name in the metadata the list's own path is used, "/res/ui.plist" giving
            // "/res/ui.png".
            auto dot = full.find_last_of('.');
            texturePath = (dot == std::string::npos ? full : full.substr(0, dot)) + ".png";
        } else if (!FileUtils::isSafeRelativeName(name)) {
            // The list names its texture; it must not reach outside the list's folder.
            logf(LogLevel::ERROR, "sprite sheet '%s': unsafe texture name '%s'", plist.c_str(), name.c_str());
            return false;
        } else {
            // Next to the list first, then anywhere in the search paths.
            texturePath = directoryOf(full) + name;
            if (!FileUtils::getInstance().isFileExist(texturePath)) texturePath = name;
        }
    }
    auto texture = TextureCache::getInstance().addImage(texturePath);
    if (!texture) {
        logf(LogLevel::ERROR, "sprite sheet '%s': cannot load texture '%s'", plist.c_str(), texturePath.c_str());
        return false;
    }
    std::vector<std::pair<std::string, const SpriteFrame*>> names;
    // Points at a local, so it is set only around this call and must be null again before load
    // returns.
    _collect = &names;
    bool ok = addSpriteFramesWithDictionary(dict, texture, plist);
    _collect = nullptr;
    if (ok) _byFile[full] = std::move(names);
    return ok;
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dict, const RefPtr<Texture2D>& texture,
                                                     const std::string& source) {
    if (!texture) return false;
    const Value& framesValue = field(dict, "frames");
    if (!framesValue.isMap()) {
        logf(LogLevel::ERROR, "sprite sheet '%s': no \"frames\" dictionary", source.c_str());
        return false;
    }
    const Size texSize = texture->getContentSize();
    for (const auto& [name, value] : framesValue.asValueMap()) {
        const ValueMap& f = value.asValueMap();
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        bool ok = true;
        std::vector<std::string> aliases;
        // The layout is recognised frame by frame from the key that is present. This one requires
        // spriteSourceSize, takes spriteOffset if given, and is the only one with aliases.
        if (f.count("textureRect")) {
            Vec2 src;
            ok = rectFrom(field(f, "textureRect"), rect) && vecFrom(field(f, "spriteSourceSize"), src);
            if (f.count("spriteOffset")) ok = ok && vecFrom(field(f, "spriteOffset"), offset);
            original = Size(src.x, src.y);
            rotated = field(f, "textureRotated").asBool();
            for (const Value& a : field(f, "aliases").asValueVector()) aliases.push_back(a.asString());
        } else if (f.count("frame")) {
            ok = rectFrom(field(f, "frame"), rect);
            if (f.count("offset")) ok = ok && vecFrom(field(f, "offset"), offset);
            // Without sourceSize the frame counts as untrimmed, and its original size is that of
            // its rectangle.
            Vec2 src(rect.size.width, rect.size.height);
            if (f.count("sourceSize")) ok = ok && vecFrom(field(f, "sourceSize"), src);
            original = Size(src.x, src.y);
            rotated = field(f, "rotated").asBool();
        } else if (f.count("width")) {
            rect = Rect(field(f, "x").asFloat(), field(f, "y").asFloat(), field(f, "width").asFloat(),
                        field(f, "height").asFloat());
            offset = Vec2(field(f, "offsetX").asFloat(), field(f, "offsetY").asFloat());
            // The sign is dropped, so -32 counts as 32. A missing size that reads as 0 is replaced
            // by the rectangle's size in SpriteFrame::create.
            original =
                Size(std::fabs(field(f, "originalWidth").asFloat()), std::fabs(field(f, "originalHeight").asFloat()));
        } else {
            ok = false;
        }
        // What the frame covers in the texture must lie inside it.
        Rect stored = rotated ? Rect(rect.origin, Size(rect.size.height, rect.size.width)) : rect;
        // For example, a rotated 30 x 50 frame at (10, 20) covers 50 x 30 pixels, so it reaches x
        // 60 and y 50 and needs a texture at least that large.
        if (ok && (stored.origin.x < 0 || stored.origin.y < 0 || stored.size.width < 0 || stored.size.height < 0 ||
                   stored.getMaxX() > texSize.width || stored.getMaxY() > texSize.height))
            ok = false;
        // NaN makes the comparisons above false and so passes them; create is what refuses it.
        auto frame = ok ? SpriteFrame::create(texture, rect, rotated, offset, original) : nullptr;
        if (!frame) {
            logf(LogLevel::ERROR, "sprite sheet '%s': frame '%s' skipped: bad or out-of-texture rectangle",
                 source.c_str(), name.c_str());
            continue;
        }
        addSpriteFrame(frame, name);
        // The raw pointer identifies the frame this sheet stored and does not keep it alive.
        if (_collect) _collect->emplace_back(name, frame.get());
        // Aliases store the same frame object under further names, so each adds a reference to it.
        for (const std::string& alias : aliases) {
            if (alias.empty()) continue;
            addSpriteFrame(frame, alias);
            if (_collect) _collect->emplace_back(alias, frame.get());
        }
    }
    // Skipped frames do not fail the sheet; only a missing texture or frames dictionary does.
    return true;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    std::string full = FileUtils::getInstance().fullPathForFilename(plist);
    auto it = _byFile.find(full.empty() ? plist : full);
    if (it == _byFile.end()) return;
    // A name another sheet has taken over since keeps that sheet's frame.
    for (const auto& [name, frame] : it->second) {
        // The recorded frame may already be gone, so its pointer is only compared, not followed.
        auto f = _frames.find(name);
        if (f != _frames.end() && f->second.get() == frame) _frames.erase(f);
    }
    _byFile.erase(it);
}

void SpriteFrameCache::addSpriteFrame(const RefPtr<SpriteFrame>& frame, const std::string& name) {
    // A null frame is ignored. An existing name is taken over, and the cache lets go of the frame
    // it had there.
    if (frame) _frames[name] = frame;
}

RefPtr<SpriteFrame> SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    // Null when the name is unknown. The returned RefPtr keeps the frame alive even after the
    // cache drops it.
    return it == _frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { _frames.erase(name); }

void SpriteFrameCache::removeUnusedSpriteFrames() {
    // Aliases share one frame; it is unused when only the cache's own entries hold it.
    std::unordered_map<const SpriteFrame*, int> cached;
    for (const auto& [n, f] : _frames) ++cached[f.get()];
    for (auto it = _frames.begin(); it != _frames.end();) {
        if (it->second->getReferenceCount() == cached[it->second.get()])
            it = _frames.erase(it);
        else
            ++it;
    }
}

}  // namespace engine
