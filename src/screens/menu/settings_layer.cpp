/*
 * Shows the settings as a panel over the running scene, with toggles that write to the player's
 * profile and a way to the credits. init builds everything hidden or unattached, show adds the
 * layer to the scene and grows the panel, and close shrinks it and then removes the layer. A
 * full-screen button behind the panel takes the touches meant for the scene below, and the back
 * key closes the panel while it is on stage. The closing flag is shared by close and openCredits:
 * whichever comes first shuts out the other and any later show.
 */
#include "screens/menu/settings_layer.hpp"

#include "data/data_error.hpp"
#include "data/profile_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"
#include "game/driver/game_trace.hpp"
#include "game/level/big_sprite.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/tiled_button.hpp"
#include "lirana/toggle_button.hpp"
#include "lirana/visible_view.hpp"
#include "screens/menu/credits_scene.hpp"
#include "screens/menu/menu_scene.hpp"
#include "services/game_services.hpp"

using engine::RefPtr;
using engine::Vec2;
using Lirana::VisibleView;

namespace {

// Close to nothing but not zero, because a zero scale has no inverse transform to map points back
// into the node. A panel 600 wide starts out 6 wide.
constexpr float CLOSED_SCALE = 0.01f;
const engine::Color4B TITLE_OUTLINE(0, 255, 255, 128);

}  // namespace

// The background (touch blocker and shade) is kept apart from the content, so the shade can fade
// at full size while the content scales.
struct SettingsLayer::Impl {
    RefPtr<engine::Node> content;
    RefPtr<engine::Node> background;
    RefPtr<Lirana::ToggleButton> music, sounds, vibration;
    RefPtr<Lirana::TiledButton> credits, close;
    // Nothing clears this, so a layer serves for one opening; the next one needs a new layer.
    bool closing = false;
};

SettingsLayer::SettingsLayer() : _impl(std::make_unique<Impl>()) {}
SettingsLayer::~SettingsLayer() = default;

// The background goes behind the content, at -1 against 1. A missing shade is tolerated, while a
// missing frame or button picture makes init fail.
bool SettingsLayer::init() {
    if (!Node::init()) return false;
    setName("SettingsLayer");
    const Vec2 centre(VisibleView::_centerX, VisibleView::_centerY);

    _impl->background = engine::Node::create();
    // Takes every touch below the panel, so the screen under it hears none.
    auto blocker = Lirana::Button::create(Lirana::Button::createSimpleDelegate([] {}));
    blocker->setName("btn");
    blocker->setContentSize(engine::Size(VisibleView::_width, VisibleView::_height));
    blocker->setPosition(centre);
    blocker->setTouchEnabled(true);
    _impl->background->addChild(blocker);
    if (RefPtr<BigSprite> shade = BigSprite::create("shadow", 2, 1)) {
        // show and close look the shade up by this name and skip its fade when there is none.
        shade->setName("bg");
        shade->setPosition(centre);
        shade->setCascadeOpacityEnabled(true);
        // Starts clear; show fades it up from here.
        shade->setOpacity(0);
        _impl->background->addChild(shade);
    }
    addChild(_impl->background, -1);
    return addContent();
}

