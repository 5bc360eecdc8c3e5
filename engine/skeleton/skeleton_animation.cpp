/*
 * Plays skeleton animations on a node: it loads the atlas and skeleton, advances the tracks and
 * draws the resulting pose slot by slot. createWithData resolves each attachment to its atlas
 * region and mesh coordinates once, in tables indexed by slot and attachment that drawing looks
 * up. Track changes and update only mark the pose dirty and deliver events; the pose and bone
 * transforms are computed when draw or a getter next asks for them. Listeners run from
 * dispatchEvents, after the state has finished its own change.
 */
#include "engine/skeleton/skeleton_animation.hpp"

#include <algorithm>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/base/log.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

namespace {

// One loader shared by all skeletons, made on first use so that it does not depend on the order in
// which static objects are built.
SkeletonTextureLoader& loaderSlot() {
    static SkeletonTextureLoader loader;
    return loader;
}

// Keeps the trailing slash, so a name can be appended directly: "hero/a.atlas" gives "hero/", and
// a bare "a.atlas" gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

RefPtr<Texture2D> loadTexture(const std::string& imageName) {
    // An installed loader replaces the cache entirely: if it answers null, the cache is not tried.
    if (loaderSlot()) return loaderSlot()(imageName);
    return TextureCache::getInstance().addImage(imageName);
}

// The three tints multiply, so a node at 0.5 with a slot at 0.8 and an attachment at 1 gives 0.4.
uint8_t channel(float node, float slot, float attachment) { return unitToByte(node * slot * attachment); }

// Straight colours from a page stored premultiplied, since the renderer blends straight alpha.
RefPtr<Texture2D> unpremultiplied(const RefPtr<Texture2D>& texture) {
    if (!texture) return texture;
    // Works on a copy of the pixels, so the texture passed in, which the cache may share with
    // others, keeps its own colours.
    std::vector<uint8_t> px = texture->getPixels();
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        unsigned a = px[i + 3];
        // A fully transparent pixel has no colour to recover, and dividing by its alpha would
        // fail.
        if (a == 0) continue;
        // Adding half the alpha rounds to nearest: 64 at alpha 128 becomes (16320 + 64) / 128 =
        // 128. A channel larger than its alpha would exceed 255, so it is capped before the
        // narrowing to a byte.
        for (size_t k = 0; k < 3; ++k) px[i + k] = uint8_t(std::min(255u, (px[i + k] * 255u + a / 2) / a));
    }
    return Texture2D::createWithPixels(texture->getPixelsWide(), texture->getPixelsHigh(), std::move(px));
}

// A mesh's (u, v) are fractions of the region's original picture, v down; the packer stripped its
// margins (offset, from the bottom-left) and may have stored it turned counter-clockwise.
std::vector<Vec2> meshTexCoords(const SkeletonAttachment& mesh, const SkeletonAtlasRegion& region,
                                const Texture2D& page) {
    const float tw = float(page.getPixelsWide()), th = float(page.getPixelsHigh());
    const float w0 = region.originalSize.width, h0 = region.originalSize.height;
    const float w = region.size.width, h = region.size.height;
    const float top = h0 - region.offset.y - h;  // stripped rows above the packed picture
    const Vec2 at = region.rect.origin;
    std::vector<Vec2> out;
    out.reserve(mesh.vertexCount());
    for (size_t i = 0; i + 1 < mesh.uvs.size(); i += 2) {
        float x = mesh.uvs[i] * w0, y = mesh.uvs[i + 1] * h0;  // in the original picture, y down
        // Take a 100x80 original packed as 60x50 with offset (10, 20) at (200, 300), so top is 10.
        // The point (0.5, 0.5) is (50, 40) in the original. Upright it falls at (240, 330);
        // turned, its row runs along the page's x and its column counts back from the far end,
        // giving (230, 320).
        Vec2 p = region.rotated ? Vec2(at.x + y - top, at.y + w - x + region.offset.x)
                                : Vec2(at.x + x - region.offset.x, at.y + y - top);
        out.push_back(Vec2(p.x / tw, p.y / th));
    }
    return out;
}

