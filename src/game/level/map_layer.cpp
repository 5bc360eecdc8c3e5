/*
 * Turns a loaded tile map into a level layer and ties the game driver's life to it. create checks
 * the map and runs build, which takes over the driver singleton and then makes background, hero,
 * level objects and camera in that order. onEnter and onExit start and stop the driver, update
 * advances it and then the camera, and releaseDriver gives it up on failure or destruction.
 */
#include "game/level/map_layer.hpp"

#include "app/timing.hpp"
#include "data/data_error.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "engine/tiled/tmx_tiled_map.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/factory/level_entity_factory.hpp"
#include "game/level/level_background.hpp"
#include "game/level/level_objects.hpp"
#include "game/physics/physics_component.hpp"
#include "quenda/entity.hpp"
#include "quenda/world.hpp"

namespace {
constexpr float TILE = 48.0f;

// Set by whoever knows the level's record; empty lets the map say ("bg") or the default stand.
std::string& backgroundPrefix() {
    static std::string prefix;
    return prefix;
}

// What a level cannot be built without; one data error names the first thing missing.
bool checkMap(const engine::TMXTiledMap& map, const std::string& file) {
    const engine::Size& tile = map.getTileSize();
    if (tile.width != TILE || tile.height != TILE) {
        reportDataError(file, "tilewidth", "tiles must be 48 x 48 pixels");
        return false;
    }
    if (!map.getObjectGroup("Platforms")) {
        reportDataError(file, "Platforms", "the level has no \"Platforms\" object group");
        return false;
    }
    return true;
}
}  // namespace

void MapLayer::setBackgroundPrefix(const std::string& prefix) { backgroundPrefix() = prefix; }

const std::string& MapLayer::getBackgroundPrefix() { return backgroundPrefix(); }

engine::RefPtr<MapLayer> MapLayer::create(const engine::RefPtr<engine::TMXTiledMap>& map, const engine::Vec2& heroStart,
                                          const std::string& mapFile) {
    const std::string file = mapFile.empty() ? std::string("level map") : mapFile;
    if (!map) {
        reportDataError(file, "", "no map to build the level from");
        return nullptr;
    }
    if (!checkMap(*map, file)) return nullptr;
    engine::RefPtr<MapLayer> layer(new MapLayer());
    if (!layer->init()) return nullptr;
    layer->_mapFile = file;
    if (!layer->build(map, heroStart)) {
        // build may already have prepared the driver and pointed it at this layer, so it is given
        // up while the layer is still whole.
        layer->releaseDriver();
        return nullptr;
    }
    return layer;
}

MapLayer::~MapLayer() { releaseDriver(); }

bool MapLayer::build(const engine::RefPtr<engine::TMXTiledMap>& map, const engine::Vec2& heroStart) {
    _map = map;
    _heroStart = heroStart;
    LevelBackground::Description description;
    std::string prefix = getBackgroundPrefix();
    if (prefix.empty()) prefix = map->getProperty("bg").asString();
    if (prefix.empty()) prefix = DEFAULT_BACKGROUND_PREFIX;
    // Read before the driver is touched, so a bad description leaves an earlier level's driver as
    // it was.
    if (!LevelBackground::read(prefix, description)) return false;

    uint64_t start = benchmark::Timing::now();
    if (GameDriver* previous = GameDriver::peekInstance(); previous && previous->isPrepared()) {
        // An earlier level still holds the driver (a restart builds before the old scene goes): that
        // level ends here, and this one gets a driver of its own that the old layer cannot free.
        engine::RefPtr<GameDriver> old(previous);
        // The local reference keeps the old driver alive past freeInstance, so clean still has an
        // object to work on.
        GameDriver::freeInstance();
        old->clean();
    }
    _driver = engine::RefPtr<GameDriver>(GameDriver::getInstance());
    _driver->prepare();
    _driver->setMapLayer(this);
    benchmark::Timing::logTiming("/LOADING/ GameDriver", start);

    LevelBackground::build(*this, prefix, description);
    buildHero();
    // buildHero returns nothing; a missing hero in the driver is the sign that it failed.
    if (!_driver->getHero()) return false;
    LevelObjects::build(*this);
    _camera.attach(this, getContentSize(), [this] { updateParallaxLayers(); });
    _camera.createTargetBox(_heroStart);
    attachHeroSprite();
    return true;
}

