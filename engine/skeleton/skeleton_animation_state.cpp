/*
 * Keeps time for the animation tracks and blends them into one pose. Each track has a current
 * entry, a queue of entries waiting for it, and behind the current one a chain of older entries
 * still fading out. makeCurrent is the one place where an entry takes over a track, so events and
 * fades are set up alike for direct and queued starts. Events collect in a list until the owner
 * takes them. pose changes nothing and can be called at any time between updates.
 */
#include "engine/skeleton/skeleton_animation_state.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// A fade chain longer than this drops its oldest entries; only very fast switching gets there.
constexpr int MAX_MIX_DEPTH = 4;
}  // namespace

float SkeletonTrackEntry::animationTime() const {
    float duration = animation->duration;
    // Time is negative while an entry waits out its delay; that counts as the start.
    float t = std::max(time, 0.0f);
    if (duration <= 0) return 0;
    // At time 2.5 in an animation of length 1, a looping entry is at 0.5 and a single play holds
    // its last frame at 1. Length 0 has returned above, as fmod by zero gives no number.
    if (loop) return std::fmod(t, duration);
    return std::min(t, duration);
}

void SkeletonAnimationState::setMix(const std::string& from, const std::string& to, float seconds) {
    // The pair is ordered, so a fade from walk to run says nothing about run to walk. Negative or
    // non-finite times become 0, a hard cut.
    _mixes[{from, to}] = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
}

float SkeletonAnimationState::getMix(const std::string& from, const std::string& to) const {
    auto it = _mixes.find({from, to});
    return it == _mixes.end() ? 0.0f : it->second;
}

SkeletonAnimationState::Track* SkeletonAnimationState::track(int index, bool create) {
    if (index < 0 || index >= MAX_TRACKS) return nullptr;
    if (size_t(index) >= _tracks.size()) {
        if (!create) return nullptr;
        // Lower tracks that do not exist yet are made too, with no current entry; update and pose
        // skip those.
        _tracks.resize(size_t(index) + 1);
    }
    return &_tracks[size_t(index)];
}

void SkeletonAnimationState::emit(SkeletonEventType type, const SkeletonTrackEntry& entry) {
    _events.push_back({type, entry.track, entry.animation->name});
}

void SkeletonAnimationState::makeCurrent(Track& t, std::unique_ptr<SkeletonTrackEntry> entry) {
    if (t.current) {
        // END of the old entry is recorded before START of the new one, and its name is read
        // before the entry is moved away.
        emit(SkeletonEventType::END, *t.current);
        entry->mixDuration = getMix(t.current->animation->name, entry->animation->name);
        // An entry still waiting for its delay has shown nothing, so there is nothing to fade
        // from. Without a fade the old entry is destroyed when the new one is stored.
        if (entry->mixDuration > 0 && t.current->time >= 0) {
            entry->mixingFrom = std::move(t.current);
            SkeletonTrackEntry* e = entry.get();
            for (int depth = 1; e->mixingFrom; ++depth) {
                // The new entry counts as depth 1, so it and at most three fading ones remain.
                // This also bounds the recursion in poseOf.
                if (depth >= MAX_MIX_DEPTH) {
                    e->mixingFrom.reset();
                    break;
                }
                e = e->mixingFrom.get();
            }
        }
    }
    t.current = std::move(entry);
    emit(SkeletonEventType::START, *t.current);
}

const SkeletonTrackEntry* SkeletonAnimationState::setAnimation(int index, const SkeletonAnimationData& animation,
                                                               bool loop) {
    Track* t = track(index, true);
    if (!t) return nullptr;
    // A direct start cancels what was waiting; queued entries never started, so they leave without
    // an END event.
    t->queue.clear();
    auto entry = std::make_unique<SkeletonTrackEntry>();
    entry->animation = &animation;
    entry->track = index;
    entry->loop = loop;
    makeCurrent(*t, std::move(entry));
    return t->current.get();
}

