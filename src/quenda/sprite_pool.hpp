/*
 * Recycles sprites through one pool per integer tag. A sprite handed in through take waits in its
 * tag's pool; the creating functions first ask give for one, refit it with the requested image,
 * and build a new sprite when none is idle. The tag alone decides the match, so sprites sharing
 * one must be interchangeable.
 */
#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/ref.hpp"
#include "quenda/pool.hpp"

namespace Quenda {

// Idle sprites kept by integer tag. SpriteT is the engine's sprite class: it offers the three
// static constructors and, for reuse, setSpriteFrame (frame or frame name) and setTexture (file).
template <typename SpriteT>
class SpritePool : public engine::Ref {
public:
    using Callback = typename Pool<SpriteT>::Callback;

    SpritePool(Callback onGiveBack, Callback onTakeOut, Callback onDestroy)
        : _onGiveBack(std::move(onGiveBack)), _onTakeOut(std::move(onTakeOut)), _onDestroy(std::move(onDestroy)) {}
    static engine::RefPtr<SpritePool> create(Callback onGiveBack = {}, Callback onTakeOut = {},
                                             Callback onDestroy = {}) {
        return engine::makeRef<SpritePool>(std::move(onGiveBack), std::move(onTakeOut), std::move(onDestroy));
    }

    // A null sprite is not stored, though the tag's pool is still created.
    void take(const engine::RefPtr<SpriteT>& sprite, int tag) { poolFor(tag).giveBack(sprite); }
    // The most recently stored sprite of the tag, or none.
    engine::RefPtr<SpriteT> give(int tag) {
        // Looked up with find, so asking for an unused tag adds no empty pool.
        auto it = _pools.find(tag);
        return it == _pools.end() ? nullptr : it->second->takeOut();
    }

    template <typename Frame>
    engine::RefPtr<SpriteT> createWithSpriteFrame(Frame* frame, int tag) {
        if (engine::RefPtr<SpriteT> sprite = give(tag)) {
            // The take-out callback has already run and saw the old frame; a newly built sprite
            // skips that callback.
            sprite->setSpriteFrame(frame);
            return sprite;
        }
        return SpriteT::createWithSpriteFrame(frame);
    }
    engine::RefPtr<SpriteT> createWithFileName(const std::string& fileName, int tag) {
        if (engine::RefPtr<SpriteT> sprite = give(tag)) {
            sprite->setTexture(fileName);
            return sprite;
        }
        return SpriteT::create(fileName);
    }
    engine::RefPtr<SpriteT> createWithSpriteFrameName(const std::string& frameName, int tag) {
        if (engine::RefPtr<SpriteT> sprite = give(tag)) {
            sprite->setSpriteFrame(frameName);
            return sprite;
        }
        return SpriteT::createWithSpriteFrameName(frameName);
    }

    size_t idleCount(int tag) const {
        auto it = _pools.find(tag);
        return it == _pools.end() ? 0 : it->second->size();
    }

private:
    Pool<SpriteT>& poolFor(int tag) {
        auto& pool = _pools[tag];
        // A new tag starts as a null entry; its pool gets copies of the callbacks, so the members
        // stay usable for later tags.
        if (!pool) pool = Pool<SpriteT>::create(_onGiveBack, _onTakeOut, _onDestroy);
        return *pool;
    }

    std::unordered_map<int, engine::RefPtr<Pool<SpriteT>>> _pools;
    Callback _onGiveBack, _onTakeOut, _onDestroy;
};

}  // namespace Quenda
