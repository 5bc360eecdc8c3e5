/*
 * Builds one playable level and feeds it input. The static factory loads the tile map, stacks the
 * map layer, background, heads-up display and controls on one layer, and returns a scene holding
 * that layer. Keyboard, back key and the application's paused notification are hooked up when the
 * layer enters and unhooked when it leaves. Key events pass through a set of held keys and then go
 * to the GameDriver reached through the map layer. The driver is looked up anew for each event, so
 * a key that arrives while there is none changes nothing but the held set.
 */
#include "game/driver/main_game_scene.hpp"

#include "app/game_application.hpp"
#include "app/timing.hpp"
#include "data/data_error.hpp"
#include "engine/core/director.hpp"
#include "engine/core/event_dispatcher.hpp"
#include "engine/core/event_listener.hpp"
#include "engine/core/notification_center.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/tiled/tmx_tiled_map.hpp"
#include "game/bullets/bullet_driver.hpp"
#include "game/driver/game_driver.hpp"
#include "game/level/map_layer.hpp"
#include "hud/controls/custom_control_handle.hpp"
#include "hud/hud_driver.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/visible_view.hpp"

using Lirana::VisibleView;

// Null when init or build fails; the half-built layer is then released with its local reference.
// On success the scene owns the layer, and the tag set here is what getCurrentInstance searches
// by.
engine::RefPtr<engine::Scene> MainGameScene::createScene(ControlMode mode, const std::string& mapFile) {
    engine::RefPtr<MainGameScene> layer(new MainGameScene());
    if (!layer->init() || !layer->build(mode, mapFile)) return nullptr;
    auto scene = engine::Scene::create();
    layer->setTag(TAG);
    scene->addChild(layer);
    return scene;
}

// Looks only among the direct children of the running scene, so a level that has been created but
// is not yet running is not found. The cast turns another kind of node with the same tag into
// null.
MainGameScene* MainGameScene::getCurrentInstance() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<MainGameScene*>(scene->getChildByTag(TAG)) : nullptr;
}

MainGameScene::~MainGameScene() = default;

// The order matters: the map must parse before the map layer can be made, and the background
// colour and effect are asked of that layer. Drawn from back to front: colour at -1, map at 0,
// controls at 9, display at 10.
bool MainGameScene::build(ControlMode mode, const std::string& mapFile) {
    _mode = mode;
    _mapFile = mapFile;
    uint64_t start = benchmark::Timing::now();
    std::string error;
    engine::RefPtr<engine::TMXTiledMap> map = engine::TMXTiledMap::create(mapFile, &error);
    if (!map) {
        // An empty reason is replaced, so the report says something even when the loader gave no
        // text.
        reportDataError(mapFile, "", error.empty() ? "cannot be read" : error);
        return false;
    }
    benchmark::Timing::logTiming("/LOADING/ tmx", start);
    _mapLayer = MapLayer::create(map, engine::Vec2(HERO_START_X, HERO_START_Y), mapFile);
    if (!_mapLayer) return false;
    addChild(_mapLayer, 0);
    auto colour =
        engine::LayerColor::create(_mapLayer->getBackgroundColor(), VisibleView::_width, VisibleView::_height);
    // Sized and placed to the visible view, whose origin need not be (0, 0), so that the colour
    // fills what the player sees.
    colour->setPosition(engine::Vec2(VisibleView::_x, VisibleView::_y));
    addChild(colour, -1);
    if (engine::ParticleSystem* fx = _mapLayer->getBackgroundEffect())
        addChild(engine::RefPtr<engine::Node>(fx), fx->getLocalZOrder());

    // The clock restarts, so both log lines below count from here and neither includes the map
    // load.
    start = benchmark::Timing::now();
    _hud = engine::Node::create();
    addChild(_hud, 10);
    HudDriver::getInstance()->initElements(_hud.get());
    benchmark::Timing::logTiming("/LOADING/ hud", start);
    _controls = engine::Node::create();
    addChild(_controls, 9);
    // Only the custom layout exists; the other modes steer with the keyboard alone.
    if (mode == ControlMode::CUSTOM) _controlHandle = CustomControlHandle::create(_controls.get());
    benchmark::Timing::logTiming("MapInit", start);
    return true;
}

