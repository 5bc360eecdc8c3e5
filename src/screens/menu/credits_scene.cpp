/*
 * Shows the credits as one tall column that scrolls upward and starts again from below once it has
 * left the view. init() builds the background, the column, a touch surface and the close button.
 * The column's y position is shared by update(), which moves it with time, and drag(), which
 * follows the finger; while the surface is held, update() stands still. onEnter() starts the
 * scroll and registers the back key listener, and onExit() undoes both. The close button and the
 * back key leave through the same toMenu().
 */
#include "screens/menu/credits_scene.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/data_error.hpp"
#include "data/image_manager.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/core/director.hpp"
#include "engine/core/touch.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "game/driver/game_trace.hpp"
#include "game/level/big_sprite.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/button.hpp"
#include "lirana/tiled_button.hpp"
#include "lirana/ui_utils.hpp"
#include "lirana/visible_view.hpp"
#include "mirel/animations/action_builder.hpp"
#include "screens/menu/menu_scene.hpp"

using Lirana::VisibleView;
using Mirel::Animations::RepeatBuilder;

namespace {

constexpr const char* HEADING_FONT = "ComicSansMS-Bold.ttf";
constexpr const char* NAME_FONT = "Big_Bottom_Cartoon.ttf";

// The texts under the fixed headings: our own team.
constexpr const char* NOTICE = "A game by The Platformer Team\nMade with love, one pixel at a time";
constexpr const char* PRODUCER = "Penny Pixel";
constexpr const char* DEVELOPERS[] = {"Otto Sprite", "Bea Bezier"};
constexpr const char* ART_SUPERVISOR = "Max Vector";
constexpr const char* ART_SUBTITLE = "Heroes, monsters and worlds";
constexpr const char* ARTISTS[] = {"Nina Normal", "Leo Loop"};
constexpr const char* DESIGN_SUPERVISOR = "Ivy Index";
constexpr const char* DESIGN_SUBTITLE = "Levels, bosses and secrets";
constexpr const char* DESIGNERS[] = {"Theo Tile", "Rosa Render"};
constexpr const char* TESTER = "Hugo Hitbox";
constexpr const char* SOUNDS =
    "Every sound effect and tune\nsynthesised by our own tools\nfrom plain waves and noise\nby The Platformer Team";
constexpr const char* ENGINE = "The Platformer Engine";
constexpr const char* THANKS = "Everyone who played the early builds\nOur families and friends\nAnd you, for playing!";
constexpr const char* WEB = "www.platformer.example";

void toMenu() {
    GameTrace::event("screen menu");
    engine::RefPtr<engine::Scene> menu = MenuScene::createScene(false);
    // If the menu cannot be created, the credits simply stay on screen.
    if (menu) engine::Director::getInstance()->replaceScene(menu);
}

// A label of the credits: left and top aligned with a hard shadow below; several lines are centred.
engine::Label* createLabel(engine::Node* parent, const std::string& text, const char* font, float size, float x,
                           float y) {
    engine::RefPtr<engine::Label> label = engine::Label::createWithTTF(
        text, font, size, engine::Size::ZERO, engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    // A label that cannot be made is reported and skipped, so one missing font does not stop the
    // rest of the column. Callers that use the result, as subtitle() does, must test it for null.
    if (!label) {
        reportDataError(font, "font", "credits line cannot be drawn: " + text);
        return nullptr;
    }
    label->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(0, -2), 0);
    label->setPosition(x, y);
    if (text.find('\n') != std::string::npos) label->setAlignment(engine::TextHAlignment::CENTER);
    parent->addChild(label);
    // The parent keeps the label alive, so this raw pointer is good only as long as the label
    // stays its child.
    return label.get();
}

void heading(engine::Node* parent, const char* text, float x, float y) {
    createLabel(parent, text, HEADING_FONT, 28, x, y);
}
void name(engine::Node* parent, const char* text, float x, float y) { createLabel(parent, text, NAME_FONT, 22, x, y); }
void subtitle(engine::Node* parent, const char* text, float x, float y) {
    if (engine::Label* l = createLabel(parent, text, HEADING_FONT, 24, x, y))
        l->setTextColor(engine::Color4B(204, 204, 204, 255));
}

void addImage(engine::Node* parent, const std::string& image, float x, float y, bool mirrored) {
    engine::RefPtr<engine::Sprite> sprite = ImageManager::getInstance()->createImage(image);
    sprite->setPosition(x, y);
    sprite->setFlippedX(mirrored);
    parent->addChild(sprite);
}

// The devil shows its first frame and, for ever, plays the animation once while it hops, then rests.
void addJumpingDevil(engine::Node* parent, float x, float y) {
    const char* const image = "decor-jumpingdevil";
    ImageProperty* property = ImageManager::getInstance()->getImage(image);
    engine::RefPtr<engine::Animation> animation;
    // The animation stays null when the image is missing or does not animate. The devil then comes
    // from createImage() as a plain picture, but it still hops.
    if (property && property->isAnimating() && property->getAnimation())
        animation = property->getAnimation()->getEngineAnimation();
    engine::RefPtr<engine::Sprite> devil;
    if (animation && !animation->getFrames().empty())
        devil = engine::Sprite::createWithSpriteFrame(animation->getFrames().front().frame);
    if (!devil) devil = ImageManager::getInstance()->createImage(image);
    devil->setPosition(x, y);
    parent->addChild(devil);
    // The spawn runs the animation beside the hop, which takes 0.6 seconds: 0.3 up by 80 and 0.3
    // down by 80, so the devil lands where it began. The first done() closes the inner sequence
    // and the second the spawn, which leaves the half-second rest outside both.
    RepeatBuilder(devil.get())
        .forever()
        .beginSpawn()
        .animate(animation)
        .beginSequence()
        .moveBy<engine::EaseQuadOut>(0.3f, 0, 80)
        .moveBy<engine::EaseQuadOut>(0.3f, 0, -80)
        .done()
        .done()
        .delay(0.5f)
        .run();
}

void addHero(engine::Node* parent, float x, float y) {
    engine::RefPtr<engine::SkeletonAnimation> hero =
        engine::SkeletonAnimation::createWithJsonFile("Vava.json", "Vava.atlas");
    // The hero is only decoration, so its absence is reported and the column is built without it.
    if (!hero) {
        reportDataError("Vava.json", "skeleton", "hero skeleton not available; credits go on without it");
        return;
    }
    hero->setAnimation(0, "idle", true);
    hero->setPosition(x, y);
    parent->addChild(hero);
}

// `c` is the column's middle. Single groups stand on it, and paired groups share rows at 200 to
// either side: with c at 480 the art supervisor is at 280 and the artists at 680. Names follow
// their heading by 40, so an added line means moving the entries below it by hand.
void addPeople(engine::Node* content, float c) {
    heading(content, "- Executive Producer -", c, -150);
    name(content, PRODUCER, c, -190);
    heading(content, "- Developers -", c, -260);
    name(content, DEVELOPERS[0], c, -300);
    name(content, DEVELOPERS[1], c, -340);
    heading(content, "- Art Supervisor -", c - 200, -410);
    name(content, ART_SUPERVISOR, c - 200, -450);
    subtitle(content, ART_SUBTITLE, c - 200, -500);
    heading(content, "- Artists -", c + 200, -410);
    name(content, ARTISTS[0], c + 200, -450);
    name(content, ARTISTS[1], c + 200, -490);
    heading(content, "- Design Supervisor -", c - 200, -570);
    name(content, DESIGN_SUPERVISOR, c - 200, -610);
    subtitle(content, DESIGN_SUBTITLE, c - 200, -660);
    heading(content, "- Game Designers -", c + 200, -570);
    name(content, DESIGNERS[0], c + 200, -610);
    name(content, DESIGNERS[1], c + 200, -650);
    heading(content, "- Testers -", c, -730);
    name(content, TESTER, c, -770);
}

// Text blocks of several lines sit further below their headings than single names do: 110 for the
// sounds and 90 for the thanks, against 40 for the engine. Making one longer means moving what
// follows.
void addClosing(engine::Node* content, float c) {
    heading(content, "- Sounds and Music -", c, -840);
    createLabel(content, SOUNDS, HEADING_FONT, 30, c, -950);
    heading(content, "- Powered by -", c, -1100);
    name(content, ENGINE, c, -1140);
    heading(content, "- Special Thanks -", c, -1210);
    createLabel(content, THANKS, HEADING_FONT, 28, c, -1300);
    addHero(content, c, -1450);
    createLabel(content, WEB, HEADING_FONT, 28, c, -1500);
}

// The column in its own coordinates, y growing upward, so later entries lie lower.
void fillContent(engine::Node* content, float c) {
    // The logo lies above the column's origin and the other entries below it. Without the picture
    // the space stays empty and the rest keeps its place.
    if (engine::RefPtr<engine::Sprite> logo = engine::Sprite::createWithSpriteFrameName("game-logo.png")) {
        logo->setPosition(c, 160);
        content->addChild(logo);
    } else {
        reportDataError("game-logo.png", "frame", "credits logo missing");
    }
    createLabel(content, NOTICE, HEADING_FONT, 28, c, -40);
    addJumpingDevil(content, c - 220, -180);
    addImage(content, "decor-walkingdoll", c - 370, -430, false);
    addImage(content, "decor-walkingball", c + 360, -450, true);
    addImage(content, "decor-electric", c + 120, -720, true);
    addImage(content, "decor-robodog", c - 200, -840, false);
    addPeople(content, c);
    addClosing(content, c);
}

}  // namespace

