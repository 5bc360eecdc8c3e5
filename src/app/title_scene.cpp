/*
 * Builds a coloured background with two labels and listens for touches and keys while the layer is
 * on stage. Both listeners lead to start(), which goes to the level selection through a loading
 * scene. onEnter() creates the listeners and onExit() removes them, so each stay on stage has its
 * own pair.
 */
#include "app/title_scene.hpp"

#include "app/game_application.hpp"
#include "app/inter_scene.hpp"
#include "engine/core/director.hpp"
#include "engine/core/event_dispatcher.hpp"
#include "engine/scene/label.hpp"
#include "game/driver/game_trace.hpp"
#include "lirana/visible_view.hpp"
#include "screens/levels/level_scene.hpp"

namespace {

const engine::Color4B SKY(118, 190, 235, 255);
const engine::Color4B SHADOW(0, 0, 0, 255);

}  // namespace

engine::RefPtr<engine::Scene> TitleScene::createScene() {
    auto layer = create();
    if (!layer) return nullptr;
    auto scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

engine::RefPtr<TitleScene> TitleScene::create() {
    engine::RefPtr<TitleScene> layer(new TitleScene());
    if (!layer->init()) return nullptr;
    return layer;
}

bool TitleScene::init() {
    if (!Layer::init()) return false;
    using Lirana::VisibleView;
    setName("TitleScene");

    auto sky = engine::LayerColor::create(SKY, VisibleView::_width, VisibleView::_height);
    sky->setPosition(VisibleView::_x, VisibleView::_y);
    addChild(sky, -1);

    auto name = engine::Label::createWithTTF(GameApplication::TITLE, FONT, 96);
    name->setName("name");
    name->enableShadow(SHADOW, engine::Size(0, -2));
    name->setPosition(VisibleView::_centerX, VisibleView::_centerY + 60);
    addChild(name);

    auto note = engine::Label::createWithTTF(NOTE, FONT, 40);
    note->setName("note");
    note->enableShadow(SHADOW, engine::Size(0, -2));
    // A quarter of the way up the visible area: with _y at 0 and a height of 640, the note sits at
    // 160.
    note->setPosition(VisibleView::_centerX, VisibleView::_y + VisibleView::_height * 0.25f);
    addChild(note);
    return true;
}

bool TitleScene::start() {
    // Input can still arrive while the loading scene fades in. The flag lets the first call
    // through and is not reset, so a second tap cannot start another loading scene.
    if (_leaving) return false;
    _leaving = true;
    GameTrace::event("screen levels");
    // Naming the group makes the switch empty the image catalogue and load "ui" afresh, and puts
    // "ui" on record for a later fallback.
    InterScene::run([] { return LevelScene::createScene(false); }, GameApplication::getBatchList("ui"), {}, "ui");
    return true;
}

void TitleScene::onEnter() {
    Layer::onEnter();
    // The layer owns the listeners and they own these callbacks, so a strong reference here would
    // be a cycle that keeps the layer alive.
    engine::WeakRef<TitleScene> weak(this);
    _touches = engine::EventListenerTouchOneByOne::create();
    // Returning true claims the touch; without that, onTouchEnded would not be called for it.
    _touches->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    _touches->onTouchEnded = [weak](engine::Touch*, engine::Event*) {
        engine::RefPtr<TitleScene> s(weak.get());
        if (s) s->start();
    };
    _keys = engine::EventListenerKeyboard::create();
    _keys->onKeyReleased = [weak](engine::KeyCode, engine::Event*) {
        engine::RefPtr<TitleScene> s(weak.get());
        if (s) s->start();
    };
    auto* events = engine::Director::getInstance()->getEventDispatcher();
    events->addEventListenerWithSceneGraphPriority(_touches, this);
    events->addEventListenerWithSceneGraphPriority(_keys, this);
}

void TitleScene::onExit() {
    auto* events = engine::Director::getInstance()->getEventDispatcher();
    if (_touches) events->removeEventListener(_touches.get());
    if (_keys) events->removeEventListener(_keys.get());
    _touches = nullptr;
    _keys = nullptr;
    Layer::onExit();
}
