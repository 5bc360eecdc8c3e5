/*
 * Drives an animation component through its life: states are added under names, one of them is
 * made current by a command, by the queue or by a prototype's default, and each state keeps its
 * own frameIndex and elapsed time over an animation taken from AnimationManager. The fixture must
 * fill the animation catalogue and register the component kinds before a test runs, since states
 * are built from the first and dispatchCommand looks kinds up in the second. The later tests
 * attach the component to an entity to check the displayed sprite frame, command dispatch by kind
 * name and reuse through the pool.
 */
#include "game/components/animation/animation_component.hpp"

#include <gtest/gtest.h>

#include "engine/scene/sprite.hpp"
#include "game/components/command_dispatch.hpp"
#include "game/components/register_components.hpp"
#include "game/components/render/render_component.hpp"
#include "quenda/entity.hpp"
#include "tests/game/components/render/render_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::RefPtr;
using render_test::record;

class AnimationComponentTest : public render_test::RenderFixture {
protected:
    // The base SetUp comes first because picture() and asset() belong to the fixture it prepares.
    // No picture is made for missing.png, so "ghost" is a catalogue entry that ends up without
    // frames.
    void SetUp() override {
        RenderFixture::SetUp();
        for (const char* png : {"f0.png", "f1.png", "f2.png", "f3.png", "solo.png"}) picture(png, 4, 4);
        asset("animations.edt", R"({"walk": {"prefix": "f", "count": 4, "delay": 0.1},
                                   "stop": {"prefix": "f", "count": 4, "delay": 0.1, "looped": false},
                                   "solo": {"frames": ["solo.png"], "delay": 0.2},
                                   "ghost": {"frames": ["missing.png"]}})");
        registerComponentKinds();
    }
    // Binds all the names to the same "walk" animation, so the tests can tell states apart by name
    // alone and each state has four frames of 0.1 seconds.
    RefPtr<AnimationComponent> withStates(std::initializer_list<const char*> names) {
        RefPtr<AnimationComponent> a = AnimationComponent::create();
        for (const char* name : names) a->addAnimation(name, AnimationManager::getInstance()->getAnimation("walk"));
        return a;
    }
    // Gives "-" when nothing is current, so a test can compare names without dereferencing a null
    // state.
    static std::string current(const AnimationComponent& a) { return a.getCurrent() ? a.getCurrent()->getName() : "-"; }
};

TEST_F(AnimationComponentTest, ChangeAndEnqueueCommands) {
    RefPtr<AnimationComponent> a = withStates({"A", "B", "C"});
    a->runCommand("change", record(R"({"name": "C"})"));
    EXPECT_EQ(current(*a), "C");

    // Both names pass through clearCurrent: B ends current, the queue is untouched.
    a->runCommand("enqueue", record(R"({"names": ["A", "B"], "clearCurrent": true})"));
    // A ends C and plays at once because nothing is current any more, then B ends A in the same
    // way, which leaves nothing to wait.
    EXPECT_EQ(current(*a), "B");
    EXPECT_EQ(a->getQueueSize(), 0u);
    // Without it, both wait behind the current state, in order; other elements are skipped.
    a->runCommand("enqueue", record(R"({"names": ["A", 5, "nope", "C"], "name": "B"})"));
    EXPECT_EQ(a->getQueueSize(), 2u);
    EXPECT_TRUE(a->nextAnimation());
    EXPECT_EQ(current(*a), "A");
    EXPECT_TRUE(a->nextAnimation());
    EXPECT_EQ(current(*a), "C");
    // With the queue used up, nextAnimation returns false and also ends the current state, so C
    // does not stay on.
    EXPECT_FALSE(a->nextAnimation());
    EXPECT_EQ(current(*a), "-");

    a->runCommand("enqueue", record(R"({"name": "B"})"));
    EXPECT_EQ(current(*a), "B") << "with nothing current it plays at once";
    // clearCurrent takes effect even when the name is unknown: B ends and nothing replaces it.
    a->runCommand("enqueue", record(R"({"name": "nope", "clearCurrent": true})"));
    EXPECT_EQ(current(*a), "-");
    // A random start picks one of walk's frames, 0 to 3, instead of the -1 that a plain start
    // leaves.
    a->runCommand("change", record(R"({"name": "A", "randomFrame": true})"));
    EXPECT_GE(a->getCurrent()->frameIndex, 0);
    EXPECT_LT(a->getCurrent()->frameIndex, 4);
    // A change without a name ends the current state rather than being ignored.
    a->runCommand("change", DataMap());
    EXPECT_EQ(current(*a), "-");
}

