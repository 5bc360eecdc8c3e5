#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/core/key_code.hpp"
#include "engine/scene/scene.hpp"
#include "hud/controls/custom_control_handle.hpp"
#include "lirana/button.hpp"

class LevelProperty;
class MapLayer;
class WorldProperty;

namespace engine {
class EventListenerKeyboard;
class Label;
}  // namespace engine
namespace Lirana {
class TiledButton;
}

// The control layout editor: the practice level runs behind it; in edit mode the four controls are
// markers to drag (a grip at each zone's corner resizes one), in try mode they are the live controls.
// SAVE writes "control.cfg"; CANCEL and back leave it as it was.
class ControlLayoutScene : public engine::Layer {
public:
    static constexpr int TAG = 4953766;
    static constexpr const char* PRACTICE_MAP = "Maps/control.tmx";
    static constexpr const char* PRACTICE_ID = "control";
    static constexpr const char* GRIP_FRAME = "ctl-grip.png";
    static constexpr const char* CAPTION_FONT = "TwCenMT-Condensed-ExtraBold.ttf";
    static constexpr int PRACTICE_SHURIKENS = 99;
    static constexpr float SHURIKEN_DELAY = 0.25f;

    class Impl;

    // A plain scene holding a new editor, or none when the practice level cannot be built (reported).
    static engine::RefPtr<engine::Scene> createScene();
    static ControlLayoutScene* getCurrentInstance();

    ~ControlLayoutScene() override;
    void onEnter() override;
    void onExit() override;

    Impl& impl() const { return *_impl; }
    MapLayer* getMapLayer() const { return _mapLayer.get(); }
    engine::Node* getHudNode() const { return _hud.get(); }

private:
    ControlLayoutScene();
    bool build();
    // The practice record, made the current level while the editor is shown.
    void makePracticeLevel();
    void releasePracticeLevel();
    void onKey(engine::KeyCode key, bool down);

    engine::RefPtr<WorldProperty> _practiceWorld;  // before the level: the level goes first
    engine::RefPtr<LevelProperty> _practiceLevel;
    engine::RefPtr<MapLayer> _mapLayer;
    engine::RefPtr<engine::Node> _hud;
    engine::RefPtr<engine::Node> _editor;
    engine::RefPtr<engine::EventListenerKeyboard> _keyboard;
    std::unique_ptr<Impl> _impl;
};

class ControlLayoutScene::Impl {
public:
    using Control = CustomControlHandle::Control;
    using Coords = CustomControlHandle::Coords;

    void init(ControlLayoutScene* scene, engine::Node* editor);
    void createEditor();
    void createHandle();
    void onButtonTryEdit();
    void onButtonSave();
    void onButtonCancel();
    void onButtonReset();
    bool onMovingButton(Lirana::Button* button, engine::Touch* touch, Lirana::TouchPhase phase);
    bool onGrip(Control c, engine::Touch* touch, Lirana::TouchPhase phase);
    // Lets the live handle go (it releases what it holds).
    void releaseHandle();

    bool isTrying() const { return static_cast<bool>(_handle); }
    bool isLeaving() const { return _leaving; }
    // The layout as the editor holds it now (the markers' places in edit mode).
    Coords currentLayout() const;
    // The code of the last SAVE's write, -1 before one.
    int savedCode() const { return _saved; }
    CustomControlHandle* handle() const { return _handle.get(); }
    Lirana::Button* marker(Control c) const { return _markers[size_t(c)].get(); }
    Lirana::Button* grip(Control c) const { return _grips[size_t(c)].get(); }
    Lirana::TiledButton* button(const std::string& caption) const;
    engine::Label* modeLabel() const { return _modeLabel.get(); }

private:
    engine::RefPtr<Lirana::TiledButton> addButton(const std::string& caption, engine::Vec2 anchor, engine::Vec2 at,
                                                  void (Impl::*action)());
    void readMarkers();
    void removeMarkers();
    void placeMarker(Control c);
    void leave();

    engine::WeakRef<engine::Node> _editor;
    engine::RefPtr<engine::Label> _modeLabel;
    engine::RefPtr<Lirana::TiledButton> _save, _cancel, _tryEdit, _reset;
    engine::RefPtr<CustomControlHandle> _handle;
    Coords _layout;
    std::array<engine::RefPtr<Lirana::Button>, CustomControlHandle::COUNT> _markers;
    std::array<engine::RefPtr<Lirana::Button>, CustomControlHandle::COUNT> _grips;
    struct GripDrag {
        float startDistance = 0;
        float startScale = 1;
    };
    std::array<GripDrag, CustomControlHandle::COUNT> _drags;
    bool _leaving = false;
    int _saved = -1;
};