// Lays the panel out around the frame picture. The title, the credits button and the toggles are
// children of the content, but the close button belongs to the frame and uses the frame's
// coordinates.
bool SettingsLayer::addContent() {
    auto frame = engine::Sprite::createWithSpriteFrameName("aero-frame-paused.png");
    if (!frame) {
        reportDataError("settings", "pictures", "missing aero-frame-paused.png");
        return false;
    }
    // Sized as the design area and anchored in its middle, so the panel grows from the centre.
    auto& content = _impl->content;
    content = engine::Node::create();
    content->setName("content");
    // With twice the centre as its size and its middle anchored on the centre, the content's own
    // origin falls on the layer's origin. For a centre of (480, 320) the size is 960 x 640, and
    // (480, 320) inside the content is the same point in the layer, so the children below can be
    // placed with VisibleView values.
    content->setContentSize(engine::Size(VisibleView::_centerX * 2, VisibleView::_centerY * 2));
    content->setAnchorPoint(Vec2(0.5f, 0.5f));
    content->setPosition(VisibleView::_centerX, VisibleView::_centerY);
    // Lets the fades that show and close run on the content reach the frame, the title and the
    // buttons.
    content->setCascadeOpacityEnabled(true);
    addChild(content, 1);

    const float cx = VisibleView::_centerX;
    frame->setName("frame");
    frame->setPosition(cx, VisibleView::_centerY - 48);
    content->addChild(frame, 1);
    const engine::Size fs = frame->getContentSize();
    const float fy = frame->getPositionY();

    auto title = engine::Label::createWithTTF("Settings", TITLE_FONT, 36);
    title->setName("title");
    title->setTextColor(engine::Color4B::WHITE);
    title->enableOutline(TITLE_OUTLINE, 3);
    // Sits 60 above the frame's top edge: with the frame centred at 272 and 400 high, that is 272
    // + 200 + 60 = 532.
    title->setPosition(cx, fy + fs.height / 2 + 60);
    content->addChild(title, 2);

    engine::WeakRef<SettingsLayer> weak(this);
    _impl->credits = Lirana::TiledButton::createWithSpriteFrameName(
        "aero-btncredits-normal.png", "aero-btncredits-pressed.png", Lirana::Button::createSimpleDelegate([weak] {
            if (RefPtr<SettingsLayer> panel{weak.get()}) panel->openCredits();
        }));
    _impl->close = Lirana::TiledButton::createWithSpriteFrameName(
        "aero-btnclose-normal.png", "aero-btnclose-pressed.png", Lirana::Button::createSimpleDelegate([weak] {
            if (RefPtr<SettingsLayer> panel{weak.get()}) panel->close();
        }));
    // The toggles are tried only if both buttons exist. addToggles puts them into the content,
    // which must have been created by now.
    if (!_impl->credits || !_impl->close || !addToggles(fy)) {
        reportDataError("settings", "pictures", "a button picture of the settings panel is missing");
        return false;
    }
    _impl->credits->setName("credits");
    _impl->credits->setPosition(cx, fy + 65);
    _impl->credits->setTouchEnabled(true);
    content->addChild(_impl->credits, 2);
    _impl->close->setName("close");
    _impl->close->setScale(0.6f);
    // Counted from the frame's lower left corner, so 40 in from its top right: (560, 360) for a
    // frame of 600 x 400.
    _impl->close->setPosition(fs.width - 40, fs.height - 40);
    _impl->close->setTouchEnabled(true);
    frame->addChild(_impl->close, 0);
    return true;
}

// Creates the toggles in their stored states, placed relative to the frame's centre height. Stops
// with false at the first missing picture, which makes addContent and init fail too.
bool SettingsLayer::addToggles(float frameY) {
    ProfileManager* profile = ProfileManager::getInstance();
    const float cx = VisibleView::_centerX;
    struct Toggle {
        // A reference to the field in Impl, so assigning the button in the loop below stores it
        // there.
        RefPtr<Lirana::ToggleButton>& button;
        const char* name;
        bool on;
        Vec2 at;
    };
    Toggle toggles[] = {
        {_impl->music, "music", profile->getMusic(), {cx, frameY - 90}},
        {_impl->sounds, "sounds", profile->getSounds(), {cx - 160, frameY - 40}},
        {_impl->vibration, "vibration", profile->getVibration(), {cx + 160, frameY - 40}},
    };
    engine::WeakRef<SettingsLayer> weak(this);
    for (Toggle& t : toggles) {
        // The name also selects the pictures: "music" gives aero-btnmusic-on.png and
        // aero-btnmusic-off.png. Renaming an entry changes the files it needs and the branch
        // onToggled takes.
        const std::string pictures = std::string("aero-btn") + t.name;
        // The callback keeps this bare pointer, which stays valid because the names are string
        // literals. A name built at run time would have to be copied instead.
        const char* which = t.name;
        t.button = Lirana::ToggleButton::createWithSpriteFrameName(pictures + "-on.png", pictures + "-off.png",
                                                                   [weak, which](Lirana::ToggleButton*, bool on) {
                                                                       if (RefPtr<SettingsLayer> panel{weak.get()})
                                                                           panel->onToggled(which, on);
                                                                   });
        if (!t.button) return false;
        t.button->setName(t.name);
        t.button->setOn(t.on);
        t.button->setPosition(t.at);
        t.button->setTouchEnabled(true);
        _impl->content->addChild(t.button, 2);
    }
    return true;
}

// Any name other than "music" or "sounds" is treated as vibration, so a new toggle needs a branch
// of its own here.
void SettingsLayer::onToggled(const char* which, bool on) {
    ProfileManager* profile = ProfileManager::getInstance();
    const std::string name = which;
    const char* event = "BTN_VIBRATE";
    if (name == "music") {
        profile->setMusic(on);
        event = "BTN_MUSIC";
    } else if (name == "sounds") {
        profile->setSounds(on);
        event = "BTN_SOUND";
    } else {
        profile->setVibration(on);
    }
    // Each change is saved as it is made; closing the panel saves nothing.
    profile->save();
    // Music is the one setting that acts on something already running, so the track is started or
    // stopped on the spot. It is the same track the menu starts when it enters.
    if (name == "music") {
        SoundDriver* sound = SoundDriver::getInstance();
        if (on)
            sound->startBgMusic(MenuScene::MUSIC);
        else
            sound->stopBgMusic();
    }
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    GameServices::logEvent(event);
    // Reads, for example, "settings music 1" when the music is switched on.
    GameTrace::event("settings " + name + (on ? " 1" : " 0"));
}

