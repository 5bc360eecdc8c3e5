/*
 * Carries the game from one screen to the next in a chain of steps: run() replaces the running
 * scene with a loading scene, the end of its fade-in triggers the resource switch, and a queued
 * action then builds the next scene and fades to it. One shared record holds the shown screen's
 * factory and image group. Each loading scene copies that record when it is made, and showNext()
 * replaces it only after the next scene was built, so a failed build can undo the switch and go
 * back.
 */
#include "app/inter_scene.hpp"

#include "app/image_groups.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/base/log.hpp"
#include "engine/core/director.hpp"
#include "lirana/visible_view.hpp"

namespace {

struct ShownScreen {
    SceneFactory factory;
    std::string group;
};

// The record starts with no factory and no group, so a loading scene made before a screen was
// recorded has nothing to fall back to.
ShownScreen& shown() {
    static ShownScreen screen;
    return screen;
}

}  // namespace

void InterScene::run(SceneFactory factory, std::vector<std::string> sheetsToLoad,
                     std::vector<std::string> sheetsToUnload, std::string imageGroup) {
    auto scene = create(std::move(factory), std::move(sheetsToLoad), std::move(sheetsToUnload), std::move(imageGroup));
    // On failure the running scene stays and the factory is dropped without being called.
    if (!scene) return;
    engine::Director::getInstance()->replaceScene(scene, FADE_IN);
}

void InterScene::run(SceneFactory factory) { run(std::move(factory), {}, {}, std::string()); }

engine::RefPtr<InterScene> InterScene::create(SceneFactory factory, std::vector<std::string> sheetsToLoad,
                                              std::vector<std::string> sheetsToUnload, std::string imageGroup) {
    engine::RefPtr<InterScene> scene(new InterScene());
    if (!scene->initWith(std::move(factory), std::move(sheetsToLoad), std::move(sheetsToUnload), std::move(imageGroup)))
        return nullptr;
    return scene;
}

bool InterScene::initWith(SceneFactory factory, std::vector<std::string> sheetsToLoad,
                          std::vector<std::string> sheetsToUnload, std::string imageGroup) {
    if (!Scene::init()) return false;
    _factory = std::move(factory);
    _load = std::move(sheetsToLoad);
    _unload = std::move(sheetsToUnload);
    _group = std::move(imageGroup);
    // Copied at creation, so a later setShownScreen or resetShownScreen does not change where this
    // scene falls back to.
    _previousFactory = shown().factory;
    _previousGroup = shown().group;

    using Lirana::VisibleView;
    _icon = engine::Sprite::create(ICON);
    if (_icon) {
        // Enters from just out of sight below the visible area, which on a cropped screen is above
        // the design area's bottom edge.
        const float halfHeight = _icon->getContentSize().height / 2;
        // With _y at 40 and an icon 100 high, the centre starts at -10, which puts the top edge on
        // the visible bottom at 40.
        _icon->setPosition(VisibleView::_centerX, VisibleView::_y - halfHeight);
        addChild(_icon);
        _icon->runAction(engine::EaseQuadOut::create(
            engine::MoveTo::create(ICON_ENTRY, engine::Vec2(VisibleView::_centerX, VisibleView::_centerY))));
    } else {
        engine::logf(engine::LogLevel::WARNING, "loading scene: no %s; loading without the icon", ICON);
    }
    return true;
}

void InterScene::switchResources(const std::vector<std::string>& sheetsToLoad,
                                 const std::vector<std::string>& sheetsToUnload, const std::string& imageGroup) {
    auto& frames = engine::SpriteFrameCache::getInstance();
    if (!imageGroup.empty()) ImageGroups::get().unloadAllImages();
    // Removal comes before loading, so a sheet named in both lists ends up loaded.
    for (const auto& sheet : sheetsToUnload) frames.removeSpriteFramesFromFile(sheet);
    for (const auto& sheet : sheetsToLoad) frames.addSpriteFramesWithFile(sheet);
    if (!imageGroup.empty()) ImageGroups::get().loadImages(imageGroup);
}

void InterScene::setShownScreen(SceneFactory factory, std::string imageGroup) {
    shown() = {std::move(factory), std::move(imageGroup)};
}

void InterScene::resetShownScreen() { shown() = {}; }

void InterScene::onEnterTransitionDidFinish() {
    Scene::onEnterTransitionDidFinish();
    // A second call would repeat the switch and queue a second showNext.
    if (_switched) return;
    _switched = true;
    switchResources(_load, _unload, _group);
    // The next screen is built one action step later, after the switch has settled.
    engine::WeakRef<InterScene> self(this);
    // The action holds the scene weakly: if the scene is destroyed before the step runs, the
    // callback does nothing.
    runAction(engine::CallFunc::create([self]() {
        if (InterScene* scene = self.get()) scene->showNext();
    }));
}

// Records the next screen only once it is built. Going from a screen with group "ui" through a
// switch without a group keeps "ui" on record, so a later fallback can still reload it.
void InterScene::showNext() {
    engine::TextureCache::getInstance().removeUnusedTextures();
    engine::RefPtr<engine::Scene> next = _factory ? _factory() : nullptr;
    if (!next) {
        fallBack();
        return;
    }
    // A switch without a group leaves the shown images as they were.
    setShownScreen(_factory, _group.empty() ? _previousGroup : _group);
    engine::Director::getInstance()->replaceScene(next, FADE_OUT);
}

// Undoes the switch with the two lists swapped. After loading sheet b, unloading sheet a and
// changing group g1 to g2, it empties the images, removes b, adds a and loads g1.
void InterScene::fallBack() {
    engine::logError("loading scene: the next screen could not be built; going back to the previous one");
    // The previous screen needs its own sheets and images back.
    if (!_load.empty() || !_unload.empty() || !_group.empty()) {
        auto& frames = engine::SpriteFrameCache::getInstance();
        if (!_group.empty()) ImageGroups::get().unloadAllImages();
        for (const auto& sheet : _load) frames.removeSpriteFramesFromFile(sheet);
        for (const auto& sheet : _unload) frames.addSpriteFramesWithFile(sheet);
        if (!_group.empty() && !_previousGroup.empty()) ImageGroups::get().loadImages(_previousGroup);
    }
    engine::RefPtr<engine::Scene> previous = _previousFactory ? _previousFactory() : nullptr;
    if (!previous) {
        // Never a running scene of none: the loading screen stays.
        engine::logError("loading scene: the previous screen could not be built either; staying here");
        return;
    }
    // The shared record needs no update here: showNext() returned before changing it.
    engine::Director::getInstance()->replaceScene(previous, FADE_OUT);
}
