#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/skeleton/skeleton_pose.hpp"

namespace engine {

// One animation playing (or queued) on a track.
struct SkeletonTrackEntry {
    const SkeletonAnimationData* animation = nullptr;
    int track = 0;
    bool loop = false;
    float time = 0;     // since it started; negative while a delayed first entry waits
    float startAt = 0;  // queued: the previous entry's time at which this one takes over
    float mixDuration = 0, mixTime = 0;
    int completions = 0;
    std::unique_ptr<SkeletonTrackEntry> mixingFrom;  // faded out while this one fades in

    const std::string& getAnimationName() const { return animation->name; }
    bool isLoop() const { return loop; }
    // Seconds into the animation, wrapped when looping and held at the end when not.
    float animationTime() const;
};

enum class SkeletonEventType { START, COMPLETE, END };

struct SkeletonEvent {
    SkeletonEventType type;
    int track;
    std::string animation;
};

// Tracks of animations with queues and cross-fades. Higher tracks are applied over lower ones.
// "start" when an entry becomes current, "complete" each time it reaches its end (every loop when
// looping), "end" when it stops being current (replaced or cleared).
class SkeletonAnimationState {
public:
    static constexpr int MAX_TRACKS = 16;

    explicit SkeletonAnimationState(std::shared_ptr<const SkeletonData> data) : _data(std::move(data)) {}

    void setMix(const std::string& from, const std::string& to, float seconds);
    float getMix(const std::string& from, const std::string& to) const;

    // Replaces the track's current entry (cross-faded by the mix) and drops its queue. Null for a bad track.
    const SkeletonTrackEntry* setAnimation(int track, const SkeletonAnimationData& animation, bool loop);
    // Queues after the last entry of the track: `delay` > 0 is seconds after that entry starts; otherwise
    // it takes over when that entry's animation ends (the loop it is in when looping), earlier by the mix
    // and by -delay, but never before now.
    const SkeletonTrackEntry* addAnimation(int track, const SkeletonAnimationData& animation, bool loop, float delay);
    const SkeletonTrackEntry* getCurrent(int track) const;
    void clearTrack(int track);
    void clearTracks();

    void update(float dt);
    // The pose of every track over the setup pose.
    SkeletonPose pose() const;

    // Events since the last call, in the order they happened.
    std::vector<SkeletonEvent> takeEvents() { return std::exchange(_events, {}); }

private:
    struct Track {
        std::unique_ptr<SkeletonTrackEntry> current;
        std::deque<std::unique_ptr<SkeletonTrackEntry>> queue;
    };

    Track* track(int index, bool create);
    void makeCurrent(Track& t, std::unique_ptr<SkeletonTrackEntry> entry);
    void advance(SkeletonTrackEntry& entry, float dt);
    SkeletonPose poseOf(const SkeletonTrackEntry& entry, const SkeletonPose& base) const;
    void emit(SkeletonEventType type, const SkeletonTrackEntry& entry);

    std::shared_ptr<const SkeletonData> _data;
    std::vector<Track> _tracks;
    std::map<std::pair<std::string, std::string>, float> _mixes;
    std::vector<SkeletonEvent> _events;
};

}  // namespace engine
