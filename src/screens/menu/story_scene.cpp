/*
 * Plays a comic of eight pictures spread over three pages, then loads the level selection. init()
 * builds a 960x640 container with a close button and a page-sized tap button, then starts the
 * first step. After that playStory() is driven by taps and by a timer that it sets anew at each
 * step, both moving the same counter, while Impl adds and removes the pictures. The close button,
 * the back key and the step past the end all meet in closeStory(), whose closing flag stops any
 * further step.
 */
#include "screens/menu/story_scene.hpp"

#include <string>

#include "app/inter_scene.hpp"
#include "data/data_error.hpp"
#include "engine/scene/sprite.hpp"
#include "game/driver/game_trace.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/button.hpp"
#include "lirana/tiled_button.hpp"
#include "lirana/visible_view.hpp"
#include "mirel/animations/action_builder.hpp"
#include "screens/levels/level_scene.hpp"

using Lirana::VisibleView;
using Mirel::Animations::SequenceBuilder;
using Mirel::Animations::SpawnBuilder;

namespace {

constexpr float CW = StoryScene::CONTAINER_WIDTH;
constexpr float CH = StoryScene::CONTAINER_HEIGHT;

// The edge whose midpoint stays fixed while a panel grows: the top or the left one.
enum class Anchor { MIDDLE_TOP, MIDDLE_LEFT };

// Where a panel goes, from the picture's own size.
struct PanelPlace {
    Anchor anchor;
    // Gives the anchor's place in the container from the picture's width and height. For panel 0
    // the top goes to 310 + ph, so the bottom edge lies at 310 whatever the height of the picture.
    engine::Vec2 (*position)(float pw, float ph);
    // Both axes grow from here to 1: {1, 0.01f} unrolls a panel downwards from its top, {0.01f, 1}
    // to the right from its left edge.
    engine::Vec2 startScale;
};

// One entry per step that adds a panel; steps 2 and 5 first clear the page.
const PanelPlace PLACES[StoryScene::PANEL_COUNT] = {
    {Anchor::MIDDLE_TOP, [](float, float ph) { return engine::Vec2(CW / 2, CH / 2 - 10 + ph); }, {1, 0.01f}},
    {Anchor::MIDDLE_LEFT, [](float, float ph) { return engine::Vec2(CW / 2 - 454, CH / 2 - 18 - ph / 2); }, {0.01f, 1}},
    {Anchor::MIDDLE_LEFT, [](float, float ph) { return engine::Vec2(CW / 2, CH / 2 + 10 - ph / 2); }, {0.01f, 0.01f}},
    {Anchor::MIDDLE_LEFT, [](float, float) { return engine::Vec2(CW / 2 - 454, CH / 2); }, {0.01f, 1}},
    {Anchor::MIDDLE_TOP, [](float pw, float) { return engine::Vec2(CW / 2 + 454 - pw / 2, CH / 2 + 294); }, {1, 0.01f}},
    {Anchor::MIDDLE_TOP,
     [](float pw, float ph) { return engine::Vec2(CW / 2 + 454 - pw / 2, CH / 2 - 294 + ph); },
     {1, 0.01f}},
    {Anchor::MIDDLE_LEFT, [](float, float) { return engine::Vec2(CW / 2 - 454, CH / 2); }, {0.01f, 1}},
    {Anchor::MIDDLE_LEFT, [](float pw, float) { return engine::Vec2(CW / 2 + 454 - pw, CH / 2); }, {0.01f, 1}},
};

// The name is how removePanels() finds what addPanel() added, so both must build it here.
std::string panelName(int index) { return "panel" + std::to_string(index); }

}  // namespace

struct StoryScene::Impl {
    StoryScene* scene = nullptr;  // the owner
    engine::RefPtr<engine::Node> container;
    int counter = -1;
    engine::RefPtr<Lirana::TiledButton> close;
    engine::RefPtr<Lirana::Button> next;
    // Set once the way back has started: a second tap or back during the fade must not load twice.
    bool closing = false;

    void addPanel(int index);
    void removePanels(int first);
};

engine::RefPtr<engine::Scene> StoryScene::createScene() {
    engine::RefPtr<StoryScene> story(new StoryScene());
    if (!story->init()) return nullptr;
    auto scene = engine::Scene::create();
    scene->addChild(story);
    return scene;
}

StoryScene::StoryScene() : _impl(std::make_unique<Impl>()) { _impl->scene = this; }

// Defined here because unique_ptr needs the complete Impl to delete it.
StoryScene::~StoryScene() = default;