// Logged once per file for the life of the program, as the hero is loaded again for every level.
void reportUnsupported(const std::string& file, const SkeletonData& data) {
    static std::set<std::string> reported;
    // The name is recorded only when there is something to report, and a failed insert means the
    // file was already logged.
    if (data.getUnsupported().empty() || !reported.insert(file).second) return;
    std::string list;
    for (const std::string& feature : data.getUnsupported()) list += (list.empty() ? "" : ", ") + feature;
    logf(LogLevel::WARNING, "skeleton %s: not supported, left out: %s", file.c_str(), list.c_str());
}

}  // namespace

void SkeletonAnimation::setTextureLoader(SkeletonTextureLoader loader) { loaderSlot() = std::move(loader); }

RefPtr<SkeletonAnimation> SkeletonAnimation::createWithJsonFile(const std::string& skeletonFile,
                                                                const std::string& atlasFile, float scale) {
    // Gives every failure below the same form: one logged error naming the file at fault, and a
    // null result.
    auto failed = [&](const std::string& file, const std::string& why) {
        logf(LogLevel::ERROR, "skeleton %s: %s", file.c_str(), why.c_str());
        return RefPtr<SkeletonAnimation>();
    };
    auto atlasText = FileUtils::getInstance().getStringFromFile(atlasFile);
    if (!atlasText) return failed(atlasFile, "file not found");
    std::string error;
    // Page images are named relative to the atlas, so its directory goes along to the parser.
    auto atlas = SkeletonAtlas::parse(*atlasText, directoryOf(atlasFile), error);
    if (!atlas) return failed(atlasFile, error);
    auto json = FileUtils::getInstance().getStringFromFile(skeletonFile);
    if (!json) return failed(skeletonFile, "file not found");
    auto data = SkeletonData::parse(*json, scale, error);
    if (!data) return failed(skeletonFile, error);
    reportUnsupported(skeletonFile, *data);
    return createWithData(std::move(data), std::move(atlas));
}

RefPtr<SkeletonAnimation> SkeletonAnimation::createWithData(std::shared_ptr<const SkeletonData> data,
                                                            std::shared_ptr<const SkeletonAtlas> atlas) {
    if (!data || !atlas) return nullptr;
    RefPtr<SkeletonAnimation> node(new SkeletonAnimation());
    // The node shares ownership of both objects. The region pointers stored below point into the
    // atlas, and track entries point at animations in the data, so neither may go away before the
    // node.
    node->_data = data;
    node->_atlas = atlas;
    node->_state = SkeletonAnimationState(data);
    // Pages come before the slots because mesh coordinates need the page's pixel size. A page that
    // fails to load still gets its null entry, or region->page would index the wrong texture.
    for (const SkeletonAtlasPage& page : atlas->getPages()) {
        RefPtr<Texture2D> texture = loadTexture(page.imageSource);
        node->_textures.push_back(page.premultipliedAlpha ? unpremultiplied(texture) : texture);
    }
    for (const SkeletonSlotData& slot : data->getSlots()) {
        std::vector<const SkeletonAtlasRegion*> regions;
        std::vector<std::vector<Vec2>> texCoords;
        for (const SkeletonAttachment& a : slot.attachments) {
            // A missing region is logged but does not fail the load; its null entry keeps the
            // tables aligned with the attachments, and drawing skips it.
            const SkeletonAtlasRegion* region = atlas->findRegion(a.region);
            if (!region)
                logf(LogLevel::WARNING, "skeleton: attachment \"%s\" names no atlas region \"%s\"", a.name.c_str(),
                     a.region.c_str());
            const Texture2D* page = region ? node->_textures[region->page].get() : nullptr;
            bool mesh = a.kind == SkeletonAttachment::Kind::MESH;
            // Region attachments, and meshes without a page, get an empty list so that the
            // attachment index still fits. drawMesh notices the empty list by its size.
            texCoords.push_back(mesh && page ? meshTexCoords(a, *region, *page) : std::vector<Vec2>());
            regions.push_back(region);
        }
        node->_regions.push_back(std::move(regions));
        node->_texCoords.push_back(std::move(texCoords));
    }
    return node;
}

const SkeletonAnimationData* SkeletonAnimation::findAnimation(const std::string& name) {
    const SkeletonAnimationData* anim = _data->findAnimation(name);
    // insert is reached only for a missing name and succeeds only the first time, so each node
    // warns once per unknown name, even if asked every frame.
    if (!anim && _reportedNames.insert(name).second)
        logf(LogLevel::WARNING, "skeleton: no animation \"%s\"", name.c_str());
    return anim;
}

const SkeletonTrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    const SkeletonAnimationData* anim = findAnimation(name);
    if (!anim) return nullptr;
    const SkeletonTrackEntry* entry = _state.setAnimation(track, *anim, loop);
    _poseDirty = true;
    // Runs the listeners for the END and START this change caused before returning, unless a
    // dispatch is already under way.
    dispatchEvents();
    return entry;
}

const SkeletonTrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
    const SkeletonAnimationData* anim = findAnimation(name);
    if (!anim) return nullptr;
    const SkeletonTrackEntry* entry = _state.addAnimation(track, *anim, loop, delay);
    // The entry may have started at once on an idle track, so this is treated as a pose change and
    // as a possible source of events, as in setAnimation.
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
    // A time scale of 0 freezes the tracks, since the state then advances by nothing.
    _state.update(dt * _timeScale);
    _poseDirty = true;
    dispatchEvents();
}

// Listeners may change the tracks; events they cause are delivered by the loop already running.
void SkeletonAnimation::dispatchEvents() {
    // A listener that calls setAnimation comes back here while the loop below runs. Returning at
    // once leaves the new events in the state, where the loop's next takeEvents finds them, so
    // they arrive after the current batch instead of in the middle of it.
    if (_dispatching) return;
    _dispatching = true;
    // A listener may drop the last outside reference to this node. Holding one here keeps the
    // members valid until the flag has been reset.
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
    // Scheduling is tied to being in the running scene: update is called after entering, and
    // onExit stops it before the base class leaves.
    scheduleUpdate();
}

void SkeletonAnimation::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void SkeletonAnimation::refreshPose() const {
    // Several track changes between two draws cost one evaluation. The cached members are mutable
    // so that const getters can fill them; _pose and _world are always renewed together and must
    // match.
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
    // The bone transforms may be stale after a track change, so they are refreshed before the
    // lookup. The translation part is where the bone's own origin lands.
    refreshPose();
    return Vec2(_world[size_t(index)].tx, _world[size_t(index)].ty);
}

void SkeletonAnimation::draw(Renderer& renderer, const VisitState& state) {
    refreshPose();
    Color4F tint(state.color, state.opacity);
    const auto& slots = _data->getSlots();
    // A draw-order key that does not fit (it cannot, once read) falls back to the slots' own order.
    const bool ordered = _pose.drawOrder.size() == slots.size();
    for (size_t n = 0; n < slots.size(); ++n) {
        // drawOrder lists slot indices from back to front of the drawing sequence: with {2, 0, 1},
        // slot 2 is drawn first. Everything below uses the slot index i, not the position n.
        size_t i = ordered ? size_t(_pose.drawOrder[n]) : n;
        const SkeletonSlotPose& slot = _pose.slots[i];
        // A negative attachment means the slot shows nothing at this moment.
        if (slot.attachment < 0) continue;
        const SkeletonAttachment& a = slots[i].attachments[size_t(slot.attachment)];
        Color4B color(channel(tint.r, slot.color.r, a.color.r), channel(tint.g, slot.color.g, a.color.g),
                      channel(tint.b, slot.color.b, a.color.b), channel(tint.a, slot.color.a, a.color.a));
        if (a.kind == SkeletonAttachment::Kind::MESH)
            drawMesh(renderer, state, i, color);
        else
            drawRegion(renderer, state, i, color);
    }
}

void SkeletonAnimation::drawRegion(Renderer& renderer, const VisitState& state, size_t i, Color4B color) {
    const SkeletonSlotData& slot = _data->getSlots()[i];
    int index = _pose.slots[i].attachment;
    const SkeletonAtlasRegion* region = _regions[i][size_t(index)];
    // Nothing is drawn for an attachment without a region or for a page whose image did not load;
    // the other slots still appear.
    if (!region || !_textures[region->page]) return;
    const SkeletonAttachment& a = slot.attachments[size_t(index)];
    // The packed picture inside the attachment's rectangle, whose centre is the attachment's position.
    float sx = region->originalSize.width > 0 ? a.width / region->originalSize.width : 0;
    // The scale goes from original picture pixels to attachment units, and is 0 for an empty
    // original to avoid dividing by zero.
    float sy = region->originalSize.height > 0 ? a.height / region->originalSize.height : 0;
    // For a width of 200 and an original 100 wide, sx is 2. With offset 10 and packed width 60,
    // left is -100 + 20 = -80 and right is -80 + 120 = 40, so the stripped margins stay empty.
    float left = -a.width / 2 + region->offset.x * sx, bottom = -a.height / 2 + region->offset.y * sy;
    float right = left + region->size.width * sx, top = bottom + region->size.height * sy;
    // Read from the right: the attachment's own placement applies first, then its bone, then the
    // node's transform.
    AffineTransform toWorld = state.transform.concat(_world[size_t(slot.bone)])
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
    cmd.color = color;
    cmd.blend = slot.blend;
    cmd.node = this;
    renderer.drawQuad(cmd);
}