const SkeletonTrackEntry* SkeletonAnimationState::addAnimation(int index, const SkeletonAnimationData& animation,
                                                               bool loop, float delay) {
    Track* t = track(index, true);
    if (!t) return nullptr;
    if (!std::isfinite(delay)) delay = 0;
    auto entry = std::make_unique<SkeletonTrackEntry>();
    entry->animation = &animation;
    entry->track = index;
    entry->loop = loop;
    const SkeletonTrackEntry* last = t->queue.empty() ? t->current.get() : t->queue.back().get();
    if (!last) {
        // Nothing to wait for: it plays now, or after the delay.
        entry->time = -std::max(delay, 0.0f);
        makeCurrent(*t, std::move(entry));
        return t->current.get();
    }
    if (delay > 0) {
        // A positive delay is measured on the previous entry's clock: 0.5 starts this one when
        // that entry's time reaches 0.5.
        entry->startAt = delay;
    } else {
        // The end of the loop the last entry is in, or its end; a queued one has not started yet.
        float duration = last->animation->duration;
        float end = duration;
        if (last == t->current.get()) {
            float played = std::max(last->time, 0.0f);
            // For a loop of length 2 played to 5, two loops are complete and the third ends at 6.
            // With a mix of 0.25 and no delay, startAt is 5.75, so the fade finishes as the loop
            // does.
            if (last->loop && duration > 0)
                end = duration * (1 + std::min(std::floor(played / duration), 1e9f));
            else
                end = std::max(duration, played);
        }
        entry->startAt = std::max(0.0f, end - getMix(last->animation->name, animation.name) + delay);
        // Queued behind what already ended, it starts from its beginning rather than part-way in.
        if (last == t->current.get()) entry->startAt = std::max(entry->startAt, last->time);
    }
    t->queue.push_back(std::move(entry));
    return t->queue.back().get();
}

const SkeletonTrackEntry* SkeletonAnimationState::getCurrent(int index) const {
    if (index < 0 || size_t(index) >= _tracks.size()) return nullptr;
    return _tracks[size_t(index)].current.get();
}

void SkeletonAnimationState::clearTrack(int index) {
    Track* t = track(index, false);
    if (!t) return;
    t->queue.clear();
    if (t->current) {
        emit(SkeletonEventType::END, *t->current);
        t->current.reset();
    }
}

void SkeletonAnimationState::clearTracks() {
    for (size_t i = 0; i < _tracks.size(); ++i) clearTrack(int(i));
}

void SkeletonAnimationState::advance(SkeletonTrackEntry& entry, float dt) {
    // The fading entries' clocks advance too, so an old animation keeps moving while it fades, but
    // only the current entry can report COMPLETE.
    entry.time += dt;
    for (SkeletonTrackEntry* from = &entry; from->mixingFrom;) {
        SkeletonTrackEntry& old = *from->mixingFrom;
        old.time += dt;
        from->mixTime += dt;
        if (from->mixTime >= from->mixDuration) {
            // A finished fade hides everything older, so dropping this entry drops the rest of its
            // chain with it.
            from->mixingFrom.reset();
            break;
        }
        from = &old;
    }
    if (entry.time < 0) return;
    float duration = entry.animation->duration;
    int completions;
    if (entry.loop && duration > 0)
        completions = int(std::min(std::floor(entry.time / duration), 1e9f));
    else
        completions = entry.time >= duration ? 1 : 0;
    // One event per update even if several loops passed within it.
    if (completions > entry.completions) {
        entry.completions = completions;
        emit(SkeletonEventType::COMPLETE, entry);
    }
}

void SkeletonAnimationState::update(float dt) {
    if (!std::isfinite(dt) || dt < 0) return;
    for (size_t i = 0; i < _tracks.size(); ++i) {
        Track& t = _tracks[i];
        if (!t.current) continue;
        // The current entry advances before the handover check, so its COMPLETE is recorded ahead
        // of its END.
        advance(*t.current, dt);
        // A short current entry may hand over to several queued ones within one update.
        while (t.current && !t.queue.empty() && t.current->time >= t.queue.front()->startAt) {
            // Time beyond the start point goes to the next entry: at 1.3 with startAt 1.0 it
            // begins 0.3 in, so long frames do not delay a sequence.
            float carried = t.current->time - t.queue.front()->startAt;
            std::unique_ptr<SkeletonTrackEntry> next = std::move(t.queue.front());
            t.queue.pop_front();
            makeCurrent(t, std::move(next));
            advance(*t.current, carried);
        }
    }
}

SkeletonPose SkeletonAnimationState::poseOf(const SkeletonTrackEntry& entry, const SkeletonPose& base) const {
    SkeletonPose to = base;
    if (entry.time >= 0) to.apply(*_data, *entry.animation, entry.animationTime());
    if (!entry.mixingFrom || entry.mixDuration <= 0) return to;
    // Both sides start from the same base, so lower tracks show through the whole fade. At mixTime
    // 0.1 of 0.4, the old pose moves a quarter of the way to the new one.
    SkeletonPose from = poseOf(*entry.mixingFrom, base);
    from.mixTowards(to, entry.mixTime / entry.mixDuration);
    return from;
}

SkeletonPose SkeletonAnimationState::pose() const {
    // Starts from the setup pose and layers tracks by rising index, so a higher track has the last
    // word on what it keys.
    SkeletonPose pose = SkeletonPose::setup(*_data);
    for (const Track& t : _tracks)
        if (t.current) pose = poseOf(*t.current, pose);
    return pose;
}

}  // namespace engine
