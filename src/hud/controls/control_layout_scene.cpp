/*
 * Runs a practice level and lays over it an editor for the place and size of the touch controls.
 * createScene sets up the practice level, the map, a hidden HUD and then Impl, which loads the
 * layout. Impl switches between editing, where markers and grips change _layout, and trying, where
 * a CustomControlHandle built from that same _layout takes their place. SAVE writes the layout and
 * leaves; CANCEL and the back key leave without writing. The handle and the practice level are
 * given up in onExit and again in the destructor, whichever comes first.
 */
#include "hud/controls/control_layout_scene.hpp"

#include <cmath>
#include <cstdio>

#include "app/game_application.hpp"
#include "app/inter_scene.hpp"
#include "data/data_error.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/core/director.hpp"
#include "engine/core/event_dispatcher.hpp"
#include "engine/core/event_listener.hpp"
#include "engine/core/touch.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/scene/label.hpp"
#include "engine/tiled/tmx_tiled_map.hpp"
#include "game/driver/game_driver.hpp"
#include "game/driver/game_trace.hpp"
#include "game/driver/main_game_scene.hpp"
#include "game/level/map_layer.hpp"
#include "hud/controls/custom_control_impl.hpp"
#include "hud/hud_driver.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/tiled_button.hpp"
#include "lirana/ui_utils.hpp"
#include "lirana/visible_view.hpp"
#include "progression/level_manager.hpp"
#include "progression/level_property.hpp"
#include "progression/player_manager.hpp"
#include "screens/alert_dialog.hpp"
#include "screens/levels/level_scene.hpp"

using Lirana::TouchPhase;
using Lirana::VisibleView;

namespace {

constexpr int BUTTON_Z = 100;
constexpr int GRIP_Z = 50;
constexpr float ZONE_SCALE = 0.8f;  // the arrows' and jump's markers are 1.25 times their picture

struct MarkerLook {
    const char* frame;
    float scale;
    float rotation;
    float zoneScale;
};
// Indexed by the Control value, so the rows must stay in the order of that enum. The first three
// share one picture and differ by rotation.
constexpr MarkerLook LOOKS[CustomControlHandle::COUNT] = {
    {CustomControlImpl::ACTION_NORMAL, 1.25f, -90, ZONE_SCALE},
    {CustomControlImpl::ACTION_NORMAL, 1.25f, 90, ZONE_SCALE},
    {CustomControlImpl::ACTION_NORMAL, 1.25f, 0, ZONE_SCALE},
    {CustomControlImpl::SHOOT_NORMAL, 1.0f, 0, 1.0f},
};

std::string fixed2(float v) {
    char buffer[32];
    // 123.456 becomes 123.46. snprintf cuts a huge value to the buffer's 31 characters instead of
    // writing past it.
    std::snprintf(buffer, sizeof buffer, "%.2f", double(std::round(v * 100) / 100));
    return buffer;
}

void click() { SoundDriver::getInstance()->playSound(SoundDriver::CLICK); }

}  // namespace

// ---- the scene ----

ControlLayoutScene::ControlLayoutScene() : _impl(std::make_unique<Impl>()) {}
// Needed for a scene that was built but never entered, since onExit does not run for it. After
// onExit both calls find nothing left to release.
ControlLayoutScene::~ControlLayoutScene() {
    _impl->releaseHandle();
    releasePracticeLevel();
}

engine::RefPtr<engine::Scene> ControlLayoutScene::createScene() {
    engine::RefPtr<ControlLayoutScene> layer(new ControlLayoutScene());
    // If build fails, the practice level may already be the current one; dropping the layer runs
    // its destructor, which takes it back.
    if (!layer->init() || !layer->build()) return nullptr;
    auto scene = engine::Scene::create();
    layer->setTag(TAG);
    scene->addChild(layer);
    return scene;
}

// Finds the layer by the tag createScene gave it, among the running scene's direct children; null
// when another scene is running.
ControlLayoutScene* ControlLayoutScene::getCurrentInstance() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<ControlLayoutScene*>(scene->getChildByTag(TAG)) : nullptr;
}

