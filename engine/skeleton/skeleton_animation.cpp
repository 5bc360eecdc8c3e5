#include "engine/skeleton/skeleton_animation.hpp"

#include "engine/assets/file_utils.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/base/log.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

namespace {

SkeletonTextureLoader& loaderSlot() {
    static SkeletonTextureLoader loader;
    return loader;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

RefPtr<Texture2D> loadTexture(const std::string& imageName) {
    if (loaderSlot()) return loaderSlot()(imageName);
    return TextureCache::getInstance().addImage(imageName);
}

uint8_t channel(float node, float slot, float attachment) { return unitToByte(node * slot * attachment); }

}  // namespace

void SkeletonAnimation::setTextureLoader(SkeletonTextureLoader loader) { loaderSlot() = std::move(loader); }

RefPtr<SkeletonAnimation> SkeletonAnimation::createWithJsonFile(const std::string& skeletonFile,
                                                                const std::string& atlasFile, float scale) {
    auto failed = [&](const std::string& file, const std::string& why) {
        logf(LogLevel::ERROR, "skeleton %s: %s", file.c_str(), why.c_str());
        return RefPtr<SkeletonAnimation>();
    };
    auto atlasText = FileUtils::getInstance().getStringFromFile(atlasFile);
    if (!atlasText) return failed(atlasFile, "file not found");
    std::string error;
    auto atlas = SkeletonAtlas::parse(*atlasText, directoryOf(atlasFile), error);
    if (!atlas) return failed(atlasFile, error);
    auto json = FileUtils::getInstance().getStringFromFile(skeletonFile);
    if (!json) return failed(skeletonFile, "file not found");
    auto data = SkeletonData::parse(*json, scale, error);
    if (!data) return failed(skeletonFile, error);
    return createWithData(std::move(data), std::move(atlas));
}

RefPtr<SkeletonAnimation> SkeletonAnimation::createWithData(std::shared_ptr<const SkeletonData> data,
                                                            std::shared_ptr<const SkeletonAtlas> atlas) {
    if (!data || !atlas) return nullptr;
    RefPtr<SkeletonAnimation> node(new SkeletonAnimation());
    node->_data = data;
    node->_atlas = atlas;
    node->_state = SkeletonAnimationState(data);
    for (const SkeletonAtlasPage& page : atlas->getPages()) node->_textures.push_back(loadTexture(page.imageSource));
    for (const SkeletonSlotData& slot : data->getSlots()) {
        std::vector<const SkeletonAtlasRegion*> regions;
        for (const SkeletonRegionAttachment& a : slot.attachments) {
            const SkeletonAtlasRegion* region = atlas->findRegion(a.region);
            if (!region)
                logf(LogLevel::WARNING, "skeleton: attachment \"%s\" names no atlas region \"%s\"", a.name.c_str(),
                     a.region.c_str());
            regions.push_back(region);
        }
        node->_regions.push_back(std::move(regions));
    }
    return node;
}

const SkeletonAnimationData* SkeletonAnimation::findAnimation(const std::string& name) {
    const SkeletonAnimationData* anim = _data->findAnimation(name);
    if (!anim && _reportedNames.insert(name).second)
        logf(LogLevel::WARNING, "skeleton: no animation \"%s\"", name.c_str());
    return anim;
}

const SkeletonTrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    const SkeletonAnimationData* anim = findAnimation(name);
    if (!anim) return nullptr;
    const SkeletonTrackEntry* entry = _state.setAnimation(track, *anim, loop);
    _poseDirty = true;
    dispatchEvents();
    return entry;
}

const SkeletonTrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
    const SkeletonAnimationData* anim = findAnimation(name);
    if (!anim) return nullptr;
    const SkeletonTrackEntry* entry = _state.addAnimation(track, *anim, loop, delay);
    _poseDirty = true;
    dispatchEvents();
    return entry;
}

std::string SkeletonAnimation::getCurrentName(int track) const {
    const SkeletonTrackEntry* entry = _state.getCurrent(track);
    return entry ? entry->getAnimationName() : std::string();
}

