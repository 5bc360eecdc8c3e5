/*
 * Runs the preparation screen, which moves between a missions page and a shop page before a level
 * starts. Both pages live on one scaled panel, and the right and left buttons drive every change.
 * A change sets `busy`, starts the slides and finishes in a timer as long as the slides; until
 * then button presses are ignored. The changes that leave the screen never clear `busy`, so
 * nothing can be pressed while the next scene is on its way. init() must build panel, header and
 * balances before the pages, which are handed the panel and the labels.
 */
#include "screens/levels/prepare_scene.hpp"

#include "app/game_application.hpp"
#include "app/inter_scene.hpp"
#include "data/data_error.hpp"
#include "data/profile_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/scene/sprite.hpp"
#include "game/driver/game_trace.hpp"
#include "game/level/big_sprite.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/frame_lookup.hpp"
#include "lirana/tiled_button.hpp"
#include "lirana/visible_view.hpp"
#include "mirel/animations/animation_utils.hpp"
#include "progression/level_property.hpp"
#include "screens/levels/level_scene.hpp"
#include "screens/levels/prepare_missions_layer.hpp"
#include "screens/levels/prepare_shop_layer.hpp"
#include "screens/shop/shop_layer.hpp"

using engine::RefPtr;
using engine::Vec2;
using Lirana::VisibleView;
using Mirel::Animations::AnimationUtils;

namespace {

// How far the balances move right to be out of view. showShop() subtracts it and showMissions()
// adds it back.
constexpr float STATUS_PARKED = 500;
// Pages move vertically: the missions page waits above at +1000, the shop page below at -1000.
constexpr float PAGE_AWAY = 1000;
constexpr float TITLE_AWAY = 500, BACK_AWAY = 200;

}  // namespace

// The screen's nodes and its page changes. The scene owns this object, and `self` points back to
// it without owning.
struct PrepareScene::Impl {
    PrepareScene* self = nullptr;
    LevelProperty* level = nullptr;  // the catalogue owns it
    RefPtr<engine::Node> panel;
    RefPtr<engine::Label> title;
    RefPtr<Lirana::TiledButton> back;
    RefPtr<engine::Node> status;
    RefPtr<engine::Label> coins, gems;
    RefPtr<PrepareMissionsLayer> missions;
    RefPtr<PrepareShopLayer> cabinet;
    bool busy = false;

    engine::Size size() const { return panel->getContentSize(); }
    // The current page is read from the touch switch, not stored. It is false while the missions
    // page is still sliding in, so button handlers check `busy` first.
    bool onMissions() const { return missions->isTouchEnabled(); }
    // Runs `then` once the page change is over; the scene keeps the timer.
    void after(std::function<void()> then);
    void x(engine::Node* node, float from, float to) { AnimationUtils::xFromTo(node, from, to, PAGE_SECONDS); }
    void y(engine::Node* node, float from, float to) { AnimationUtils::yFromTo(node, from, to, PAGE_SECONDS); }

    void addBackground();
    void addPanel();
    bool addHeader();
    void addStatus();
    RefPtr<engine::Label> addBalance(int amount, const Vec2& at, const char* name);
    void addPlus(const Vec2& at, const char* name, int page);

    void showFromLevelScene();
    void showMissions();
    void showShop();
    void hideToLevelScene();
    void hideToGameScene(std::function<void()> then);
    void onLeftButton();
    void onRightButton();
};

// The delay equals the length of the slides started with it. The timer runs on the scene that owns
// this object, which is why the callbacks can capture a plain `this`.
void PrepareScene::Impl::after(std::function<void()> then) {
    self->runAction(
        engine::Sequence::create(engine::DelayTime::create(PAGE_SECONDS), engine::CallFunc::create(std::move(then))));
}

void PrepareScene::Impl::addBackground() {
    // The background is optional; without it the screen still opens.
    if (RefPtr<BigSprite> space = BigSprite::create("spacebg", 2, 1)) {
        space->setName("background");
        space->setPosition(VisibleView::_centerX, VisibleView::_centerY);
        self->addChild(space, -1);
    }
}