bool ControlLayoutScene::build() {
    // Comes first, so that the current level is already set while the map layer and the HUD are
    // built.
    makePracticeLevel();
    std::string error;
    engine::RefPtr<engine::TMXTiledMap> map = engine::TMXTiledMap::create(PRACTICE_MAP, &error);
    if (!map) {
        reportDataError(PRACTICE_MAP, "", error.empty() ? "cannot be read" : error);
        return false;
    }
    _mapLayer =
        MapLayer::create(map, engine::Vec2(MainGameScene::HERO_START_X, MainGameScene::HERO_START_Y), PRACTICE_MAP);
    if (!_mapLayer) return false;
    // The practice is no attempt: the driver settles nothing of it (and so unlocks nothing).
    if (GameDriver* driver = _mapLayer->getDriver()) driver->setPractice(true);
    addChild(_mapLayer, 0);
    auto colour =
        engine::LayerColor::create(_mapLayer->getBackgroundColor(), VisibleView::_width, VisibleView::_height);
    colour->setPosition(engine::Vec2(VisibleView::_x, VisibleView::_y));
    addChild(colour, -1);
    if (engine::ParticleSystem* fx = _mapLayer->getBackgroundEffect())
        addChild(engine::RefPtr<engine::Node>(fx), fx->getLocalZOrder());
    _hud = engine::Node::create();
    addChild(_hud, 10);
    // The HUD elements are made although the node is hidden, so the HUD driver has them during the
    // practice too.
    HudDriver::getInstance()->initElements(_hud.get());
    _hud->setVisible(false);
    runAction(engine::Sequence::create(engine::DelayTime::create(SHURIKEN_DELAY), engine::CallFunc::create([] {
                                           PlayerManager* player = PlayerManager::getInstance();
                                           // Adds the difference to reach a fixed count: with 3
                                           // held and a target of 10, it would add 7.
                                           player->addShurikens(PRACTICE_SHURIKENS - player->getShurikens());
                                       })));
    _editor = engine::Node::create();
    addChild(_editor, 11);
    _impl->init(this, _editor.get());
    return true;
}

void ControlLayoutScene::makePracticeLevel() {
    LevelManager* levels = LevelManager::getInstance();
    // Held, so the practice record's world cannot go while the record lives.
    _practiceWorld = levels->getWorlds().empty() ? nullptr : levels->getWorlds().front();
    DataMap record{{"_id", DataValue(PRACTICE_ID)},
                   {"index", DataValue(1)},
                   {"listIndex", DataValue(0)},
                   {"name", DataValue("Control")},
                   {"filename", DataValue(PRACTICE_MAP)},
                   {"bg", DataValue(_practiceWorld ? _practiceWorld->getBg() : std::string())},
                   {"egg", DataValue("hud-egg")}};
    _practiceLevel = LevelProperty::create(_practiceWorld.get(), record);
    // The manager is given a plain pointer; _practiceLevel keeps the record alive until
    // releasePracticeLevel has cleared it there.
    levels->setCurrentLevel(_practiceLevel.get());
    PlayerManager::getInstance()->initMissions(_practiceLevel.get());
}

void ControlLayoutScene::releasePracticeLevel() {
    // Clears the current level only if it is still the practice one, so a level chosen meanwhile
    // stays. The instance check avoids creating a manager just to clear it.
    if (LevelManager::hasInstance() && LevelManager::getInstance()->getCurrentLevel() == _practiceLevel.get())
        LevelManager::getInstance()->setCurrentLevel(nullptr);
    // The record is dropped before the world it was made with.
    _practiceLevel = nullptr;
    _practiceWorld = nullptr;
}

void ControlLayoutScene::onEnter() {
    engine::Layer::onEnter();
    // The listeners hold the scene weakly, so a call that arrives after it is gone does nothing.
    engine::WeakRef<ControlLayoutScene> self(this);
    _keyboard = engine::EventListenerKeyboard::create();
    _keyboard->onKeyPressed = [self](engine::KeyCode key, engine::Event*) {
        if (ControlLayoutScene* s = self.get()) s->onKey(key, true);
    };
    _keyboard->onKeyReleased = [self](engine::KeyCode key, engine::Event*) {
        if (ControlLayoutScene* s = self.get()) s->onKey(key, false);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_keyboard, this);
    Lirana::BackKeyUtils::getInstance()->pushListener(this, [self] {
        if (ControlLayoutScene* s = self.get()) s->impl().onButtonCancel();
        return true;
    });
}

