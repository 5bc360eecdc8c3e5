/*
 * Shows a gallery of interface controls and records what is done to them. GalleryRun creates the
 * record and shares it with the scene factory and the layer, so counts survive the scene. The
 * layer builds the controls; their callbacks update the record and show the latest event on
 * screen. onFrame() supplies the frame number that stamps each event, and resultLine() sums the
 * record up in one line. Callbacks reach the layer through weak references and leave it alone once
 * it is gone.
 */
#include "desktop/ui_gallery.hpp"

#include <cmath>

#include "app/game_application.hpp"
#include "app/inter_scene.hpp"
#include "data/sound_driver.hpp"
#include "engine/platform/run_loop.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/button.hpp"
#include "lirana/nine_patch_sprite.hpp"
#include "lirana/slider.hpp"
#include "lirana/tiled_button.hpp"
#include "lirana/toggle_button.hpp"
#include "screens/alert_dialog.hpp"

namespace desktop {

using engine::RefPtr;
using engine::Vec2;
using Lirana::Button;

namespace {

const char* const FONT = "ComicSansMS-Bold.ttf";
const engine::Color4B BACKGROUND(63, 143, 224, 255);
const engine::Color4B INK(43, 31, 58, 255);
const engine::Rect CARD_INSETS(3, 3, 10, 10);
constexpr const char* CARD = "mirel/card-medium.9.png";

// Rounds before printing, with halves going away from zero: 0.125 becomes 0.13. A value such as
// -0.001 rounds to negative zero, which compares equal to 0 and is replaced by the plain one.
std::string twoDecimals(float v) {
    double r = std::round(double(v) * 100) / 100;
    if (r == 0) r = 0;  // never "-0.00"
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", r);
    return buffer;
}

RefPtr<engine::Label> makeLabel(const std::string& text, float size) {
    auto label = engine::Label::createWithTTF(text, FONT, size);
    label->setTextColor(engine::Color4B::WHITE);
    label->enableOutline(INK, 2);
    label->enableShadow(engine::Color4B::BLACK, engine::Size(0, -2));
    return label;
}

}  // namespace

// --- the record and the run ---

void GalleryRecord::note(const std::string& event) {
    last = event;
    // The stamp is the frame last passed to onFrame(), so everything that happens between two
    // calls carries the same number.
    events.push_back(std::to_string(frame) + " " + event);
    if (trace) std::fprintf(trace, "%d %s\n", frame, event.c_str());
}

GalleryRun::GalleryRun() : _record(std::make_shared<GalleryRecord>()) {}

GalleryRun::~GalleryRun() {
    if (_record->trace) std::fclose(_record->trace);
    // The factory and the layer share the record and may outlive this object. With the pointer
    // cleared, a later note() skips the trace instead of writing to a closed file.
    _record->trace = nullptr;
}

// Empties a file that is already there. If it cannot be opened the pointer is null, and events are
// still kept in memory.
bool GalleryRun::openTrace(const std::string& path) {
    _record->trace = std::fopen(path.c_str(), "w");
    return _record->trace != nullptr;
}

SceneFactory GalleryRun::sceneFactory() const {
    // The factories capture the shared record and not this object, so they stay usable after the
    // run is destroyed.
    std::shared_ptr<GalleryRecord> record = _record;
    return [record] {
        // Handed to the InterScene rather than called here, so the gallery is built when that
        // scene asks for it. If building fails, it asks the run loop to exit with code 2 and
        // answers null.
        SceneFactory gallery = [record]() -> RefPtr<engine::Scene> {
            RefPtr<engine::Scene> scene = UIGallery::createScene(record);
            if (!scene) {
                std::fprintf(stderr, "cannot open the UI gallery: its pictures are missing (see the log above)\n");
                engine::RunLoop::requestExit(2);
            }
            return scene;
        };
        return RefPtr<engine::Scene>(InterScene::create(gallery, {}, {}, std::string()));
    };
}

void GalleryRun::onFrame(int frame) {
    _record->frame = frame;
    // Peeks so that merely looking does not create the key handler; while there is none, the depth
    // keeps its last value.
    if (Lirana::BackKeyUtils* keys = Lirana::BackKeyUtils::peekInstance())
        _record->depth = static_cast<int>(keys->getDepth());
}

std::string GalleryRun::resultLine() const {
    const GalleryRecord& r = *_record;
    // Looks the name up with find() because the record is const here and a button that was never
    // pressed has no entry; it counts as 0.
    auto count = [&r](const char* name) {
        auto it = r.presses.find(name);
        return it == r.presses.end() ? 0 : it->second;
    };
    std::string answers;
    // Joins the answers with commas in the order given, for example "positive,cancel".
    for (const std::string& a : r.answers) answers += (answers.empty() ? "" : ",") + a;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "RESULT {\"frames\":%d,\"plain\":%d,\"popout\":%d,\"tiled\":%d,\"multi\":%d,\"toggles\":%d,"
                  "\"toggle\":\"%s\",\"group\":\"%s\",\"slider\":%s,\"alerts\":\"%s\",\"backs\":%d,\"depth\":%d}",
                  r.frame + 1, count("plain"), count("popout"), count("tiled"), count("multi"), r.toggles,
                  r.toggleOn ? "on" : "off", r.groupOn ? "on" : "off", twoDecimals(r.slider).c_str(), answers.c_str(),
                  r.backs, r.depth);
    return buffer;
}