// Lays the screen out at design width and scales it to the visible width. The height is divided by
// the same scale, so it measures 640 after scaling: at half the design width the scale is 0.5 and
// the height 1280.
void PrepareScene::Impl::addPanel() {
    // Before the view has a width, the design width gives a scale of 1 and avoids dividing by
    // zero.
    const float visible = VisibleView::_width > 0 ? VisibleView::_width : DESIGN_WIDTH;
    panel = engine::Node::create();
    panel->setName("panel");
    panel->setContentSize(engine::Size(DESIGN_WIDTH, DESIGN_WIDTH * 640 / visible));
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(VisibleView::_centerX, VisibleView::_centerY);
    panel->setScale(visible / DESIGN_WIDTH);
    self->addChild(panel, 0);
}

bool PrepareScene::Impl::addHeader() {
    const engine::Size s = size();
    // A level without a name is titled with its id.
    const std::string& name = level->getName().empty() ? level->getId() : level->getName();
    title = engine::Label::createWithTTF(name, FONT, 42);
    if (!title) return false;
    title->setName("title");
    title->setAnchorPoint(Vec2(0, 0.5f));
    title->setPosition(24, s.height - 40);
    panel->addChild(title, 1);
    engine::WeakRef<PrepareScene> weak(self);
    back = Lirana::TiledButton::createWithSpriteFrameName("aero-btnback-normal.png", "aero-btnback-pressed.png",
                                                          Lirana::Button::createSimpleDelegate([weak] {
                                                              if (PrepareScene* s = weak.get()) s->onLeftButton();
                                                          }));
    // The back button is required: returning false here makes create() give null.
    if (!back) {
        reportDataError("aero-btnback-normal.png", "image", "back button missing; the preparation cannot open");
        return false;
    }
    back->setName("back");
    back->setPosition(80, 80);
    panel->addChild(back, 1);
    return true;
}

void PrepareScene::Impl::addStatus() {
    const engine::Size s = size();
    status = engine::Node::create();
    status->setName("status");
    // Starts parked, since the missions page comes first. Its children are placed as if the holder
    // stood at 0, where showShop() brings it.
    status->setPosition(STATUS_PARKED, 0);
    panel->addChild(status, 2);
    const float sx = s.width - 24, sy = s.height - 24;
    if (auto frame = Lirana::FrameLookup::fromName("aero-frame-status.png")) {
        auto sprite = engine::Sprite::createWithSpriteFrame(frame);
        sprite->setName("frame");
        sprite->setAnchorPoint(Vec2(1, 1));
        sprite->setPosition(sx, sy);
        status->addChild(sprite, 0);
    }
    ProfileManager* profile = ProfileManager::getInstance();
    const float plusX = sx - 24;
    addPlus(Vec2(plusX, sy - 30), "addcoins", ShopLayer::COINS);
    coins = addBalance(profile->getGold().getValue(), Vec2(plusX - 36, sy - 30), "coins");
    addPlus(Vec2(plusX, sy - 105), "addgems", ShopLayer::FREE_REWARDS);
    gems = addBalance(profile->getCash().getValue(), Vec2(plusX - 36, sy - 105), "gems");
}

// Anchored at its right edge, the number grows to the left and keeps clear of the plus button. If
// no label can be made the result is null, and the scene goes on without it.
RefPtr<engine::Label> PrepareScene::Impl::addBalance(int amount, const Vec2& at, const char* name) {
    RefPtr<engine::Label> label = engine::Label::createWithTTF(std::to_string(amount), FONT, 36);
    if (!label) return nullptr;
    label->setName(name);
    label->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(0, -2), 2);
    label->setAnchorPoint(Vec2(1, 0.5f));
    label->setPosition(at);
    status->addChild(label, 1);
    return label;
}

void PrepareScene::Impl::addPlus(const Vec2& at, const char* name, int page) {
    engine::WeakRef<PrepareScene> weak(self);
    auto button = Lirana::TiledButton::createWithSpriteFrameName(
        "aero-btnplus-normal.png", "aero-btnplus-pressed.png", Lirana::Button::createSimpleDelegate([weak, page] {
            PrepareScene* s = weak.get();
            if (!s || s->isBusy()) return;
            SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
            GameTrace::event("shop " + std::to_string(page));
            // The shop page is looked up at the press, because it does not exist yet when this
            // button is built. It is held weakly, as it may be gone when the callback runs.
            engine::WeakRef<PrepareShopLayer> cabinet(s->getShopPage());
            PrepareShopLayer::openShop(page, [cabinet] {
                if (PrepareShopLayer* c = cabinet.get()) c->onInventoryUpdated();
            });
        }));
    if (!button) return;
    button->setName(name);
    button->setPosition(at);
    status->addChild(button, 2);
}