bool StoryScene::init() {
    if (!Node::init()) return false;
    setName("StoryScene");
    Impl& d = *_impl;
    d.container = engine::Node::create();
    d.container->setName("container");
    d.container->setContentSize(engine::Size(CW, CH));
    d.container->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    d.container->setPosition(VisibleView::_centerX, VisibleView::_centerY);
    // This only shrinks: a visible width of 720 gives a scale of 0.75, while 960 or more keeps 1.
    if (VisibleView::_width < CW) d.container->setScale(VisibleView::_width / CW);
    addChild(d.container, 0);

    // Weak, because the buttons belong to this node's own tree: a strong reference in their
    // callbacks would form a cycle and keep the story alive.
    engine::WeakRef<StoryScene> self(this);
    d.close = Lirana::TiledButton::createWithSpriteFrameName("aero-btnclose-normal.png", "aero-btnclose-pressed.png",
                                                             Lirana::Button::createSimpleDelegate([self] {
                                                                 if (StoryScene* s = self.get()) s->closeStory();
                                                             }));
    if (d.close) {
        d.close->setName("close");
        d.close->setScale(0.5f);
        d.close->setAnchorPoint(engine::Vec2(1, 1));
        d.close->setPosition(936, 616);
        d.close->setTouchEnabled(true);
        d.container->addChild(d.close, 20);
    } else {
        reportDataError("aero-btnclose-normal.png", "frame", "story close button missing; back still closes");
    }
    d.next = Lirana::Button::create(Lirana::Button::createSimpleDelegate([self] {
        if (StoryScene* s = self.get()) s->playStory(true);
    }));
    if (!d.next) return false;
    d.next->setName("next");
    d.next->setContentSize(engine::Size(CW, CH));
    d.next->setPosition(CW / 2, CH / 2);
    d.next->setTouchEnabled(true);
    d.container->addChild(d.next, 1);

    d.counter = -1;
    // Must come last, since addPanel() needs the container. Panel 0 appears at once; the flag
    // matters only past the end.
    playStory(false);
    return true;
}

int StoryScene::getStep() const { return _impl->counter; }

void StoryScene::playStory(bool advance) {
    Impl& d = *_impl;
    if (d.closing) return;
    if (d.counter > PANEL_COUNT - 1) {
        if (advance) closeStory();
        // closeStory() has just set the flag; going on would arm the timer again.
        if (d.closing) return;
    } else {
        // With old = 2, panels 0 to 2 leave and panel 3 comes; with old = 5, panels 3 to 5 leave
        // and panel 6 comes. With old = 7 nothing is added and the last page just stays for one
        // more wait. Left untouched, the story thus closes after nine waits of 3 s, 27 s in all.
        const int old = d.counter++;
        if (old == 2 || old == 5) d.removePanels(old - 2);
        if (old + 1 < PANEL_COUNT) d.addPanel(old + 1);
    }
    // A tap both advances and restarts the wait.
    stopActionByTag(AUTO_TAG);
    engine::WeakRef<StoryScene> self(this);
    SequenceBuilder(this)
        .delay(STEP_SECONDS)
        .call([self] {
            if (StoryScene* s = self.get()) s->playStory(true);
        })
        .run(AUTO_TAG);
}

void StoryScene::closeStory() {
    Impl& d = *_impl;
    if (d.closing) return;
    d.closing = true;
    stopActionByTag(AUTO_TAG);
    GameTrace::event("screen levels");
    InterScene::run([] { return LevelScene::createScene(false); });
}

// The index selects the file, the name, the entry in PLACES and the z-order, so later panels lie
// over earlier ones and all stay below the close button at 20.
void StoryScene::Impl::addPanel(int index) {
    const std::string file = "story" + std::to_string(index) + ".png";
    engine::RefPtr<engine::Sprite> panel = engine::Sprite::create(file);
    if (!panel) {
        // The story goes on without the picture.
        reportDataError(file, "image", "story picture cannot be loaded; panel left out");
        return;
    }
    const PanelPlace& place = PLACES[index];
    const engine::Size size = panel->getContentSize();
    panel->setName(panelName(index));
    panel->setAnchorPoint(place.anchor == Anchor::MIDDLE_TOP ? engine::Vec2(0.5f, 1) : engine::Vec2(0, 0.5f));
    panel->setPosition(place.position(size.width, size.height));
    panel->setOpacity(0);
    panel->setScaleX(place.startScale.x);
    panel->setScaleY(place.startScale.y);
    container->addChild(panel, index);
    SpawnBuilder(panel.get()).fadeIn(PANEL_SECONDS).scaleTo(PANEL_SECONDS, 1).run(PANEL_TAG);
    GameTrace::event("story " + std::to_string(index));
}

void StoryScene::Impl::removePanels(int first) {
    // A page is three panels. One whose picture failed to load was never added and is skipped. The
    // old panels stay in the container for the 0.1 s fade, while the next page's first panel
    // already grows.
    for (int i = first; i < first + 3; ++i) {
        engine::Node* panel = container->getChildByName(panelName(i));
        if (!panel) continue;
        SequenceBuilder(panel).fadeOut(0.1f).removeSelf().run(PANEL_TAG, true);
    }
}

void StoryScene::onEnter() {
    Node::onEnter();
    engine::WeakRef<StoryScene> self(this);
    // The listener is registered under this node, and onExit() takes it off with the same key.
    Lirana::BackKeyUtils::getInstance()->pushListener(this, [self] {
        if (StoryScene* s = self.get()) s->closeStory();
        return true;
    });
}

void StoryScene::onExit() {
    if (Lirana::BackKeyUtils* keys = Lirana::BackKeyUtils::peekInstance()) keys->popListener(this);
    Node::onExit();
}