void ControlLayoutScene::onExit() {
    // Undoes the pushListener of onEnter, with this as the same key. Input is cut off before the
    // handle and the level go.
    if (Lirana::BackKeyUtils* keys = Lirana::BackKeyUtils::peekInstance()) keys->popListener(this);
    if (_keyboard) engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_keyboard.get());
    _keyboard = nullptr;
    _impl->releaseHandle();
    releasePracticeLevel();
    engine::Layer::onExit();
}

// The keys drive the hero whether the player is editing or trying. Jump is told of both press and
// release, attack of the press only.
void ControlLayoutScene::onKey(engine::KeyCode key, bool down) {
    GameDriver* driver = _mapLayer ? _mapLayer->getDriver() : nullptr;
    if (!driver) return;
    switch (key) {
        case engine::KeyCode::A: driver->go(down ? MoveDirection::LEFT : MoveDirection::NONE); break;
        case engine::KeyCode::D: driver->go(down ? MoveDirection::RIGHT : MoveDirection::NONE); break;
        case engine::KeyCode::W: driver->jump(down); break;
        case engine::KeyCode::SPACE:
            if (down) driver->attack();
            break;
        default: break;
    }
}

// ---- the editor ----

void ControlLayoutScene::Impl::init(ControlLayoutScene*, engine::Node* editor) {
    _editor = editor;
    const float x0 = VisibleView::_x, w = VisibleView::_width;
    // The row hangs 10 below the visible top. Each pair is 180 apart, measured from its own side:
    // in a view 960 wide starting at 0, TRY ends at 950 and RESET at 770.
    const float top = VisibleView::_y + VisibleView::_height - 10;
    const engine::Vec2 topLeft(0, 1), topRight(1, 1);
    _save = addButton("SAVE", topLeft, engine::Vec2(x0 + 10, top), &Impl::onButtonSave);
    _cancel = addButton("CANCEL", topLeft, engine::Vec2(x0 + 190, top), &Impl::onButtonCancel);
    _tryEdit = addButton("TRY", topRight, engine::Vec2(x0 + w - 10, top), &Impl::onButtonTryEdit);
    _reset = addButton("RESET", topRight, engine::Vec2(x0 + w - 190, top), &Impl::onButtonReset);
    // Found by the name addButton gives its label. It stays null if the button or the label could
    // not be made, so later uses check it.
    if (_tryEdit) _modeLabel = dynamic_cast<engine::Label*>(_tryEdit->getChildByName("caption"));
    // Loaded before createEditor, which places the markers from it.
    CustomControlHandle::loadConfig(_layout);
    createEditor();
}

engine::RefPtr<Lirana::TiledButton> ControlLayoutScene::Impl::addButton(const std::string& caption, engine::Vec2 anchor,
                                                                        engine::Vec2 at, void (Impl::*action)()) {
    auto button = Lirana::TiledButton::createWithSpriteFrameName(
        AlertDialog::LONG_BUTTON_NORMAL, AlertDialog::LONG_BUTTON_PRESSED,
        Lirana::Button::createSimpleDelegate([this, action] { (this->*action)(); }));
    if (!button) return nullptr;  // the missing picture was reported
    button->setAnchorPoint(anchor);
    button->setPosition(at);
    if (auto label = engine::Label::createWithTTF(caption, CAPTION_FONT, 32)) {
        label->enableOutline(engine::Color4B(0, 0, 0, 128), 2);
        const engine::Size size = button->getContentSize();
        label->setPosition(engine::Vec2(size.width / 2, size.height / 2 + 5));
        label->setName("caption");
        button->addChild(label);
    }
    _editor.get()->addChild(engine::RefPtr<engine::Node>(button.get()), BUTTON_Z);
    button->setTouchEnabled(true);
    return button;
}

Lirana::TiledButton* ControlLayoutScene::Impl::button(const std::string& caption) const {
    if (caption == "SAVE") return _save.get();
    if (caption == "CANCEL") return _cancel.get();
    if (caption == "RESET") return _reset.get();
    // Any other caption gives this button, whose text changes between TRY and EDIT.
    return _tryEdit.get();
}

void ControlLayoutScene::Impl::releaseHandle() { _handle = nullptr; }