void SkeletonAnimation::drawMesh(Renderer& renderer, const VisitState& state, size_t i, Color4B color) {
    const SkeletonSlotData& slot = _data->getSlots()[i];
    const SkeletonSlotPose& pose = _pose.slots[i];
    const SkeletonAtlasRegion* region = _regions[i][size_t(pose.attachment)];
    const std::vector<Vec2>& uv = _texCoords[i][size_t(pose.attachment)];
    const SkeletonAttachment& a = slot.attachments[size_t(pose.attachment)];
    // The size check also covers a mesh whose coordinates were left empty at load, which would
    // otherwise be indexed by the triangles below.
    if (!region || !_textures[region->page] || uv.size() != a.vertexCount()) return;
    // Deform keys move this mesh when they key it, or the mesh whose keys it follows.
    const bool deformed = (pose.deformAttachment == pose.attachment || pose.deformAttachment == a.deformSource) &&
                          pose.deformAttachment >= 0 && pose.deform.size() == a.deformSize();
    // Answers 0 when no deform applies, so both branches below can add it unconditionally. The
    // size test above keeps k inside the deform list.
    auto offset = [&](size_t k) { return deformed ? pose.deform[k] : 0.0f; };
    std::vector<Vec2> points(a.vertexCount());
    if (!a.isWeighted()) {
        // An unweighted mesh follows the slot's single bone, so one combined transform serves
        // every vertex. Its vertices are plain x, y pairs.
        AffineTransform bone = state.transform.concat(_world[size_t(slot.bone)]);
        for (size_t v = 0; v < points.size(); ++v)
            points[v] = bone.apply(Vec2(a.vertices[2 * v] + offset(2 * v), a.vertices[2 * v + 1] + offset(2 * v + 1)));
    } else {
        // Each vertex is the weighted sum of where its bones put it.
        size_t b = 0, w = 0;
        // bones holds, per vertex, a count followed by that many bone indices; vertices holds an
        // x, y, weight triple for each of those. b and w run on across vertices, so neither list
        // can be read out of order.
        for (size_t v = 0; v < points.size(); ++v) {
            Vec2 p;
            for (int count = a.bones[b++]; count > 0; --count, w += 3) {
                const AffineTransform& bone = _world[size_t(a.bones[b++])];
                // Deform has two values per influence where vertices has three: the fifth
                // influence starts at w = 12 and at d = 8.
                size_t d = w / 3 * 2;
                // Bones that put a vertex at (10, 0) with weight 0.75 and at (20, 0) with weight
                // 0.25 place it at (12.5, 0).
                p = p +
                    bone.apply(Vec2(a.vertices[w] + offset(d), a.vertices[w + 1] + offset(d + 1))) * a.vertices[w + 2];
            }
            // The bone transforms are in node space, so the node's own transform is applied once,
            // to the finished sum.
            points[v] = state.transform.apply(p);
        }
    }
    TrianglesCommand cmd;
    cmd.texture = _textures[region->page].get();
    cmd.vertices.reserve(a.triangles.size());
    cmd.texCoords.reserve(a.triangles.size());
    // The command takes corners written out, not indices: triangles {0, 1, 2, 2, 3, 0} become six
    // points with six matching coordinates.
    for (uint16_t t : a.triangles) {
        cmd.vertices.push_back(points[t]);
        cmd.texCoords.push_back(uv[t]);
    }
    cmd.colors.push_back(color);
    cmd.blend = slot.blend;
    cmd.node = this;
    renderer.drawTriangles(cmd);
}

}  // namespace engine