void MainGameScene::onEnter() {
    engine::Layer::onEnter();
    _keyboard = engine::EventListenerKeyboard::create();
    // The layer owns the listener and the listener owns these callbacks; a strong reference here
    // would close a circle and keep the layer alive for good.
    engine::WeakRef<MainGameScene> self(this);
    _keyboard->onKeyPressed = [self](engine::KeyCode key, engine::Event*) {
        if (MainGameScene* s = self.get()) s->onKeyPressed(key);
    };
    _keyboard->onKeyReleased = [self](engine::KeyCode key, engine::Event*) {
        if (MainGameScene* s = self.get()) s->onKeyReleased(key);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_keyboard, this);
    // Back pauses; a dialog shown over the game pushes its own entry above this one.
    Lirana::BackKeyUtils::getInstance()->pushListener(this, [self] {
        // Answers true whether or not there was a driver to pause.
        MainGameScene* s = self.get();
        GameDriver* driver = s && s->_mapLayer ? s->_mapLayer->getDriver() : nullptr;
        if (driver) driver->pauseGame();
        return true;
    });
    engine::NotificationCenter::getInstance()->addObserver(this, GameApplication::PAUSED_NOTIFICATION,
                                                           [](engine::Ref*) {
                                                               // Asked before getInstance, so the notification does
                                                               // nothing when no driver exists.
                                                               if (!GameDriver::hasInstance()) return;
                                                               GameDriver* driver = GameDriver::getInstance();
                                                               // A level that has not started, or is already
                                                               // paused, is left as it is.
                                                               if (driver->isStarted() && !driver->isPaused())
                                                                   driver->pauseGame();
                                                           });
}

// Undoes what onEnter registered, so that a layer off the stage gets no more keys or pause
// requests.
void MainGameScene::onExit() {
    if (Lirana::BackKeyUtils* keys = Lirana::BackKeyUtils::peekInstance()) keys->popListener(this);
    engine::NotificationCenter::getInstance()->removeObserver(this, GameApplication::PAUSED_NOTIFICATION);
    if (_keyboard) engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_keyboard.get());
    _keyboard = nullptr;
    // Releases that come after the listener is gone are not seen. Without this, a key held while
    // leaving would still count as down on return, and its next press would be dropped as a
    // repeat.
    _down.reset();
    engine::Layer::onExit();
}

// A key is marked as held before the driver is looked up. Holding A calls go(LEFT) once: the first
// press sets its bit, and the repeats return at the test until a release clears it. Codes of 512
// and above have no bit and skip this filter.
void MainGameScene::onKeyPressed(engine::KeyCode key) {
    const size_t slot = static_cast<size_t>(key);
    if (slot < KEY_SLOTS) {
        if (_down.test(slot)) return;  // held: the platform's auto-repeat is no new press
        _down.set(slot);
    }
    GameDriver* driver = _mapLayer ? _mapLayer->getDriver() : nullptr;
    if (!driver) return;
    switch (key) {
        case engine::KeyCode::A: driver->go(MoveDirection::LEFT); break;
        case engine::KeyCode::D: driver->go(MoveDirection::RIGHT); break;
        case engine::KeyCode::W: driver->jump(true); break;
        case engine::KeyCode::SPACE: driver->attack(); break;
        // The desktop's stand-ins for the item buttons: the three bombs.
        case engine::KeyCode::NUM_1: BulletDriver::launchIceBomb(*driver); break;
        case engine::KeyCode::NUM_2: BulletDriver::launchGoldBomb(*driver); break;
        case engine::KeyCode::NUM_3: BulletDriver::launchVacuumBomb(*driver); break;
        default: break;
    }
}

// Clears the held bit first, even without a driver, so the next press counts as new. Only movement
// and jump act on release; attack and bombs are done at the press.
void MainGameScene::onKeyReleased(engine::KeyCode key) {
    if (static_cast<size_t>(key) < KEY_SLOTS) _down.reset(static_cast<size_t>(key));
    GameDriver* driver = _mapLayer ? _mapLayer->getDriver() : nullptr;
    if (!driver) return;
    switch (key) {
        case engine::KeyCode::A:
        case engine::KeyCode::D: driver->go(MoveDirection::NONE); break;
        case engine::KeyCode::W: driver->jump(false); break;
        default: break;
    }
}