struct CreditsScene::Impl {
    // A plain pointer is enough, since the scene owns this object and outlives it.
    CreditsScene* scene = nullptr;  // the owner
    engine::RefPtr<engine::Node> content;
    // True from the start of a touch on the surface until it ends or is cancelled; update() does
    // not move the column meanwhile.
    bool held = false;

    void addBackground();
    void addTouchSurface();
    void update(float dt);
    void drag(float dy);
};

engine::RefPtr<engine::Scene> CreditsScene::createScene() {
    engine::RefPtr<CreditsScene> credits(new CreditsScene());
    if (!credits->init()) return nullptr;
    auto scene = engine::Scene::create();
    // The credits node becomes a child of the new scene, which keeps it alive after the local
    // reference goes.
    scene->addChild(credits);
    return scene;
}

CreditsScene::CreditsScene() : _impl(std::make_unique<Impl>()) { _impl->scene = this; }

// Defined here, where Impl is a complete type, because destroying the owning pointer needs its
// full definition.
CreditsScene::~CreditsScene() = default;

bool CreditsScene::init() {
    if (!Node::init()) return false;
    setName("CreditsScene");
    Impl& d = *_impl;
    d.addBackground();

    auto close = Lirana::TiledButton::createWithSpriteFrameName("aero-btnclose-normal.png", "aero-btnclose-pressed.png",
                                                                Lirana::Button::createSimpleDelegate(&toMenu));
    // A missing close button is not a failure, since the back key still leads to the menu.
    if (close) {
        close->setName("close");
        close->setScale(0.6f);
        close->setPosition(VisibleView::_x + VisibleView::_width - 50, VisibleView::_y + VisibleView::_height - 50);
        close->setTouchEnabled(true);
        addChild(close, 10);
    } else {
        reportDataError("aero-btnclose-normal.png", "frame", "credits close button missing; back still closes");
    }

    d.content = engine::Node::create();
    d.content->setName("content");
    fillContent(d.content.get(), VisibleView::_width / 2);
    Lirana::UIUtils::calculateContentNodeSize(d.content.get(), 0, 0);
    // Replaces the size computed above with the fixed height that update() also uses, so the
    // column's edges and the wrap test agree.
    d.content->setContentSize(engine::Size(VisibleView::_width, COLUMN_HEIGHT));
    // With the anchor at the top centre, the node's y is the column's top edge. Both drag() and
    // update() calculate with it that way, so changing the anchor would shift their limits.
    d.content->setAnchorPoint(engine::Vec2(0.5f, 1));
    d.content->setPosition(VisibleView::_x + VisibleView::_width / 2, VisibleView::_y + TOP_MARGIN);
    addChild(d.content, 4);

    d.addTouchSurface();
    return true;
}

