/*
 * Drives timing components by hand, one quarter second per update, and checks when their effects
 * begin, update and end. Most tests put the component on an entity in the world first, because
 * effects act on that entity and its other components. Probes write their calls into a journal
 * shared through the fixture, which makes the order across several effects visible. The later
 * tests build effects from records and follow the frozen, custom and shield effects through a
 * whole life.
 */
#include "game/timing/timing_component.hpp"

#include <box2d/b2_body.h>

#include <functional>
#include <string>
#include <vector>

#include "behaviour/ai_component.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/data/data_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/decor/decor_component.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_world.hpp"
#include "game/timing/custom_timing.hpp"
#include "game/timing/effect_timings.hpp"
#include "game/timing/frozen_timing.hpp"
#include "tests/game/components/component_record_fixture.hpp"

namespace {

using component_test::ComponentRecordTest;
using component_test::record;
using engine::RefPtr;

// Writes what happens to it, by name, into a shared journal; its end may run extra work.
class Probe : public TimingOf<TimingClass::Custom> {
public:
    Probe(std::string name, std::vector<std::string>& journal) : _name(std::move(name)), _journal(journal) {}
    void init() override { _journal.push_back(_name + " init"); }
    void begin() override { _journal.push_back(_name + " begin"); }
    void update(float) override { _journal.push_back(_name + " update"); }
    void end() override {
        _journal.push_back(_name + " end");
        // Runs after the end is recorded, so whatever the callback adds to the journal comes
        // behind it.
        if (onEnd) onEnd();
    }
    std::function<void()> onEnd;

private:
    std::string _name;
    // A reference, so the journal has to outlive the probe.
    std::vector<std::string>& _journal;
};

class TimingComponentTest : public ComponentRecordTest {
protected:
    RefPtr<Quenda::Entity> entityWith(const RefPtr<TimingComponent>& timing) {
        RefPtr<Quenda::Entity> e = Quenda::World::getInstance()->createEntity();
        e->addComponent(timing);
        e->addToWorld();
        return e;
    }
    std::vector<std::string> journal;
};

// Exact in binary, so the frame an effect ends on does not hang on rounding.
constexpr float DT = 0.25f;

TEST_F(TimingComponentTest, AnEffectBeginsTheFrameAfterItIsAddedAndEndsOnceItsTimeHasPassed) {
    RefPtr<TimingComponent> t = TimingComponent::create();
    RefPtr<Quenda::Entity> e = entityWith(t);
    // Traced with 0.5 s: the first update begins it, the second brings it to 0.25. Extended to
    // 0.75, it is still running at 0.5 on the third and ends on the fourth. Without the extension
    // the third would have ended it.
    Probe* a = t->createProtocol<Probe>(0.5f, "a", journal);
    // An elapsed time of -1 marks an effect that is added but has not begun; init has already run
    // by then.
    EXPECT_EQ(a->getElapsed(), -1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a init"}));
    t->update(DT);
    t->update(DT);
    a->extend(0.25f);  // taken again: longer
    t->update(DT);
    t->update(DT);
    EXPECT_EQ(journal, (std::vector<std::string>{"a init", "a begin", "a update", "a update", "a end"}));
    EXPECT_EQ(t->getCount(), 0u);
    EXPECT_EQ(t->getProtocol(TimingClass::Custom), nullptr);
}

TEST_F(TimingComponentTest, EffectsAddedByAnEndBeginNextFrameAndAnEndMayTakeTheComponentAway) {
    RefPtr<TimingComponent> t = TimingComponent::create();
    RefPtr<Quenda::Entity> e = entityWith(t);
    // A duration of 0 still gets a begin in one update and its end in the next; the two never
    // share a frame.
    Probe* first = t->createProtocol<Probe>(0, "first", journal);
    t->createProtocol<Probe>(5, "second", journal);
    // Adds to the component while its update is still going through the effects. The new one gets
    // its init at once, but must not begin within the same pass.
    first->onEnd = [&] { t->createProtocol<Probe>(1, "third", journal); };
    t->update(DT);
    t->update(DT);
    EXPECT_EQ(journal, (std::vector<std::string>{"first init", "second init", "first begin", "second begin",
                                                 "first end", "third init", "second update"}));
    journal.clear();
    t->update(DT);
    EXPECT_EQ(journal, (std::vector<std::string>{"third begin", "second update"}))
        << "in identifier order: third took first's";

    // An end that takes its component off the entity: the others stop, nothing is touched after.
    RefPtr<TimingComponent> u = TimingComponent::create();
    RefPtr<Quenda::Entity> f = entityWith(u);
    Probe* remover = u->createProtocol<Probe>(0, "remover", journal);
    // Also has a duration of 0, so it would end in the same pass as the remover if the pass went
    // on.
    u->createProtocol<Probe>(0, "after", journal);
    // The local reference keeps the component alive through its own removal, so the update that is
    // under way can still return.
    remover->onEnd = [&] { f->removeComponent(u.get()); };
    u->update(DT);
    journal.clear();
    u->update(DT);
    EXPECT_EQ(journal, (std::vector<std::string>{"remover end"}));
}

TEST_F(TimingComponentTest, DescriptionsBuildByClassAndListsComeFromTheInstanceFirst) {
    RefPtr<TimingComponent> t = TimingComponent::create();
    RefPtr<Quenda::Entity> e = entityWith(t);
    struct Case {
        const char* json;
        bool built;
        TimingClass c;
        float duration;
    };
    const Case cases[] = {
        {R"({"duration": 3})", true, TimingClass::Frozen, 3},
        {R"({"class": "Nonsense"})", true, TimingClass::Frozen, 0},
        {R"({"class": "Shield", "duration": 1.5})", true, TimingClass::Shield, 1.5f},
        {R"({"class": "Grinder", "duration": 2})", true, TimingClass::Grinder, 2},
        {R"({"class": "Custom", "duration": 2})", false, TimingClass::Custom, 0},
    };
    for (const Case& c : cases) {
        // Building also adds the effect to the component. Five cases less the refused Custom leave
        // a count of 4, with two Frozen effects among them, so this path does not merge equal
        // classes.
        RefPtr<TimingProtocol> built = TimingProtocol::createFromData(record(c.json), *t);
        ASSERT_EQ(built != nullptr, c.built) << c.json;
        // A refused description gives null, which leaves nothing more to compare.
        if (!built) continue;
        EXPECT_EQ(built->getTimingClass(), c.c) << c.json;
        EXPECT_FLOAT_EQ(built->getDuration(), c.duration) << c.json;
    }
    EXPECT_EQ(t->getCount(), 4u);

    RefPtr<TimingComponent> listed = TimingComponent::create();
    RefPtr<Quenda::Entity> g = entityWith(listed);
    const DataMap init = record(R"({"list": [{"class": "Shield"}]})");
    // The instance list replaces the record's list rather than adding to it, so no Shield appears.
    // The bare 7 is not a description and is skipped, which leaves two effects out of three
    // entries.
    const DataMap instance = record(R"({"timing_list": [{"class": "Invisible"}, 7, {"class": "Bubble"}]})");
    TimingComponent::initPrototype(listed.get(), init, &instance);
    EXPECT_EQ(listed->getCount(), 2u);
    EXPECT_NE(listed->getProtocol<InvisibleTiming>(), nullptr);
    EXPECT_EQ(listed->getProtocol<ShieldTiming>(), nullptr);
    // With no instance the record's own list is used, and its Shield joins the effects already
    // there.
    TimingComponent::initPrototype(listed.get(), init, nullptr);
    EXPECT_NE(listed->getProtocol<ShieldTiming>(), nullptr);
}

TEST_F(TimingComponentTest, FrozenHoldsTheMonsterStillThenGivesEverythingBack) {
    RefPtr<PhysicsWorld> physics = PhysicsWorld::create();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // Differs from the 1 that applies while frozen, so both the change and the return to 3 can be
    // seen.
    def.gravityScale = 3;
    b2Body* body = physics->getWorld().CreateBody(&def);
    RefPtr<Quenda::Entity> e = Quenda::World::getInstance()->createEntity();
    RefPtr<AiComponent> ai = AiComponent::create();
    RefPtr<AnimationComponent> animation = AnimationComponent::create();
    e->addComponent(PhysicsComponent::create(body));
    e->addComponent(ai);
    e->addComponent(animation);
    e->addComponent(RenderComponent::create(engine::Node::create()));
    e->addToWorld();
    TimingComponent* t = TimingComponent::obtain(e.get());
    ASSERT_NE(t, nullptr);
    t->addOrExtend<FrozenTiming>(0.25f);
    // The durations add up to 0.5 s. The first update begins the effect, the second reaches 0.25
    // and the third reaches 0.5 and ends it.
    t->addOrExtend<FrozenTiming>(0.25f);  // extended, not doubled
    EXPECT_EQ(t->getCount(), 1u);
    ASSERT_NE(e->getComponent<DecorComponent>(), nullptr) << "made by init";

    t->update(DT);
    EXPECT_EQ(ai->getFreezeCount(), 1);
    EXPECT_FALSE(animation->isActive());
    EXPECT_FLOAT_EQ(body->GetGravityScale(), 1);
    EXPECT_NE(e->getComponent<DecorComponent>()->getDecor(FrozenDecor::TAG), nullptr);
    ASSERT_NE(e->getComponent<DataComponent>(), nullptr) << "added for the flag";
    EXPECT_TRUE(e->getComponent<DataComponent>()->get(FrozenTiming::DATA_KEY).asBool());

    t->update(DT);
    EXPECT_EQ(ai->getFreezeCount(), 1) << "still frozen at 0.25 of 0.5 s";
    t->update(DT);
    EXPECT_EQ(ai->getFreezeCount(), 0);
    EXPECT_TRUE(animation->isActive());
    EXPECT_FLOAT_EQ(body->GetGravityScale(), 3);
    EXPECT_EQ(e->getComponent<DecorComponent>()->getDecor(FrozenDecor::TAG), nullptr);
    // The data component added for the flag stays on the entity; its flag no longer reads as true.
    EXPECT_FALSE(e->getComponent<DataComponent>()->get(FrozenTiming::DATA_KEY).asBool());
}

TEST_F(TimingComponentTest, CustomRunsItsCallbackAtItsEndAndFlagTimingsSkipAMissingDataComponent) {
    RefPtr<TimingComponent> t = TimingComponent::create();
    RefPtr<Quenda::Entity> e = entityWith(t);
    int calls = 0;
    t->createProtocol<CustomTiming>(0.25f, [&] { ++calls; });
    // An effect without a callback has to reach its end as quietly as one with it.
    t->createProtocol<CustomTiming>(0.25f);
    t->createProtocol<ShieldTiming>(0.25f);
    // The first update begins the three effects and the second ends them. The third shows that the
    // callback does not run again.
    for (int i = 0; i < 3; ++i) t->update(DT);
    EXPECT_EQ(calls, 1);
    // Unlike the frozen effect, the shield does not add a data component to hold its flag.
    EXPECT_EQ(e->getComponent<DataComponent>(), nullptr);
    EXPECT_EQ(t->getCount(), 0u);
}

}  // namespace
