/*
 * Turns a node description into a placed display node. createNode takes one of three paths: a
 * "node" list comes first, then a non-empty "particle", then the image path, while containers call
 * createNode again for their nested maps. The Reader holds the overrides, which are null below the
 * top level; the raw instance is passed down separately so that sizes are known at any depth.
 * Position, z-order, tag and scale are set after the builder returns, and the action starts last
 * unless a tiled strip has taken it.
 */
#include "game/components/render/render_helper.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/image_factory.hpp"
#include "data/value_map_utils.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/scene/sprite.hpp"
#include "game/components/render/action_factory.hpp"
#include "game/level/tiled_image.hpp"
#include "game/physics/physics_units.hpp"

using Lirana::ValueMapUtils;

namespace {

// Reads a description's keys, the instance's "render_" overrides first where they apply.
struct Reader {
    const DataMap& description;
    const DataMap* overrides;

    const DataValue* find(const char* key) const {
        // For "zorder" the override looked up is "render_zorder". Without overrides the plain
        // lookup runs, so nested descriptions can share this reader.
        return overrides ? ValueMapUtils::find(key, description, std::string("render_") + key, overrides)
                         : ValueMapUtils::find(key, description);
    }
    // Skips the overrides even at the top level; place() reads "org", "anchor", "offset" and "ap"
    // through it, so an instance cannot change them by a "render_" key.
    const DataValue* own(const char* key) const { return ValueMapUtils::find(key, description); }
    int getInt(const char* key, int def) const {
        const DataValue* v = find(key);
        return v ? v->asInt() : def;
    }
    float getFloat(const char* key, float def) const {
        const DataValue* v = find(key);
        const float f = v ? v->asFloat() : def;
        // A NaN or infinite value counts as missing, which keeps it out of rotation and scale.
        return std::isfinite(f) ? f : def;
    }
    bool getBool(const char* key, bool def) const {
        const DataValue* v = find(key);
        return v ? v->asBool() : def;
    }
    std::string getString(const char* key) const {
        const DataValue* v = find(key);
        return v ? v->asString() : std::string();
    }
};

// Only a list of exactly two numbers is a pair.
bool pair(const DataValue* v, engine::Vec2& out) {
    // On failure out is left untouched, so a caller may use it only after a true result.
    if (!v || !v->isVector() || v->asValueVector().size() != 2) return false;
    const DataList& list = v->asValueVector();
    const engine::Vec2 p(list[0].asFloat(), list[1].asFloat());
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    out = p;
    return true;
}

float instanceSize(const DataMap* instance, const char* key) {
    // Without an instance, without the key or with a value that is not finite, the size is one
    // tile.
    const float size = instance ? ValueMapUtils::tryGetFloat(key, *instance, PTM_RATIO) : PTM_RATIO;
    return std::isfinite(size) ? size : PTM_RATIO;
}

engine::RefPtr<engine::Node> createContainer(const DataList& list, const DataMap* instance, float rotation) {
    engine::RefPtr<engine::Node> container = engine::Node::create();
    engine::Rect box(0, 0, 0, 0);
    for (const DataValue& element : list) {
        // List entries that are not maps are skipped without a report.
        if (!element.isMap()) continue;
        // The false cuts off the overrides for the child, but the instance still goes along for
        // its "width" and "height".
        engine::RefPtr<engine::Node> child = RenderHelper::createNode(element.asValueMap(), instance, false);
        container->addChild(child, child->getLocalZOrder(), child->getTag());
        // The child is already placed and scaled here, so its box is taken after those steps.
        box = box.unionWith(child->getBoundingBox());
    }
    container->setRotation(rotation);
    // Only the size of the union is kept; the children are not shifted by the box's origin.
    container->setContentSize(box.size);
    return container;
}

engine::RefPtr<engine::Node> createParticle(const std::string& name, int positionType, float rotation) {
    const DataMap& description = DataIndexManager::getInstance().getParticleData(name);
    engine::RefPtr<engine::ParticleSystem> emitter =
        description.empty() ? nullptr : engine::ParticleSystem::createWithDictionary(description);
    if (!emitter) {
        reportDataError("index.edt", "particles." + name, "no such particle description; nothing is shown");
        // An empty node stands in for the emitter, because createNode dereferences the result
        // without a null check.
        return engine::Node::create();
    }
    using Type = engine::ParticleSystem::PositionType;
    // 1 is relative, 2 is grouped, and any other number, the default 0 included, is free.
    emitter->setPositionType(positionType == 1 ? Type::RELATIVE : positionType == 2 ? Type::GROUPED : Type::FREE);
    emitter->setRotation(rotation);
    return emitter;
}

// "length" when it is zero or more, else the instance's size in tiles plus "length_add".
int tiledLength(const Reader& r, const DataMap* instance, bool vertical) {
    const int length = r.getInt("length", 1);
    // A missing "length" reads 1, so only a negative one asks for the size of the instance.
    if (length >= 0) return length;
    const float size = instanceSize(instance, vertical ? "height" : "width");
    // Whole pixels first, then whole tiles: a width of 150 gives 150 / 48 = 3.125, so 3 tiles, and
    // a "length_add" of 1 makes it 4.
    const double tiles = std::trunc(static_cast<double>(size)) / PTM_RATIO;
    const double total = std::trunc(tiles) + r.getInt("length_add", 0);
    constexpr double LIMIT = std::numeric_limits<int>::max();
    // Converting a double outside the int range is undefined, hence the clamp before the cast.
    return static_cast<int>(std::clamp(total, -LIMIT, LIMIT));
}

engine::RefPtr<engine::Node> createImage(const Reader& r, const DataMap* instance, float rotation,
                                         const engine::RefPtr<engine::Action>& action, bool& actionTaken) {
    const std::string image = r.getString("image");
    const bool flippedX = r.getBool("flippedX", false), flippedY = r.getBool("flippedY", false);
    if (r.getBool("tiled", false)) {
        const bool vertical = r.getBool("vertical", false);
        // The strip gets the action only when "tilingAction" is set; the flag then tells
        // createNode not to run it a second time on the whole node.
        actionTaken = action && r.getBool("tilingAction", false);
        engine::RefPtr<TiledImage> strip =
            TiledImage::create(image, tiledLength(r, instance, vertical), r.getInt("unitLength", 1), vertical, rotation,
                               actionTaken ? action : nullptr);
        if (strip) {
            strip->setTilesFlipped(flippedX, flippedY);
            return strip;
        }
        // No strip was made, so the code goes on to a plain sprite, and the reset flag lets
        // createNode run the action on that.
        actionTaken = false;
    }
    engine::RefPtr<engine::Sprite> sprite = ImageFactory::createImage(image);
    sprite->setRotation(rotation);
    sprite->setFlippedX(flippedX);
    sprite->setFlippedY(flippedY);
    return sprite;
}

// The steps add up, so "org" must come first: it replaces the position, while "anchor" adds a
// share of the instance's size and "offset" adds tiles. With org (10, 0), anchor (0.5, 0.5), a 96
// by 48 instance and offset (1, 0), the position goes (10, 0), (58, 24), (106, 24).
void place(engine::Node& node, const Reader& r, const DataMap* instance) {
    engine::Vec2 v;
    if (pair(r.own("org"), v)) node.setPosition(v);
    if (pair(r.own("anchor"), v))
        node.setPosition(node.getPosition() +
                         engine::Vec2(v.x * instanceSize(instance, "width"), v.y * instanceSize(instance, "height")));
    if (pair(r.own("offset"), v)) node.setPosition(node.getPosition() + v * PTM_RATIO);
    if (pair(r.own("ap"), v)) node.setAnchorPoint(v);
}

}  // namespace