// Raising the flag first means that a second tap, the close button or the back key does nothing
// more while the scene is being replaced.
void SettingsLayer::openCredits() {
    if (_impl->closing) return;
    _impl->closing = true;
    GameTrace::event("screen credits");
    if (RefPtr<engine::Scene> credits = CreditsScene::createScene())
        engine::Director::getInstance()->replaceScene(credits);
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    GameServices::logEvent("BTN_CREDITS");
}

// Does nothing without a running scene, when the layer already has a parent, or once closing has
// begun. After addChild the scene holds the layer, so the caller may drop its own reference.
void SettingsLayer::show() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || getParent() || _impl->closing) return;
    scene->addChild(RefPtr<engine::Node>(this), Z_ORDER);
    GameTrace::event("settings open");
    if (auto* shade = _impl->background->getChildByName("bg"))
        shade->runAction(engine::FadeTo::create(SHOW_SECONDS, 255));
    // The closed state is set in the same call that attaches the layer, so the panel is not drawn
    // at full size before it grows. Scale and opacity then run together for SHOW_SECONDS.
    _impl->content->setOpacity(0);
    _impl->content->setScale(CLOSED_SCALE);
    _impl->content->runAction(
        engine::Spawn::create(engine::ScaleTo::create(SHOW_SECONDS, 1), engine::FadeTo::create(SHOW_SECONDS, 255)));
}

// Can be called during the opening. A layer that was never shown is only marked as closing, as
// there is nothing to animate or remove.
void SettingsLayer::close() {
    if (_impl->closing) return;
    _impl->closing = true;
    GameTrace::event("settings close");
    if (!getParent()) return;
    if (auto* shade = _impl->background->getChildByName("bg")) {
        // Ends an opening fade that is still running, which would otherwise pull the opacity the
        // other way. The new fade starts from the value reached so far; the content is treated
        // likewise below.
        shade->stopAllActions();
        shade->runAction(engine::FadeTo::create(CLOSE_SECONDS, 0));
    }
    _impl->content->stopAllActions();
    engine::WeakRef<SettingsLayer> weak(this);
    _impl->content->runAction(
        engine::Sequence::create(engine::Spawn::create(engine::ScaleTo::create(CLOSE_SECONDS, CLOSED_SCALE),
                                                       engine::FadeOut::create(CLOSE_SECONDS)),
                                 engine::CallFunc::create([weak] {
                                     // Removal waits until the panel has shrunk. Leaving the scene
                                     // runs onExit, which takes the back-key listener off.
                                     if (SettingsLayer* panel = weak.get()) panel->removeFromParent();
                                 })));
}

bool SettingsLayer::isClosing() const { return _impl->closing; }

void SettingsLayer::onEnter() {
    Node::onEnter();
    engine::WeakRef<SettingsLayer> weak(this);
    // A back key pressed while the panel is already shrinking still comes here, and close returns
    // at once because of its flag.
    Lirana::BackKeyUtils::getInstance()->pushListener(this, [weak] {
        if (RefPtr<SettingsLayer> panel{weak.get()}) panel->close();
        return true;
    });
}

void SettingsLayer::onExit() {
    // Must name the same owner as the push in onEnter.
    if (Lirana::BackKeyUtils* keys = Lirana::BackKeyUtils::peekInstance()) keys->popListener(this);
    Node::onExit();
}

// Borrowed pointers like those of the menu: the layer owns the nodes, and they are null before
// init.
Lirana::ToggleButton* SettingsLayer::getMusicButton() const { return _impl->music.get(); }
Lirana::ToggleButton* SettingsLayer::getSoundsButton() const { return _impl->sounds.get(); }
Lirana::ToggleButton* SettingsLayer::getVibrationButton() const { return _impl->vibration.get(); }
Lirana::TiledButton* SettingsLayer::getCreditsButton() const { return _impl->credits.get(); }
Lirana::TiledButton* SettingsLayer::getCloseButton() const { return _impl->close.get(); }
engine::Node* SettingsLayer::getContent() const { return _impl->content.get(); }