// The two pictures lie behind everything else, at orders -2 and -1, and either may be missing
// without stopping the scene. The shadow's grey tint cascades so that it also reaches its child
// nodes.
void CreditsScene::Impl::addBackground() {
    const engine::Vec2 centre(VisibleView::_centerX, VisibleView::_centerY);
    if (engine::RefPtr<BigSprite> space = BigSprite::create("spacebg", 2, 1)) {
        space->setPosition(centre);
        scene->addChild(space, -2);
    }
    if (engine::RefPtr<BigSprite> shadow = BigSprite::create("shadow", 2, 1)) {
        shadow->setCascadeColorEnabled(true);
        shadow->setColor(engine::Color3B(128, 128, 128));
        shadow->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        shadow->setPosition(centre);
        scene->addChild(shadow, -1);
    }
}

void CreditsScene::Impl::addTouchSurface() {
    // The surface is a child of the scene, so a strong reference in its callback would form a
    // cycle. The reference is tested before the Impl is reached, because the Impl goes with its
    // scene.
    engine::WeakRef<CreditsScene> weak(scene);
    auto surface = Lirana::Button::create([weak](Lirana::Button*, engine::Touch* touch, Lirana::TouchPhase phase) {
        CreditsScene* owner = weak.get();
        if (!owner) return true;
        Impl* self = owner->_impl.get();
        if (phase == Lirana::TouchPhase::BEGAN) {
            self->held = true;
            GameTrace::event("credits hold");
        } else if (phase == Lirana::TouchPhase::MOVED) {
            self->drag(touch->getDelta().y);
        } else if (phase == Lirana::TouchPhase::ENDED || phase == Lirana::TouchPhase::CANCELLED) {
            // A cancelled touch releases the column too; otherwise `held` would stay true and the
            // scroll would not resume.
            self->held = false;
            GameTrace::event("credits release " + std::to_string(std::lround(self->content->getPositionY())));
        }
        return true;
    });
    surface->setName("surface");
    surface->setContentSize(engine::Size(VisibleView::_width, VisibleView::_height));
    surface->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    surface->setPosition(VisibleView::_centerX, VisibleView::_centerY);
    surface->setTouchEnabled(true);
    // Order 5 places the surface above the column at 4 and below the close button at 10.
    scene->addChild(surface, 5);
}