// The entry animation: title and back button slide in from the left and the missions page from
// above. Touch is enabled only after the slide.
void PrepareScene::Impl::showFromLevelScene() {
    busy = true;
    x(title.get(), title->getPositionX() - TITLE_AWAY, title->getPositionX());
    x(back.get(), back->getPositionX() - BACK_AWAY, back->getPositionX());
    missions->setVisible(true);
    y(missions.get(), PAGE_AWAY, 0);
    GameTrace::event("prepare missions");
    after([this] {
        busy = false;
        missions->setTouchEnabled(true);
    });
}

// Goes back from the shop page. The shop loses touch at once but stays visible until it has slid
// out.
void PrepareScene::Impl::showMissions() {
    busy = true;
    missions->setVisible(true);
    y(missions.get(), PAGE_AWAY, 0);
    cabinet->setTouchEnabled(false);
    y(cabinet.get(), 0, -PAGE_AWAY);
    // The move is relative to the current position, so it lands correctly only if the previous
    // slide has finished; the `busy` check in the buttons ensures that.
    x(status.get(), status->getPositionX(), status->getPositionX() + STATUS_PARKED);
    GameTrace::event("prepare missions");
    after([this] {
        busy = false;
        missions->setTouchEnabled(true);
        cabinet->setVisible(false);
    });
}

// The reverse of showMissions(): missions leave upwards, the shop rises from below and the
// balances come in from the right.
void PrepareScene::Impl::showShop() {
    busy = true;
    missions->setTouchEnabled(false);
    y(missions.get(), 0, PAGE_AWAY);
    cabinet->setVisible(true);
    y(cabinet.get(), -PAGE_AWAY, 0);
    x(status.get(), status->getPositionX(), status->getPositionX() - STATUS_PARKED);
    GameTrace::event("prepare cabinet");
    after([this] {
        busy = false;
        missions->setVisible(false);
        cabinet->setTouchEnabled(true);
    });
}

// Leaves for the level selection. It is reached only from the missions page, so the balances are
// already parked at 500 and move on to 1000.
void PrepareScene::Impl::hideToLevelScene() {
    busy = true;
    missions->setTouchEnabled(false);
    x(title.get(), title->getPositionX(), title->getPositionX() - TITLE_AWAY);
    x(status.get(), status->getPositionX(), status->getPositionX() + STATUS_PARKED);
    x(back.get(), back->getPositionX(), back->getPositionX() - BACK_AWAY);
    y(missions.get(), 0, PAGE_AWAY);
    // Captures nothing, so the change of scene does not depend on this one.
    after([] {
        GameTrace::event("screen levels");
        InterScene::run([] { return LevelScene::createScene(false); }, GameApplication::getBatchList("ui"), {}, "ui");
    });
}

// Leaves for the game from the shop page, which goes out upwards here, not downwards as in
// showMissions(). `then` runs after the slide and before the music stops, and may be empty.
void PrepareScene::Impl::hideToGameScene(std::function<void()> then) {
    busy = true;
    cabinet->setTouchEnabled(false);
    x(title.get(), title->getPositionX(), title->getPositionX() - TITLE_AWAY);
    x(status.get(), status->getPositionX(), status->getPositionX() + STATUS_PARKED);
    x(back.get(), back->getPositionX(), back->getPositionX() - BACK_AWAY);
    y(cabinet.get(), 0, PAGE_AWAY);
    after([then] {
        if (then) then();
        SoundDriver::getInstance()->stopBgMusic();
    });
}

// From the missions page it opens the shop; from the shop it starts the game once the screen has
// slid out.
void PrepareScene::Impl::onRightButton() {
    if (busy) return;
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    if (onMissions()) {
        showShop();
        return;
    }
    engine::WeakRef<PrepareShopLayer> page(cabinet.get());
    hideToGameScene([page] {
        if (PrepareShopLayer* c = page.get()) c->startGame();
    });
}