void SkeletonAnimation::clearTrack(int track) {
    _state.clearTrack(track);
    _poseDirty = true;
    dispatchEvents();
}

void SkeletonAnimation::clearTracks() {
    _state.clearTracks();
    _poseDirty = true;
    dispatchEvents();
}

void SkeletonAnimation::update(float dt) {
    _state.update(dt * _timeScale);
    _poseDirty = true;
    dispatchEvents();
}

// Listeners may change the tracks; events they cause are delivered by the loop already running.
void SkeletonAnimation::dispatchEvents() {
    if (_dispatching) return;
    _dispatching = true;
    RefPtr<SkeletonAnimation> keepAlive(this);
    for (auto events = _state.takeEvents(); !events.empty(); events = _state.takeEvents()) {
        for (const SkeletonEvent& e : events) {
            const Listener& l = e.type == SkeletonEventType::START      ? _onStart
                                : e.type == SkeletonEventType::COMPLETE ? _onComplete
                                                                        : _onEnd;
            if (l) l(e.track, e.animation);
        }
    }
    _dispatching = false;
}

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonAnimation::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void SkeletonAnimation::refreshPose() const {
    if (!_poseDirty) return;
    _pose = _state.pose();
    _world = _pose.worldTransforms(*_data);
    _poseDirty = false;
}

const SkeletonPose& SkeletonAnimation::getPose() const {
    refreshPose();
    return _pose;
}

Vec2 SkeletonAnimation::getBonePosition(const std::string& bone) const {
    int index = _data->findBone(bone);
    if (index < 0) return Vec2();
    refreshPose();
    return Vec2(_world[size_t(index)].tx, _world[size_t(index)].ty);
}

void SkeletonAnimation::draw(Renderer& renderer, const VisitState& state) {
    refreshPose();
    Color4F tint(state.color, state.opacity);
    const auto& slots = _data->getSlots();
    for (size_t i = 0; i < slots.size(); ++i) {
        const SkeletonSlotPose& slot = _pose.slots[i];
        if (slot.attachment < 0) continue;
        const SkeletonAtlasRegion* region = _regions[i][size_t(slot.attachment)];
        if (!region || !_textures[region->page]) continue;
        const SkeletonRegionAttachment& a = slots[i].attachments[size_t(slot.attachment)];
        // The packed picture inside the attachment's rectangle, whose centre is the attachment's position.
        float sx = region->originalSize.width > 0 ? a.width / region->originalSize.width : 0;
        float sy = region->originalSize.height > 0 ? a.height / region->originalSize.height : 0;
        float left = -a.width / 2 + region->offset.x * sx, bottom = -a.height / 2 + region->offset.y * sy;
        float right = left + region->size.width * sx, top = bottom + region->size.height * sy;
        AffineTransform toWorld = state.transform.concat(_world[size_t(slots[i].bone)])
                                      .concat(skeletonLocalTransform(a.x, a.y, a.rotation, a.scaleX, a.scaleY));
        QuadCommand cmd;
        cmd.texture = _textures[region->page].get();
        cmd.textureRect = region->rect;
        // The renderer's rotated pictures are turned clockwise; the packer turns them the other way,
        // which is that turn and a half-turn more.
        cmd.rotated = cmd.flipX = cmd.flipY = region->rotated;
        cmd.vertices[0] = toWorld.apply(Vec2(left, bottom));
        cmd.vertices[1] = toWorld.apply(Vec2(right, bottom));
        cmd.vertices[2] = toWorld.apply(Vec2(right, top));
        cmd.vertices[3] = toWorld.apply(Vec2(left, top));
        cmd.color = Color4B(channel(tint.r, slot.color.r, a.color.r), channel(tint.g, slot.color.g, a.color.g),
                            channel(tint.b, slot.color.b, a.color.b), channel(tint.a, slot.color.a, a.color.a));
        cmd.blend = slots[i].blend;
        cmd.node = this;
        renderer.drawQuad(cmd);
    }
}

}  // namespace engine
