#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/texture_2d.hpp"
#include "engine/scene/node.hpp"
#include "engine/skeleton/skeleton_animation_state.hpp"
#include "engine/skeleton/skeleton_atlas.hpp"
#include "engine/skeleton/skeleton_data.hpp"

namespace engine {

// Loads an atlas page image by its resolved name; an empty result draws nothing of that page.
using SkeletonTextureLoader = std::function<RefPtr<Texture2D>(const std::string& imageName)>;

// A skeleton posed by its animation tracks and drawn in its draw order: a textured quad per region
// attachment, textured triangles per mesh. Pages of premultiplied alpha are drawn as their straight
// colours. Colour, opacity and visibility of the node apply; a Y rotation of 180 mirrors it.
class SkeletonAnimation : public Node {
public:
    using Listener = std::function<void(int track, const std::string& animation)>;

    // A bad file logs one error (file and reason) and answers none. What the file uses that we do not
    // play is logged once per file, naming each feature.
    static RefPtr<SkeletonAnimation> createWithJsonFile(const std::string& skeletonFile, const std::string& atlasFile,
                                                        float scale = 1);
    static RefPtr<SkeletonAnimation> createWithData(std::shared_ptr<const SkeletonData> data,
                                                    std::shared_ptr<const SkeletonAtlas> atlas);

    // How atlas page images become textures; without one, through the texture cache.
    static void setTextureLoader(SkeletonTextureLoader loader);

    void setTimeScale(float scale) { _timeScale = std::isfinite(scale) && scale >= 0 ? scale : 1; }
    float getTimeScale() const { return _timeScale; }

    void setMix(const std::string& from, const std::string& to, float seconds) { _state.setMix(from, to, seconds); }
    // An unknown name (logged once) changes nothing and answers null.
    const SkeletonTrackEntry* setAnimation(int track, const std::string& name, bool loop);
    const SkeletonTrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    const SkeletonTrackEntry* getCurrent(int track = 0) const { return _state.getCurrent(track); }
    // The current animation's name, empty when the track plays nothing.
    std::string getCurrentName(int track = 0) const;
    void clearTrack(int track = 0);
    void clearTracks();

    void setStartListener(Listener listener) { _onStart = std::move(listener); }
    void setCompleteListener(Listener listener) { _onComplete = std::move(listener); }
    void setEndListener(Listener listener) { _onEnd = std::move(listener); }

    const SkeletonData& getData() const { return *_data; }
    const SkeletonPose& getPose() const;
    // A bone's position in this node's space; the origin for an unknown bone.
    Vec2 getBonePosition(const std::string& bone) const;

    // Advances the tracks by dt times the time scale; the scheduler calls it every frame while running.
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer& renderer, const VisitState& state) override;

private:
    SkeletonAnimation() : _state(nullptr) {}
    const SkeletonAnimationData* findAnimation(const std::string& name);
    void dispatchEvents();
    void refreshPose() const;
    void drawRegion(Renderer& renderer, const VisitState& state, size_t slot, Color4B color);
    void drawMesh(Renderer& renderer, const VisitState& state, size_t slot, Color4B color);

    std::shared_ptr<const SkeletonData> _data;
    std::shared_ptr<const SkeletonAtlas> _atlas;
    std::vector<RefPtr<Texture2D>> _textures;  // per atlas page
    // Per slot and attachment, the atlas region it shows, or null.
    std::vector<std::vector<const SkeletonAtlasRegion*>> _regions;
    // Per slot and attachment, a mesh's texture coordinates (0..1 across its page), else empty.
    std::vector<std::vector<std::vector<Vec2>>> _texCoords;
    SkeletonAnimationState _state;
    float _timeScale = 1;
    Listener _onStart, _onComplete, _onEnd;
    std::set<std::string> _reportedNames;
    bool _dispatching = false;
    mutable bool _poseDirty = true;
    mutable SkeletonPose _pose;
    mutable std::vector<AffineTransform> _world;
};

}  // namespace engine