engine::RefPtr<engine::Node> RenderHelper::createNode(const DataMap& description, const DataMap* instance,
                                                      bool topLevel) {
    const Reader r{description, topLevel ? instance : nullptr};
    const float rotation = r.getFloat("rotation", 0);
    engine::RefPtr<engine::Action> action;
    // An "action" that is not a map is ignored, and the null test before runAction covers both
    // that case and a factory that returns none.
    if (const DataValue* a = r.find("action"); a && a->isMap()) action = ActionFactory::create(a->asValueMap());

    bool actionTaken = false;
    engine::RefPtr<engine::Node> node;
    const DataValue* children = r.find("node");
    const std::string particle = r.getString("particle");
    // A "node" value that is not a list does not count, and the choice moves on to "particle" and
    // then the image.
    if (children && children->isVector()) {
        node = createContainer(children->asValueVector(), instance, rotation);
    } else if (!particle.empty()) {
        // "positionType" is read straight from the description, so "render_positionType" has no
        // effect.
        node = createParticle(particle, ValueMapUtils::tryGetInt("positionType", description, 0), rotation);
    } else {
        node = createImage(r, instance, rotation, action, actionTaken);
    }

    place(*node, r, instance);
    node->setLocalZOrder(r.getInt("zorder", 0));
    node->setTag(r.getInt("tag", 0));
    node->setScale(r.getFloat("scale", 1));
    if (action && !actionTaken) node->runAction(action);
    return node;
}
