/*
 * Reads a background description and builds the scenery of a map layer from it. read loads the
 * file and hands it to parse, which fills a Description; build then applies that to the MapLayer,
 * whose fields carry the shared state. The parallax nodes have to exist before fillParallax and
 * addPictures run, because both add their sprites to them. Bad pictures or effects are logged and
 * left out, while a description without enough layer records is refused.
 */
#include "game/level/level_background.hpp"

#include "app/timing.hpp"
#include "data/data_error.hpp"
#include "data/data_utils.hpp"
#include "data/image_factory.hpp"
#include "data/value_map_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/tiled/tmx_layer.hpp"
#include "engine/tiled/tmx_tiled_map.hpp"
#include "game/level/big_sprite.hpp"
#include "game/level/map_layer.hpp"
#include "lirana/ui_inflater.hpp"
#include "lirana/visible_view.hpp"

using Lirana::ValueMapUtils;

namespace {
constexpr int OVERLAY_COUNT = 4;
// A piece count beyond this is not a picture anyone drew; it would only load files for ever.
constexpr int MAX_PIECES = 256;

// Absent members fall back to the same defaults as the struct. A record without a group list is
// still valid: its layer simply stays empty and fillParallax returns at once.
void readLayer(const DataMap& record, LevelBackground::Layer& layer) {
    layer.zorder = ValueMapUtils::tryGetInt("zorder", record, 0);
    layer.ratioX = ValueMapUtils::tryGetFloat("ratioX", record, 0.1f);
    layer.ratioY = ValueMapUtils::tryGetFloat("ratioY", record, 0.1f);
    const DataValue* group = ValueMapUtils::find("group", record);
    if (!group || !group->isVector()) return;
    for (const DataValue& piece : group->asValueVector()) {
        if (!piece.isMap()) continue;
        const DataMap& p = piece.asValueMap();
        layer.group.push_back({ValueMapUtils::tryGetString("prefix", p, ""), ValueMapUtils::tryGetInt("count", p, 0)});
    }
}
}  // namespace

bool LevelBackground::parse(const DataValue& file, Description& out, std::string& member) {
    // Clearing the result first means that nothing from an earlier description survives, even when
    // parsing fails.
    out = Description();
    if (!file.isMap()) {
        member = "layers";
        return false;
    }
    const DataMap& root = file.asValueMap();
    const DataValue* layers = ValueMapUtils::find("layers", root);
    if (!layers || !layers->isVector()) {
        member = "layers";
        return false;
    }
    int count = 0;
    for (const DataValue& record : layers->asValueVector()) {
        // Entries that are not maps are skipped without being counted, and records after the
        // fourth are ignored. Five entries with one number among them still give four layers.
        if (!record.isMap()) continue;
        if (count == LAYER_COUNT) break;
        readLayer(record.asValueMap(), out.layers[count++]);
    }
    if (count < LAYER_COUNT) {
        member = "layers";
        return false;
    }
    // The effect and the colour are optional; an empty fxName or colorCode is how build later
    // knows that they were not given.
    if (const DataValue* fx = ValueMapUtils::find("fx", root); fx && fx->isMap()) {
        const DataMap& f = fx->asValueMap();
        out.fxName = ValueMapUtils::tryGetString("name", f, "");
        out.fxFraction = engine::Vec2(ValueMapUtils::tryGetFloat("x", f, 0), ValueMapUtils::tryGetFloat("y", f, 0));
        out.fxZorder = ValueMapUtils::tryGetInt("zorder", f, 0);
    }
    out.colorCode = ValueMapUtils::tryGetString("bgColor", root, "");
    return true;
}

bool LevelBackground::read(const std::string& prefix, Description& out) {
    const std::string file = prefix + DESCRIPTION_FILE;
    std::string member;
    if (!parse(Lirana::DataUtils::readFromFile(file), out, member)) {
        reportDataError(file, member, "missing, not a list, or fewer than four layer records");
        return false;
    }
    return true;
}

void LevelBackground::build(MapLayer& layer, const std::string& prefix, const Description& description) {
    engine::TMXTiledMap* map = layer._map.get();
    map->setAnchorPoint(engine::Vec2(0, 0));
    map->setPosition(engine::Vec2(0, 0));
    layer.addChild(layer._map, 0);
    layer.setContentSize(map->getContentSize());
    moveOverlays(layer);

    const uint64_t start = benchmark::Timing::now();
    // An absent code selects the default colour, but a malformed one is only reported and leaves
    // the layer's present colour as it was.
    if (description.colorCode.empty()) {
        layer._backgroundColor = MapLayer::DEFAULT_BACKGROUND_COLOR;
    } else if (Lirana::UIInflater::isColorCode(description.colorCode)) {
        layer._backgroundColor = Lirana::UIInflater::getColorFromCode(description.colorCode);
    } else {
        reportDataError(prefix + DESCRIPTION_FILE, "bgColor", "not a hexadecimal colour code");
    }

    layer._backgroundRoot = engine::Node::create();
    layer._backgroundRoot->setAnchorPoint(engine::Vec2(0, 0));
    // Z-order -1 puts the whole background behind the map node, which was added at 0.
    layer.addChild(layer._backgroundRoot, -1);
    createEffect(layer, prefix, description);
    for (int i = 0; i < LAYER_COUNT; ++i) {
        const Layer& record = description.layers[i];
        auto node = engine::Node::create();
        node->setAnchorPoint(engine::Vec2(0, 0));
        layer._backgroundRoot->addChild(node, record.zorder);
        // The ratio is stored less one, so the default 0.1 is kept as -0.9 and a ratio of 1 as 0.
        // Code that reads _parallax must expect this form, not the ratio from the file.
        layer._parallax[i] = {node, engine::Vec2(0, 0), engine::Vec2(record.ratioX - 1, record.ratioY - 1)};
    }
    // All four nodes are filled before the pictures are added, so BG1 and BG2 sprites come after
    // the fill among the children of nodes 1 and 2.
    for (int i = 0; i < LAYER_COUNT; ++i) fillParallax(layer, i, prefix, description.layers[i]);
    addPictures(layer, "BG1", 1, prefix);
    addPictures(layer, "BG2", 2, prefix);
    benchmark::Timing::logTiming("/LOADING/ backgrounds", start);
}