// Enters edit mode, at the start and on return from trying. The handle goes first, so the working
// controls and the markers are not up together.
void ControlLayoutScene::Impl::createEditor() {
    releaseHandle();
    engine::Node* editor = _editor.get();
    if (!editor) return;
    if (_reset) {
        _reset->setVisible(true);
        _reset->setTouchEnabled(true);
    }
    for (int c = 0; c < CustomControlHandle::COUNT; ++c) {
        const Control control = Control(c);
        auto marker = Lirana::Button::createWithSpriteFrameName(
            LOOKS[c].frame,
            [this](Lirana::Button* b, engine::Touch* t, TouchPhase p) { return onMovingButton(b, t, p); });
        if (!marker) continue;  // reported; that control cannot be placed but keeps its layout
        const engine::Size zone = CustomControlHandle::zoneSize(control);
        auto rect = Lirana::UIUtils::createRectangle(zone.width, zone.height, engine::Color3B::WHITE);
        rect->setOpacity(128);
        // The rectangle inherits the marker's scale. For the arrows and jump 1.25 times 0.8 is 1,
        // and for the shoot button both factors are 1, so the zone is drawn at its own size times
        // the layout scale.
        rect->setScale(LOOKS[c].zoneScale);
        rect->setPosition(engine::Vec2(marker->getContentSize().width / 2, marker->getContentSize().height / 2));
        marker->addChild(rect, -1);
        marker->setRotation(LOOKS[c].rotation);
        editor->addChild(engine::RefPtr<engine::Node>(marker.get()));
        marker->setTouchEnabled(true);
        _markers[size_t(c)] = marker;
        auto grip = Lirana::Button::createWithSpriteFrameName(
            GRIP_FRAME,
            [this, control](Lirana::Button*, engine::Touch* t, TouchPhase p) { return onGrip(control, t, p); });
        if (grip) {
            editor->addChild(engine::RefPtr<engine::Node>(grip.get()), GRIP_Z);
            grip->setTouchEnabled(true);
            _grips[size_t(c)] = grip;
        }
        // Called after both buttons exist, because it positions the marker and its grip together.
        placeMarker(control);
    }
    if (_modeLabel) _modeLabel->setString("TRY");
}

void ControlLayoutScene::Impl::placeMarker(Control c) {
    const size_t i = size_t(c);
    const float s = CustomControlHandle::clampScale(_layout.scale[i]);
    const engine::Vec2 at = _layout.position[i];
    if (Lirana::Button* marker = _markers[i].get()) {
        marker->setScale(LOOKS[i].scale * s);
        marker->setPosition(at);
    }
    if (Lirana::Button* grip = _grips[i].get()) {
        const engine::Size zone = CustomControlHandle::zoneSize(c);
        // Puts the grip on the zone's upper right corner. A zone of 100 by 80 at scale 1.5 with
        // its centre at (200, 100) has the grip at (275, 160).
        grip->setPosition(at + engine::Vec2(zone.width * s / 2, zone.height * s / 2));
    }
}

// A control without a marker keeps the position already in the layout.
void ControlLayoutScene::Impl::readMarkers() {
    for (size_t i = 0; i < _markers.size(); ++i)
        if (_markers[i]) _layout.position[i] = _markers[i]->getPosition();
}

void ControlLayoutScene::Impl::removeMarkers() {
    for (auto* list : {&_markers, &_grips})
        for (auto& b : *list) {
            if (b) b->removeFromParent();
            // Emptied slots make readMarkers and currentLayout fall back on the stored layout
            // while the player is trying.
            b = nullptr;
        }
}

// Works on a copy, so asking for the layout does not change the stored one.
ControlLayoutScene::Impl::Coords ControlLayoutScene::Impl::currentLayout() const {
    Coords layout = _layout;
    for (size_t i = 0; i < _markers.size(); ++i)
        if (_markers[i]) layout.position[i] = _markers[i]->getPosition();
    return layout;
}

void ControlLayoutScene::Impl::createHandle() {
    // The positions must be read before removeMarkers drops the markers that carry them.
    readMarkers();
    removeMarkers();
    if (engine::Node* editor = _editor.get()) _handle = CustomControlHandle::create(editor, _layout);
    // RESET works on the markers, so it is hidden and untouchable while there are none.
    if (_reset) {
        _reset->setTouchEnabled(false);
        _reset->setVisible(false);
    }
    if (_modeLabel) _modeLabel->setString("EDIT");
}

