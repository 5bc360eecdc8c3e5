#include "screens/levels/prepare_scene.hpp"

#include "app/game_application.hpp"
#include "app/inter_scene.hpp"
#include "data/sound_driver.hpp"
#include "engine/core/director.hpp"
#include "engine/core/event_dispatcher.hpp"
#include "engine/core/touch.hpp"
#include "engine/scene/label.hpp"
#include "game/driver/game_trace.hpp"
#include "game/driver/main_game_scene.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/visible_view.hpp"
#include "progression/level_manager.hpp"
#include "progression/player_manager.hpp"
#include "screens/levels/level_scene.hpp"

using Lirana::VisibleView;

engine::RefPtr<engine::Scene> PrepareScene::createScene(LevelProperty* level) {
    engine::RefPtr<PrepareScene> layer(new PrepareScene());
    if (!level || !layer->init(level)) return nullptr;
    auto scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

bool PrepareScene::init(LevelProperty* level) {
    if (!Layer::init()) return false;
    setName("PrepareScene");
    _level = level;
    auto sky = engine::LayerColor::create(engine::Color4B(30, 40, 90, 255), VisibleView::_width, VisibleView::_height);
    sky->setPosition(VisibleView::_x, VisibleView::_y);
    addChild(sky, -1);
    auto name = engine::Label::createWithTTF(level->getName().empty() ? level->getId() : level->getName(), FONT, 56);
    name->setName("name");
    name->setPosition(VisibleView::_centerX, VisibleView::_centerY + 100);
    addChild(name);
    auto note = engine::Label::createWithTTF("Tap to play", FONT, 32);
    note->setName("play");
    note->setPosition(VisibleView::_centerX, VisibleView::_centerY - 60);
    addChild(note);
    return true;
}

bool PrepareScene::play() {
    if (_leaving) return false;
    _leaving = true;
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    LevelManager::getInstance()->setCurrentLevel(_level);
    PlayerManager::getInstance()->initMissions(_level);
    const std::string map = _level->getFilename();
    GameTrace::event("screen game " + _level->getId());
    InterScene::run([map] { return MainGameScene::createScene(ControlMode::CUSTOM, map); },
                    GameApplication::getBatchList("game"), GameApplication::getBatchList("ui"), "game");
    return true;
}

bool PrepareScene::back() {
    if (_leaving) return false;
    _leaving = true;
    GameTrace::event("screen levels");
    InterScene::run([] { return LevelScene::createScene(false); }, GameApplication::getBatchList("ui"), {}, "ui");
    return true;
}

void PrepareScene::onEnter() {
    Layer::onEnter();
    engine::WeakRef<PrepareScene> weak(this);
    _touches = engine::EventListenerTouchOneByOne::create();
    _touches->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    _touches->onTouchEnded = [weak](engine::Touch*, engine::Event*) {
        engine::RefPtr<PrepareScene> s(weak.get());
        if (s) s->play();
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touches, this);
    Lirana::BackKeyUtils::getInstance()->pushListener(this, [weak] {
        engine::RefPtr<PrepareScene> s(weak.get());
        if (s) s->back();
        return true;
    });
}

void PrepareScene::onExit() {
    if (Lirana::BackKeyUtils* keys = Lirana::BackKeyUtils::peekInstance()) keys->popListener(this);
    if (_touches) engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_touches.get());
    _touches = nullptr;
    Layer::onExit();
}
