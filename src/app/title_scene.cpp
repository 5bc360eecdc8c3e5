#include "app/title_scene.hpp"

#include "app/game_application.hpp"
#include "engine/scene/label.hpp"
#include "lirana/visible_view.hpp"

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

    // Steady, not pulsing: a pulse reads as "tap me", and nothing here answers a tap.
    auto note = engine::Label::createWithTTF(NOTE, FONT, 40);
    note->setName("note");
    note->enableShadow(SHADOW, engine::Size(0, -2));
    note->setPosition(VisibleView::_centerX, VisibleView::_y + VisibleView::_height * 0.25f);
    addChild(note);
    return true;
}