// --- the scene ---

RefPtr<engine::Scene> UIGallery::createScene(std::shared_ptr<GalleryRecord> record) {
    RefPtr<UIGallery> layer(new UIGallery(std::move(record)));
    // The scene is made only for a complete layer; otherwise the layer is released here and the
    // caller gets null.
    if (!layer->init() || !layer->build()) return nullptr;
    auto scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

bool UIGallery::build() {
    addChild(engine::LayerColor::create(BACKGROUND, 960, 640), -1);
    auto title = makeLabel("UI gallery", 32);
    title->setPosition(480, 610);
    addChild(title);
    _lastLabel = makeLabel("-", 22);
    _lastLabel->setPosition(480, 572);
    addChild(_lastLabel);
    // The group has to exist before addButtons(), which puts its members into it, and the label
    // above before any event is noted. Each add step clears _complete when a picture is missing
    // but carries on with the others.
    _group = Lirana::TouchGroup::create("gallery");
    addButtons();
    addToggleAndSlider();
    addCards();
    addAlertOpeners();
    // Every picture is there, or the gallery is not worth showing.
    return _complete;
}

void UIGallery::addCaption(const std::string& text, float x, float y) {
    auto label = makeLabel(text, 20);
    label->setPosition(x, y);
    addChild(label);
}

void UIGallery::note(const std::string& event) {
    _record->note(event);
    if (_lastLabel) _lastLabel->setString(event);
}

// Counts under the button's name, and the first press creates the entry. Two presses of "plain"
// leave a count of 2 and two events "press plain".
void UIGallery::press(const std::string& button) {
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    ++_record->presses[button];
    note("press " + button);
}

void UIGallery::addButtons() {
    // The layer owns its buttons and they own their delegates, so a strong reference back to the
    // layer would form a cycle that is never released.
    engine::WeakRef<UIGallery> weak(this);
    // Keeps only the pointer to the name, so it has to be given string literals.
    auto pressOf = [weak](const char* name) {
        return Button::createSimpleDelegate([weak, name] {
            if (UIGallery* g = weak.get()) g->press(name);
        });
    };
    RefPtr<Button> plain = Button::createWithSpriteFrameName("ui/icon-round.png", pressOf("plain"));
    RefPtr<Button> popout = Button::createWithSpriteFrameName("ui/btn-play.png", pressOf("popout"), true);
    RefPtr<Button> tiled = Lirana::TiledButton::createWithSpriteFrameName(
        AlertDialog::LONG_BUTTON_NORMAL, AlertDialog::LONG_BUTTON_PRESSED, pressOf("tiled"));
    RefPtr<Button> multi = Button::createWithSpriteFrameName(
        "ui/btn-pause.png", Button::MultiTouchDelegate([weak](Button* b, const std::vector<engine::Touch*>& touches,
                                                              Lirana::TouchPhase phase) {
            UIGallery* g = weak.get();
            if (!g || phase != Lirana::TouchPhase::ENDED) return;
            // Acts only when touches end, and returns after the first one inside the button, so
            // several fingers lifted together count as one press. Touches that end outside are
            // passed over.
            for (engine::Touch* t : touches) {
                if (!b->isInsideBounds(t)) continue;
                g->press("multi");
                return;
            }
        }));
    const std::pair<RefPtr<Button>, Vec2> placed[] = {
        {plain, {120, 480}}, {popout, {260, 480}}, {tiled, {450, 480}}, {multi, {640, 480}}};
    // Runs parallel to the array above: the same index gives a button its name and caption.
    const char* names[] = {"plain", "popout", "tiled", "multi"};
    for (size_t i = 0; i < 4; ++i) {
        const auto& [button, at] = placed[i];
        if (!button) {
            _complete = false;
            continue;
        }
        button->setName(names[i]);
        button->setPosition(at);
        addChild(button);
        addCaption(names[i], at.x, at.y - 66);
        _group->addMember(button.get());
    }
    if (multi) multi->setAcceptingAllTouches(false);
    if (tiled) {
        auto caption = makeLabel("Tiled", 24);
        caption->setPosition(tiled->getContentSize().width / 2, 10 + tiled->getContentSize().height / 2);
        tiled->addChild(caption, 4);
    }
    // Touch is switched on through the group once the buttons are in it, not on each button. The
    // toggle switches them off and on the same way.
    _group->setTouchEnabled(true);
}

void UIGallery::addToggleAndSlider() {
    engine::WeakRef<UIGallery> weak(this);
    auto toggle = Lirana::ToggleButton::createWithSpriteFrameName(
        "aero-btnmusic-on.png", "aero-btnmusic-off.png", [weak](Lirana::ToggleButton*, bool on) {
            UIGallery* g = weak.get();
            if (!g) return;
            SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
            ++g->_record->toggles;
            g->_record->toggleOn = on;
            g->note(std::string("toggle ") + (on ? "on" : "off"));
            // The group's state is read back after the switch, so the record tells what the group
            // reports and not what was asked of it. One tap therefore leaves two events, such as
            // "toggle off" and then "group off".
            g->_group->setTouchEnabled(on);
            g->_record->groupOn = g->_group->isTouchEnabled();
            g->note(std::string("group ") + (g->_record->groupOn ? "on" : "off"));
        });
    _complete = _complete && toggle;
    if (toggle) {
        toggle->setName("toggle");
        toggle->setOn(true);  // the group starts enabled
        toggle->setPosition(810, 480);
        // The toggle is enabled on its own and stays out of the group; as a member it would
        // disable itself when it switched the group off.
        toggle->setTouchEnabled(true);
        addChild(toggle);
        addCaption("group", 810, 414);
    }
    auto slider = Lirana::Slider::createWithSpriteFrameName(
        "ui/slider-track.png", "aero-bar-achievement.png", "ui/slider-thumb.png", [weak](Lirana::Slider*, float value) {
            UIGallery* g = weak.get();
            // Drops a report that repeats the recorded value. The comparison is exact while the
            // text is rounded, so 0.251 followed by 0.252 gives two events that both read "slider
            // 0.25".
            if (!g || value == g->_record->slider) return;
            g->_record->slider = value;
            g->note("slider " + twoDecimals(value));
        });
    _complete = _complete && slider;
    if (slider) {
        slider->setName("slider");
        slider->setContentSize(engine::Size(296, 28));
        slider->setValues(0, 1, 0);
        slider->setPosition(268, 300);
        slider->setTouchEnabled(true);
        addChild(slider);
        addCaption("slider", 268, 260);
    }
}

void UIGallery::addCards() {
    // The same picture and insets stretched once wide and once tall, which shows whether the
    // corners keep their shape in both directions.
    const struct {
        Vec2 at;
        engine::Size size;
    } cards[] = {{{600, 290}, {220, 120}}, {{840, 290}, {130, 190}}};
    for (const auto& card : cards) {
        auto patch = Lirana::NinePatchSprite::createWithSpriteFrameName(CARD, CARD_INSETS);
        if (!patch) {
            _complete = false;
            continue;
        }
        patch->setName("card");
        patch->setContentSize(card.size);
        patch->setPosition(card.at);
        addChild(patch);
    }
    addCaption("nine-patch", 720, 175);
}

void UIGallery::addAlertOpeners() {
    engine::WeakRef<UIGallery> weak(this);
    const struct {
        const char* name;
        const char* caption;
        Vec2 at;
        void (UIGallery::*open)();
    } openers[] = {{"ask", "Ask", {300, 100}, &UIGallery::askTwo}, {"tell", "Tell", {660, 100}, &UIGallery::askOne}};
    for (const auto& o : openers) {
        // Copied out of the table because the table is local and gone when the button is pressed;
        // the callback must not refer to it.
        auto open = o.open;
        auto button = Lirana::TiledButton::createWithSpriteFrameName(AlertDialog::SHORT_BUTTON_NORMAL,
                                                                     AlertDialog::SHORT_BUTTON_PRESSED,
                                                                     Button::createSimpleDelegate([weak, open] {
                                                                         if (UIGallery* g = weak.get()) (g->*open)();
                                                                     }));
        if (!button) {
            _complete = false;
            continue;
        }
        button->setName(o.name);
        button->setPosition(o.at);
        // Enabled one by one and not through the group, so the dialogs can still be opened while
        // the group is off.
        button->setTouchEnabled(true);
        auto caption = makeLabel(o.caption, 24);
        caption->setPosition(button->getContentSize().width / 2, 10 + button->getContentSize().height / 2);
        button->addChild(caption, 4);
        addChild(button);
    }
}

void UIGallery::askTwo() {
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    engine::WeakRef<UIGallery> weak(this);
    // Makes the callback for one kind of answer. Recording needs the gallery, but dismissing does
    // not, so the dialog closes even when the gallery is gone.
    auto answer = [weak](const char* what) {
        return [weak, what](AlertDialog* dialog) {
            if (UIGallery* g = weak.get()) {
                g->_record->answers.push_back(what);
                g->note(std::string("answer ") + what);
            }
            dialog->dismiss();
        };
    };
    AlertDialog::CreateParams params;
    params.message = "Keep the changes?";
    params.positiveText = "Yes";
    params.negativeText = "No";
    params.positiveCallback = answer("positive");
    params.negativeCallback = answer("negative");
    params.cancelCallback = answer("cancel");
    if (auto dialog = AlertDialog::create(std::move(params))) {
        // Noted before the dialog is shown, so that its opening precedes its answer in the record.
        // Nothing is noted when it could not be created.
        note("alert two");
        dialog->show();
    }
}

void UIGallery::askOne() {
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    engine::WeakRef<UIGallery> weak(this);
    AlertDialog::CreateParams params;
    params.message = "All done here.";
    params.positiveText = "OK";
    // The only callback set here, so "positive" is the only answer this dialog can add to the
    // record.
    params.positiveCallback = [weak](AlertDialog* dialog) {
        if (UIGallery* g = weak.get()) {
            g->_record->answers.push_back("positive");
            g->note("answer positive");
        }
        dialog->dismiss();
    };
    if (auto dialog = AlertDialog::create(std::move(params))) {
        note("alert one");
        dialog->show();
    }
}

void UIGallery::onEnter() {
    Layer::onEnter();
    engine::WeakRef<UIGallery> weak(this);
    // Registered on entering and removed in onExit() under the same key, this layer, so the two
    // calls must stay paired. The listener answers true after counting a press and false once the
    // layer is gone.
    Lirana::BackKeyUtils::getInstance()->pushListener(this, [weak] {
        UIGallery* g = weak.get();
        if (!g) return false;
        ++g->_record->backs;
        g->note("back " + std::to_string(g->_record->backs));
        return true;
    });
    note("shown");
}

void UIGallery::onExit() {
    // Peeks so that leaving the scene does not create a key handler just to remove a listener from
    // it.
    if (Lirana::BackKeyUtils* keys = Lirana::BackKeyUtils::peekInstance()) keys->popListener(this);
    Layer::onExit();
}

}  // namespace desktop