// The column cannot be pulled lower than its starting height. There is no upper limit here: a
// column dragged out past the top is brought back by update() after release.
void CreditsScene::Impl::drag(float dy) {
    content->setPositionY(std::max(content->getPositionY() + dy, VisibleView::_y + TOP_MARGIN));
}

void CreditsScene::Impl::update(float dt) {
    if (held) return;
    // Scaling by dt keeps the speed the same at any frame rate. The bottom edge is y -
    // COLUMN_HEIGHT: if the column were 1800 high and the view went from 0 to 640, it would wrap
    // once y passed 2440, and its top edge would return to 0.
    float y = content->getPositionY() + SPEED * dt;
    // Past the top of the visible area (not merely of a screen-high band), it comes again from below.
    if (y - COLUMN_HEIGHT > VisibleView::_y + VisibleView::_height) y = VisibleView::_y;
    content->setPositionY(y);
}

engine::Node* CreditsScene::getContent() const { return _impl->content.get(); }

bool CreditsScene::isHeld() const { return _impl->held; }

void CreditsScene::onEnter() {
    Node::onEnter();
    GameTrace::event("screen credits");
    // Registered with `this` as the key, which onExit() uses to remove it, so the two calls must
    // stay paired.
    Lirana::BackKeyUtils::getInstance()->pushListener(this, [] {
        toMenu();
        return true;
    });
    // The scheduled callback holds a raw pointer to the Impl, so it must not run after the scene
    // is destroyed; onExit() unschedules it by the same name.
    Impl* d = _impl.get();
    schedule([d](float dt) { d->update(dt); }, 0, "credits-scroll");
}

void CreditsScene::onExit() {
    unschedule("credits-scroll");
    // The instance is tested for null here, and without one there is no listener to remove.
    if (Lirana::BackKeyUtils* keys = Lirana::BackKeyUtils::peekInstance()) keys->popListener(this);
    Node::onExit();
}