void LevelBackground::moveOverlays(MapLayer& layer) {
    layer._overlay = engine::Node::create();
    layer.addChild(layer._overlay, 1000);
    for (int j = 1; j <= OVERLAY_COUNT; ++j) {
        // The reference held here keeps the tile layer alive between leaving the map and joining
        // the overlay node. Names missing from the map are skipped, so a map may have any of the
        // four.
        engine::RefPtr<engine::TMXLayer> tiles(layer._map->getLayer("Overlay" + std::to_string(j)));
        if (!tiles) continue;
        tiles->removeFromParent();
        // Overlay1 is the front-most.
        layer._overlay->addChild(tiles, OVERLAY_COUNT - j);
    }
}

void LevelBackground::createEffect(MapLayer& layer, const std::string& prefix, const Description& description) {
    if (description.fxName.empty()) return;
    auto effect = engine::ParticleSystem::create(prefix + description.fxName);
    if (!effect) {
        engine::logWarning("background effect " + prefix + description.fxName + " cannot be loaded; left out");
        return;
    }
    using Lirana::VisibleView;
    // The file gives the position as a fraction of the visible view: x 0.5 is its middle, whatever
    // the screen size. The view's origin is added because it need not be zero.
    effect->setPosition(engine::Vec2(VisibleView::_x + description.fxFraction.x * VisibleView::_width,
                                     VisibleView::_y + description.fxFraction.y * VisibleView::_height));
    effect->setLocalZOrder(description.fxZorder);
    // The effect is only stored here with its z-order; this method does not add it to any node.
    layer._backgroundEffect = effect;
}

void LevelBackground::fillParallax(MapLayer& layer, int index, const std::string& prefix, const Layer& record) {
    if (record.group.empty()) return;
    // Pieces that cannot be built or have no width would never advance the fill: leave them out.
    std::vector<const Piece*> usable;
    for (const Piece& piece : record.group) {
        if (piece.count <= 0 || piece.count > MAX_PIECES) continue;
        // The probe is built only to test loading and width, then dropped. The list keeps
        // addresses of entries in record.group, so the record must stay unchanged while the fill
        // runs.
        auto probe = BigSprite::create(prefix + piece.prefix, piece.count);
        if (probe && probe->getContentSize().width > 0) usable.push_back(&piece);
    }
    if (usable.size() < record.group.size()) {
        engine::logWarning("background " + prefix + ": layer " + std::to_string(index) +
                           " has pieces that cannot be loaded; left out");
    }
    if (usable.empty()) return;
    engine::Node* node = layer._parallax[index].node.get();
    const float mapWidth = layer.getContentSize().width;
    float x = 0;
    while (x < mapWidth) {
        // Draws over the whole group and rejects entries not in the usable list, which leaves
        // equal odds for each usable entry. The loop can end because at least one usable entry
        // exists and each has a positive width.
        const int pick = engine::randomInt(0, int(record.group.size()) - 1);
        const Piece& chosen = record.group[size_t(pick)];
        bool ok = false;
        for (const Piece* p : usable) ok = ok || p == &chosen;
        if (!ok) continue;  // a piece left out: draw again
        auto sprite = BigSprite::create(prefix + chosen.prefix, chosen.count);
        // Without this exit, a picture that fails now after passing its probe could keep x from
        // ever advancing.
        if (!sprite) break;
        // BigSprite anchors itself at its middle; the corner anchor makes x the left edge, so
        // pictures join without gaps. On a map 1000 wide, pictures of 400 go to 0, 400 and 800,
        // the last one running past the edge.
        sprite->setAnchorPoint(engine::Vec2(0, 0));
        sprite->setPosition(engine::Vec2(x, 0));
        node->addChild(sprite);
        x += sprite->getContentSize().width;
    }
}

void LevelBackground::addPictures(MapLayer& layer, const char* group, int index, const std::string& prefix) {
    engine::TMXObjectGroup* objects = layer._map->getObjectGroup(group);
    if (!objects) return;
    for (const DataValue& object : objects->getObjects()) {
        if (!object.isMap()) continue;
        const DataMap& o = object.asValueMap();
        const std::string name = ValueMapUtils::tryGetString("name", o, "");
        auto frame = name.empty() ? nullptr : ImageFactory::findSpriteFrame(prefix + name + ".png");
        if (!frame) {
            engine::logWarning("background picture " + prefix + name + ".png cannot be loaded; left out");
            continue;
        }
        auto sprite = engine::Sprite::createWithSpriteFrame(frame);
        sprite->setAnchorPoint(engine::Vec2(0, 0));
        sprite->setPosition(engine::Vec2(ValueMapUtils::tryGetFloat("x", o, 0), ValueMapUtils::tryGetFloat("y", o, 0)));
        // The object's pixel position is used unchanged within the parallax node, so the picture
        // shares that layer's ratios.
        layer._parallax[index].node->addChild(sprite);
    }
}
