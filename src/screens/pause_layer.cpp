/*
 * Offers resume, restart, photo and level selection while the game is paused. init() passes each
 * action through bind(), which logs the press and hands this dialog to the caller's function;
 * nothing here closes the dialog. The back key shares the resume action, and the resume button
 * pulses to draw the eye.
 */
#include "screens/pause_layer.hpp"

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_interval.hpp"
#include "lirana/visible_view.hpp"
#include "services/game_services.hpp"

using Lirana::VisibleView;

namespace {
engine::RefPtr<engine::Action> easedScale(float seconds, float scale) {
    return engine::EaseQuadOut::create(engine::ScaleTo::create(seconds, scale));
}
}  // namespace

engine::RefPtr<PauseLayer> PauseLayer::create(Action onRestart, Action onQuit, Action onResume, Action onCapture) {
    engine::RefPtr<PauseLayer> layer(new PauseLayer());
    if (!layer->init(std::move(onRestart), std::move(onQuit), std::move(onResume), std::move(onCapture)))
        return nullptr;
    return layer;
}

std::function<void()> PauseLayer::bind(Action action, const char* event) {
    // Weak: the dialog owns its buttons, which must not keep it alive.
    engine::WeakRef<PauseLayer> weak(this);
    // The event is logged first and even if the dialog has gone. An empty action, such as the
    // default onCapture, does no more than log.
    return [weak, action, event] {
        GameServices::logEvent(event);
        if (PauseLayer* layer = weak.get(); layer && action) action(*layer);
    };
}

bool PauseLayer::init(Action onRestart, Action onQuit, Action onResume, Action onCapture) {
    const engine::Vec2 at(VisibleView::_centerX, VisibleView::_centerY - 48);
    if (!initDialog(FRAME_PAUSED, at, engine::Color4B(0, 0, 0, 160), 0.01f)) return false;
    engine::Node& panel = *getPanel();
    const engine::Size size = panel.getContentSize();
    // Contents are placed in the panel's own space, whose centre is the panel's place.
    const float cx = size.width / 2, cy = size.height / 2;
    setTitle(TITLE, engine::Vec2(cx, size.height + 60),
             {.size = 36, .outline = engine::Color4B(0, 255, 255, 128), .outlineWidth = 3});
    // Kept in a variable because it is used twice: the back key then logs the same event as the
    // button.
    std::function<void()> resume = bind(std::move(onResume), "BTN_PAUSE_RESUME");
    engine::Node* play =
        addButton("resume", "aero-btnresume", "Resume", engine::Vec2(cx, cy + 65), engine::KeyCode::ENTER, resume);
    addButton("restart", BTN_RESTART, "Restart", engine::Vec2(cx, cy - 90), engine::KeyCode::R,
              bind(std::move(onRestart), "BTN_PAUSE_RESTART"));
    addButton("camera", "aero-btncamera", "Photo", engine::Vec2(cx - 160, cy - 40), engine::KeyCode::C,
              bind(std::move(onCapture), "BTN_PAUSE_CAPTURE"));
    addButton("levels", BTN_LEVELS, "Levels", engine::Vec2(cx + 160, cy - 40), engine::KeyCode::Q,
              bind(std::move(onQuit), "BTN_PAUSE_QUIT"));
    setBackAction(resume);
    // One round takes 0.95 s: two quick beats up to 1.1, the second sinking back slowly over 0.5
    // s, then a rest of 0.2 s. Each beat ends at scale 1, so the rounds join without a jump.
    auto pulse = engine::RepeatForever::create(engine::Sequence::create(std::vector<engine::RefPtr<engine::Action>>{
        easedScale(0.1f, 1.1f), easedScale(0.05f, 1), easedScale(0.1f, 1.1f), easedScale(0.5f, 1),
        engine::DelayTime::create(0.2f)}));
    // The tag lets the endless pulse be found or stopped later.
    pulse->setTag(PULSE_TAG);
    play->runAction(pulse);
    return true;
}

// The ad request belongs to entering the scene, not to init(), so it is made again if the dialog
// is taken out and put back.
void PauseLayer::onEnter() {
    DialogLayer::onEnter();
    GameServices::showInterstitialIfAds();
}
