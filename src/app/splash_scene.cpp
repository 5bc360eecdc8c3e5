/*
 * Shows a picture, loads the interface resources after a delay, then replaces itself with the
 * scene its factory builds. The steps are chained through actions: initWith() schedules
 * loadInterface(), which queues showNext(), so loading and building the next scene fall on
 * separate action steps. Both callbacks hold the layer weakly and do nothing once it is gone. The
 * screen finally shown is also recorded with InterScene, which gives later loading scenes
 * something to fall back to.
 */
#include "app/splash_scene.hpp"

#include "app/game_application.hpp"
#include "app/inter_scene.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/base/log.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/sprite.hpp"
#include "lirana/visible_view.hpp"
#include "screens/menu/menu_scene.hpp"

struct SplashScene::Impl {
    SceneFactory next;
    engine::RefPtr<engine::Sprite> picture;
};

SplashScene::SplashScene() : _impl(std::make_unique<Impl>()) {}
SplashScene::~SplashScene() = default;

engine::RefPtr<engine::Scene> SplashScene::createScene(SceneFactory next) {
    auto layer = create(std::move(next));
    if (!layer) return nullptr;
    auto scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

engine::RefPtr<SplashScene> SplashScene::create(SceneFactory next) {
    engine::RefPtr<SplashScene> layer(new SplashScene());
    if (!layer->initWith(std::move(next))) return nullptr;
    return layer;
}

bool SplashScene::initWith(SceneFactory next) {
    if (!Layer::init()) return false;
    using Lirana::VisibleView;
    _impl->next = std::move(next);

    auto white = engine::LayerColor::create(engine::Color4B::WHITE, VisibleView::_width, VisibleView::_height);
    // The position is the lower left corner of the area: with a centre of 480 and a width of 960,
    // x is 0.
    white->setPosition(VisibleView::_centerX - VisibleView::_width / 2,
                       VisibleView::_centerY - VisibleView::_height / 2);
    addChild(white, -1);

    _impl->picture = engine::Sprite::create(PICTURE);
    if (_impl->picture) {
        _impl->picture->setPosition(VisibleView::_centerX, VisibleView::_centerY);
        addChild(_impl->picture);
    } else {
        // A missing picture is no failure: the load is still scheduled below.
        engine::logf(engine::LogLevel::WARNING, "splash: no %s; showing white", PICTURE);
    }

    engine::WeakRef<SplashScene> self(this);
    auto load = engine::CallFunc::create([self]() {
        if (SplashScene* splash = self.get()) splash->loadInterface();
    });
    runAction(engine::Sequence::create(engine::DelayTime::create(LOAD_DELAY), load));
    return true;
}

void SplashScene::loadInterface() {
    // The group is not empty, so the image catalogue is emptied before it is loaded; no sheets are
    // unloaded.
    InterScene::switchResources(GameApplication::getBatchList(GROUP), {}, GROUP);
    // The next screen is built on the following action step.
    engine::WeakRef<SplashScene> self(this);
    runAction(engine::CallFunc::create([self]() {
        if (SplashScene* splash = self.get()) splash->showNext();
    }));
}

void SplashScene::showNext() {
    engine::TextureCache::getInstance().removeUnusedTextures();
    // A copy, because the menu may take its place, and the factory that really built the scene is
    // the one to record.
    SceneFactory factory = _impl->next;
    engine::RefPtr<engine::Scene> next = factory ? factory() : nullptr;
    if (!next) {
        engine::logError("splash: the first screen could not be built; showing the menu");
        factory = [] { return MenuScene::createScene(true); };
        next = factory();
    }
    // If the menu cannot be built either, nothing is recorded or replaced and the splash stays up.
    if (!next) return;
    InterScene::setShownScreen(factory, GROUP);
    engine::Director::getInstance()->replaceScene(next, FADE_OUT);
}

void SplashScene::onExit() {
    Layer::onExit();
    // The picture is shown once; keep its memory for the game.
    if (_impl->picture && _impl->picture->getTexture())
        engine::TextureCache::getInstance().removeTexture(_impl->picture->getTexture());
}