bool ControlLayoutScene::Impl::onMovingButton(Lirana::Button* button, engine::Touch* touch, TouchPhase phase) {
    engine::Node* editor = _editor.get();
    if (phase != TouchPhase::MOVED || !touch || !editor) return true;  // claimed, so a drag stays on its marker
    for (size_t i = 0; i < _markers.size(); ++i) {
        if (_markers[i].get() != button) continue;
        // The delta in the editor's space: the marker itself is rotated.
        const engine::Vec2 delta =
            editor->convertToNodeSpace(touch->getLocation()) - editor->convertToNodeSpace(touch->getPreviousLocation());
        // The clamped position is stored first and the marker then placed from it, so the grip
        // follows and the two cannot disagree.
        _layout.position[i] = CustomControlHandle::clampPosition(button->getPosition() + delta);
        placeMarker(Control(i));
        GameTrace::event(std::string("marker ") + CustomControlHandle::NAMES[i] + " " + fixed2(_layout.position[i].x) +
                         " " + fixed2(_layout.position[i].y));
    }
    return true;
}

bool ControlLayoutScene::Impl::onGrip(Control c, engine::Touch* touch, TouchPhase phase) {
    engine::Node* editor = _editor.get();
    if (!touch || !editor) return true;
    const size_t i = size_t(c);
    const float distance = editor->convertToNodeSpace(touch->getLocation()).distance(_layout.position[i]);
    if (phase == TouchPhase::BEGAN) {
        // Remembers where the drag began. Each move is measured against this start, not the
        // previous move, so going back to the starting distance restores the starting scale even
        // after a limit was hit.
        _drags[i] = GripDrag{distance, CustomControlHandle::clampScale(_layout.scale[i])};
    } else if (phase == TouchPhase::MOVED && _drags[i].startDistance > 0) {
        // Starting 50 from the centre at scale 1 and moving out to 75 gives 1.5, before the limits
        // apply.
        _layout.scale[i] = CustomControlHandle::clampScale(_drags[i].startScale * distance / _drags[i].startDistance);
        placeMarker(c);
        GameTrace::event(std::string("scale ") + CustomControlHandle::NAMES[i] + " " + fixed2(_layout.scale[i]));
    }
    return true;
}

void ControlLayoutScene::Impl::onButtonTryEdit() {
    if (_leaving) return;
    if (isTrying())
        createEditor();
    else
        createHandle();
    click();
}

void ControlLayoutScene::Impl::onButtonReset() {
    if (_leaving || isTrying()) return;
    // Changes only the layout in memory; the stored file stays as it is until SAVE.
    CustomControlHandle::loadDefaultConfig(_layout);
    for (int c = 0; c < CustomControlHandle::COUNT; ++c) placeMarker(Control(c));
    click();
}

void ControlLayoutScene::Impl::onButtonSave() {
    if (_leaving) return;
    // While trying there are no markers, and createHandle has already read their positions.
    if (!isTrying()) readMarkers();
    _saved = CustomControlHandle::saveConfig(_layout);
    GameTrace::event("save " + std::to_string(_saved));
    // Zero means saved. On failure _leaving is still false, so all the buttons keep working.
    if (_saved != 0) {
        // The old file is intact; the player may try again or cancel.
        AlertDialog::CreateParams params;
        params.message = "The layout could not be saved.";
        params.positiveText = "OK";
        params.positiveCallback = [](AlertDialog* d) { d->dismiss(); };
        if (auto alert = AlertDialog::create(std::move(params))) alert->show();
        click();
        return;
    }
    leave();
}

void ControlLayoutScene::Impl::onButtonCancel() {
    if (_leaving) return;
    leave();
}

void ControlLayoutScene::Impl::leave() {
    // Set first, so a second tap or the back key during the change of scene does nothing.
    _leaving = true;
    // The controls go before the driver is paused, so they send it no more commands.
    releaseHandle();
    if (GameDriver::hasInstance()) GameDriver::getInstance()->pause();
    PlayerManager::getInstance()->gameDismissed();
    click();
    // The function that makes the next scene captures nothing, so it does not depend on this scene
    // still existing when it runs.
    InterScene::run([] { return LevelScene::createScene(false); }, GameApplication::getBatchList("ui"),
                    GameApplication::getBatchList("game"), std::string());
}