// Goes back one page at a time: shop to missions, then missions to the level selection.
void PrepareScene::Impl::onLeftButton() {
    if (busy) return;
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    if (!onMissions()) {
        showMissions();
        return;
    }
    // Runs before save(), so whatever it changes in the profile is part of what is written.
    cabinet->restorePickups();
    ProfileManager::getInstance()->save();
    hideToLevelScene();
}

// --- the scene ---

PrepareScene::PrepareScene() : _impl(std::make_unique<Impl>()) { _impl->self = this; }
// Defined here because the unique_ptr can only destroy Impl where its full type is known.
PrepareScene::~PrepareScene() = default;

// Wraps the node in a scene of its own; null if the preparation could not be built.
RefPtr<engine::Scene> PrepareScene::createScene(LevelProperty* level) {
    RefPtr<PrepareScene> layer = create(level);
    if (!layer) return nullptr;
    auto scene = engine::Scene::create();
    scene->addChild(layer, 0);
    return scene;
}

RefPtr<PrepareScene> PrepareScene::create(LevelProperty* level) {
    RefPtr<PrepareScene> layer(new PrepareScene());
    if (!level || !layer->init(level)) return nullptr;
    return layer;
}

bool PrepareScene::init(LevelProperty* level) {
    if (!Node::init()) return false;
    setName("PrepareScene");
    Impl& d = *_impl;
    d.level = level;
    d.addBackground();
    d.addPanel();
    if (!d.addHeader()) return false;
    d.addStatus();
    engine::WeakRef<PrepareScene> weak(this);
    // Both pages share this handler; onRightButton() decides by the current page what it does.
    auto right = [weak] {
        if (PrepareScene* s = weak.get()) s->onRightButton();
    };
    d.missions = PrepareMissionsLayer::create(level, d.panel.get(), right);
    d.cabinet = PrepareShopLayer::create(level, d.coins.get(), d.gems.get(), d.panel.get(), right);
    if (!d.missions || !d.cabinet) return false;
    for (engine::Node* page :
         {static_cast<engine::Node*>(d.missions.get()), static_cast<engine::Node*>(d.cabinet.get())}) {
        // Both pages start hidden and without touch. showFromLevelScene() then reveals the
        // missions, while the shop waits for showShop().
        page->setVisible(false);
        d.panel->addChild(page, 1);
    }
    d.missions->setTouchEnabled(false);
    d.cabinet->setTouchEnabled(false);
    d.showFromLevelScene();
    return true;
}

LevelProperty* PrepareScene::getLevel() const { return _impl->level; }
void PrepareScene::onRightButton() { _impl->onRightButton(); }
void PrepareScene::onLeftButton() { _impl->onLeftButton(); }
bool PrepareScene::isBusy() const { return _impl->busy; }
// Also answers "cabinet" while the missions page is still sliding in, as its touch is off until
// then.
std::string PrepareScene::getPageName() const { return _impl->onMissions() ? "missions" : "cabinet"; }
engine::Node* PrepareScene::getPanel() const { return _impl->panel.get(); }
engine::Node* PrepareScene::getStatusHolder() const { return _impl->status.get(); }
engine::Label* PrepareScene::getCoinLabel() const { return _impl->coins.get(); }
engine::Label* PrepareScene::getGemLabel() const { return _impl->gems.get(); }
PrepareMissionsLayer* PrepareScene::getMissionsPage() const { return _impl->missions.get(); }
PrepareShopLayer* PrepareScene::getShopPage() const { return _impl->cabinet.get(); }

void PrepareScene::onEnter() {
    Node::onEnter();
    engine::WeakRef<PrepareScene> weak(this);
    // The back key acts like the back button and is ignored in the same way during a page change.
    // The scene itself is the key under which onExit() removes the listener.
    Lirana::BackKeyUtils::getInstance()->pushListener(this, [weak] {
        if (PrepareScene* s = weak.get()) s->onLeftButton();
        return true;
    });
}

void PrepareScene::onExit() {
    // Uses peekInstance() and checks for null, so leaving the scene does not require the listener
    // registry to exist.
    if (Lirana::BackKeyUtils* keys = Lirana::BackKeyUtils::peekInstance()) keys->popListener(this);
    Node::onExit();
}