void MapLayer::buildHero() {
    engine::RefPtr<Quenda::Entity> hero = LevelEntityFactory::createCharacterEntity();
    if (!hero) {
        reportDataError(_mapFile, "character", "the hero cannot be built");
        return;
    }
    _driver->prepareCharacter(hero.get());
    // Shifts the pixel start by (24, 30) and converts to units of 48 pixels: a start of (144, 960)
    // gives (168 / 48, 990 / 48) = (3.5, 20.625).
    _driver->adjustPosition(hero.get(), b2Vec2((_heroStart.x + 24) / TILE, (_heroStart.y + 30) / TILE));
}

void MapLayer::attachHeroSprite() {
    RenderComponent* render = _driver->getData().getRender(_driver->getHero());
    engine::Node* node = render ? render->getNode() : nullptr;
    if (!node) return;
    _heroNode = engine::RefPtr<engine::Node>(node);
    node->setAnchorPoint(engine::Vec2(0, 0));
    node->setPosition(_heroStart);
    if (node->getParent() != this) {
        // Detached first because a node can have one parent; _heroNode holds the reference that
        // keeps it alive in between.
        node->removeFromParent();
        addChild(_heroNode, 1);
    }
    _camera.setHeroNode(node);
    // The camera's callbacks hold the driver weakly: they don't keep it alive after releaseDriver,
    // and they answer false or zero speed once it is gone.
    engine::WeakRef<GameDriver> driver(_driver.get());
    _camera.setHeroLooksLeft([driver] {
        GameDriver* d = driver.get();
        engine::SkeletonAnimation* skeleton = d ? d->getHeroSkeleton() : nullptr;
        return skeleton && skeleton->getRotation3D().y > 0;
    });
    _camera.setHeroVerticalSpeed([driver] {
        GameDriver* d = driver.get();
        b2Body* body = d ? d->getHeroBody() : nullptr;
        return body ? body->GetLinearVelocity().y : 0.0f;
    });
    if (engine::SkeletonAnimation* skeleton = _driver->getHeroSkeleton()) skeleton->setAnimation(0, "idle", true);
}

void MapLayer::updateParallaxLayers() {
    const engine::Vec2 p = getPosition();
    for (Parallax& entry : _parallax) {
        if (!entry.node) continue;
        // A factor of ratio − 1 cancels part of the movement a node gets from being carried by
        // this layer. With ratio 0.25 and p.x = −400 the entry shifts by −400 × −0.75 = 300, so on
        // screen it moves by −400 + 300 = −100, a quarter of the scroll.
        entry.node->setPosition(entry.offset + engine::Vec2(p.x * entry.factor.x, p.y * entry.factor.y));
    }
}

void MapLayer::onEnter() {
    engine::Layer::onEnter();
    if (_viewer) {
        if (_driver && _driver->getEntityWorld()) _driver->getEntityWorld()->start();
    } else if (_driver) {
        _driver->start();
    }
    scheduleUpdate();
}

void MapLayer::onExit() {
    unscheduleUpdate();
    if (_driver) {
        _driver->stop();
        if (_viewer && _driver->getEntityWorld()) _driver->getEntityWorld()->stop();
    }
    engine::Layer::onExit();
}

void MapLayer::update(float dt) {
    if (_viewer || !_driver) return;
    // Driving the level can release this layer or swap its driver; these two references keep both
    // objects valid until the function returns, which the comparison below relies on.
    engine::RefPtr<MapLayer> self(this);
    engine::RefPtr<GameDriver> driver = _driver;
    if (driver->isStarted() && !driver->isPaused()) driver->update(dt);
    // The update may have ended the level; the camera follows only a level still running.
    if (_driver == driver && driver->isStarted() && !driver->isPaused()) _camera.update(dt);
}

void MapLayer::releaseDriver() {
    // Moved out first, so anything that clean calls back into finds _driver already null and a
    // second call returns at once.
    engine::RefPtr<GameDriver> driver = std::move(_driver);
    _driver = nullptr;
    if (!driver) return;
    if (GameDriver::peekInstance() == driver.get()) GameDriver::freeInstance();
    driver->clean();
}