TEST_F(AnimationComponentTest, StatesComeAndGo) {
    RefPtr<AnimationComponent> a = withStates({"A"});
    EXPECT_FALSE(a->addAnimation("ghost", AnimationManager::getInstance()->getAnimation("ghost")))
        << "an animation without frames is never a state";
    EXPECT_FALSE(a->addAnimation("none", nullptr));
    EXPECT_FALSE(a->hasAnimation("ghost"));
    a->changeAnimation("A");
    // Moves the state off its start by hand, so that the reset has something to undo.
    a->getCurrent()->frameIndex = 2;
    a->resetAnimation();
    // A reset state stands before its first frame: the index is -1 and elapsed already equals
    // walk's full delay of 0.1, not index 0 with elapsed 0.
    EXPECT_EQ(a->getCurrent()->frameIndex, -1);
    EXPECT_FLOAT_EQ(a->getCurrent()->elapsed, 0.1f);
    // Removing an unknown name does no harm, while removing the playing state also clears the
    // current one, so no removed state stays current.
    a->removeAnimation("unknown");
    a->removeAnimation("A");
    EXPECT_EQ(a->getCurrent(), nullptr);
    EXPECT_FALSE(a->hasAnimation("A"));
}

TEST_F(AnimationComponentTest, InflateFromNamesAndInlineDefinitions) {
    // A string value names a catalogue animation and a map value defines one inline. Four of the
    // eight entries yield no state: "lost" is not in the catalogue, "broken" and "empty" have no
    // frames, and "bad" is neither a string nor a map.
    RefPtr<Quenda::Component> c = AnimationComponent::inflate(record(R"({"map": {
        "run": "walk",
        "lost": "no-such-animation",
        "broken": "ghost",
        "again": {"name": "walk", "prefix": "x"},
        "blink": {"name": "eye-blink", "frames": ["f1.png", "f0.png"], "delay": 0.05},
        "anon": {"frames": ["f2.png"]},
        "empty": {"name": "nothing-here", "frames": ["missing.png"]},
        "bad": 7}})"),
                                                              nullptr);
    auto* a = static_cast<AnimationComponent*>(c.get());
    std::vector<std::string> names;
    for (const auto& [name, state] : a->getStates()) names.push_back(name);
    // The states come out in name order, not in the order of the record.
    EXPECT_EQ(names, (std::vector<std::string>{"again", "anon", "blink", "run"}));
    EXPECT_EQ(a->getAnimation("again")->getAnimation(), AnimationManager::getInstance()->getAnimation("walk"))
        << "a definition named after a catalogue animation uses it";
    EXPECT_EQ(AnimationManager::getInstance()->getAnimation("eye-blink"), a->getAnimation("blink")->getAnimation())
        << "registered under its name";
    // A definition that ends up without frames is not left in the catalogue either.
    EXPECT_EQ(AnimationManager::getInstance()->getAnimation("nothing-here"), nullptr);
    // Inflating fills the states but starts none; that is left to initPrototype or a command.
    EXPECT_EQ(a->getCurrent(), nullptr);

    // A missing or wrongly typed "map" still gives a component, just one without states.
    for (const char* json : {R"({})", R"({"map": "walk"})", R"({"map": ["walk"]})"})
        EXPECT_TRUE(static_cast<AnimationComponent*>(AnimationComponent::inflate(record(json), nullptr).get())
                        ->getStates()
                        .empty())
            << json;
}

TEST_F(AnimationComponentTest, InitPrototypePicksTheDefaultWithInstanceOverrides) {
    RefPtr<AnimationComponent> a = withStates({"idle", "walk"});
    AnimationComponent::initPrototype(a.get(), record(R"({"default": "idle"})"), nullptr);
    EXPECT_EQ(current(*a), "idle");
    EXPECT_EQ(a->getCurrent()->frameIndex, -1);
    // Instance overrides carry the kind's name as a prefix, and here they replace the record's
    // "idle" with "walk".
    const DataMap instance = record(R"({"animation_default": "walk", "animation_randomFrame": true})");
    // A fixed seed makes the draws repeatable. With even odds, 20 unseeded draws would miss one of
    // the four frames in about 1.3% of runs.
    engine::Random::seed(3);
    int seen = 0;
    for (int i = 0; i < 20; ++i) {
        AnimationComponent::initPrototype(a.get(), record(R"({"default": "idle"})"), &instance);
        EXPECT_EQ(current(*a), "walk");
        // Each frame sets its own bit, so frames 0 to 3 together give 0b1111. The shift needs an
        // index of 0 or more, which the random start provides.
        seen |= 1 << a->getCurrent()->frameIndex;
    }
    EXPECT_EQ(seen, 0b1111) << "every frame can come up";
    // Without a default the state left by the previous call is cleared, not kept.
    AnimationComponent::initPrototype(a.get(), DataMap(), nullptr);
    EXPECT_EQ(current(*a), "-");
}

TEST_F(AnimationComponentTest, SetCurrentTimePutsTheStateIntoItsCycle) {
    Quenda::World* world = Quenda::World::getInstance();
    RefPtr<Quenda::Entity> e = world->createEntity();
    // The entity gets a render component with this sprite, so the test can see which frame is
    // really displayed.
    RefPtr<engine::Sprite> sprite = engine::Sprite::create("f0.png");
    e->addComponent(RenderComponent::create(sprite));
    RefPtr<AnimationComponent> a = AnimationComponent::create();
    for (const char* name : {"walk", "stop", "solo"})
        a->addAnimation(name, AnimationManager::getInstance()->getAnimation(name));
    e->addComponent(a);
    a->changeAnimation("walk");
    // Four frames of 0.1 seconds each.
    EXPECT_FLOAT_EQ(a->getCurrentDuration(), 0.4f);

    struct Case {
        const char* state;
        float seconds;
        int frame;
        float elapsed;
    };
    // With walk's delay of 0.1, 0.25 is two whole frames plus 0.05, and 0.65 wraps at 0.4 to the
    // same place. Zero, negative and NaN times give the start. "stop" does not loop, so 9 seconds
    // holds the last frame with its delay used up. "solo" has one frame of 0.2, so 0.5 leaves 0.1.
    const Case cases[] = {{"walk", 0.25f, 2, 0.05f}, {"walk", 0.65f, 2, 0.05f}, {"walk", 0, 0, 0},
                          {"walk", -3, 0, 0},        {"walk", NAN, 0, 0},       {"stop", 9, 3, 0.1f},
                          {"solo", 0.5f, 0, 0.1f}};
    for (const Case& c : cases) {
        // setCurrentTime works on the current state, so the state has to be chosen first.
        a->changeAnimation(c.state);
        a->setCurrentTime(c.seconds);
        EXPECT_EQ(a->getCurrent()->frameIndex, c.frame) << c.state << " " << c.seconds;
        // Taking whole cycles and frames off a float leaves small rounding errors, hence the
        // tolerance.
        EXPECT_NEAR(a->getCurrent()->elapsed, c.elapsed, 1e-4) << c.state << " " << c.seconds;
        // The sprite shows the new frame straight away, without a world update in between.
        EXPECT_TRUE(sprite->isFrameDisplayed(a->getCurrent()->getFrame(c.frame))) << c.state << " " << c.seconds;
    }
    a->clearAnimation();
    // With no current state the call has nothing to move and the duration is 0.
    a->setCurrentTime(1);
    EXPECT_FLOAT_EQ(a->getCurrentDuration(), 0);
}

TEST_F(AnimationComponentTest, DispatchFindsTheComponentByKindAndEndsSilently) {
    Quenda::World* world = Quenda::World::getInstance();
    RefPtr<Quenda::Entity> e = world->createEntity();
    RefPtr<AnimationComponent> a = withStates({"A", "B"});
    e->addComponent(a);
    EXPECT_TRUE(dispatchCommand(e.get(), "animation", "change", record(R"({"name": "B"})")));
    EXPECT_EQ(current(*a), "B");

    RefPtr<Quenda::Entity> bare = world->createEntity();
    EXPECT_FALSE(dispatchCommand(bare.get(), "animation", "change", DataMap())) << "no such component";
    EXPECT_FALSE(dispatchCommand(e.get(), "nosuchkind", "change", DataMap()));
    EXPECT_FALSE(dispatchCommand(e.get(), "mover", "change", DataMap())) << "a kind nobody registered";
    EXPECT_FALSE(dispatchCommand(e.get(), "animation", "dance", DataMap()));
    EXPECT_FALSE(dispatchCommand(nullptr, "animation", "change", DataMap()));
    // This also shows that no refused call reached the component, because a "change" with an empty
    // record would have ended B.
    EXPECT_EQ(current(*a), "B");

    // A handler that replaces every handler, its own included, while it runs.
    int calls = 0;
    // The running handler must outlive its own removal, since it still uses its captures
    // afterwards. The first dispatch adds 1 and the second reaches the replacement, which adds 10,
    // so calls ends at 11.
    a->addCommandHandler("once", [&](const DataMap&) {
        a->clearCommandHandlers();
        a->addCommandHandler("once", [&](const DataMap&) { calls += 10; });
        ++calls;
    });
    EXPECT_TRUE(dispatchCommand(e.get(), "animation", "once", DataMap()));
    EXPECT_TRUE(dispatchCommand(e.get(), "animation", "once", DataMap()));
    EXPECT_EQ(calls, 11);

    // A component that went back to its pool answers no command until it is initialised again.
    e->removeComponent(a.get());
    EXPECT_FALSE(a->hasCommandHandler("change"));
    RefPtr<AnimationComponent> again = AnimationComponent::create();
    EXPECT_EQ(again, a) << "taken from the pool";
    // The standard handlers are back although the test had cleared them, and the states A and B
    // are gone, so a reused component starts like a new one.
    EXPECT_TRUE(again->hasCommandHandler("change"));
    EXPECT_TRUE(again->getStates().empty());
}

}  // namespace
