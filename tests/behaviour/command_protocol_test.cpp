// Command records: which descriptions build which records, what they do to the entity they are executed
// with, and that one executed inside the physics step waits for the step's end.
#include "behaviour/command_protocol.hpp"

#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <functional>

#include "game/components/animation/animation_component.hpp"
#include "tests/behaviour/behaviour_fixture.hpp"

namespace {

using behaviour_test::BehaviourFixture;
using behaviour_test::parameters;
using engine::RefPtr;

// It asks for "open" while the target starts in "idle", so a changed state proves that the call
// ran.
const char* const CHANGE = R"({"cmd": "Call", "component": "animation", "function": "change",
                               "parameters": {"name": "open"}})";

class CommandProtocolTest : public BehaviourFixture {
protected:
    void SetUp() override {
        BehaviourFixture::SetUp();
        play();
        target = spawn(monster(R"("class": "Empty")", "dynamic",
                               R"(, "animation": {"map": {"open": "mob-tough-hurt", "idle": "monster-walk"}})"));
        // A known start state: the cases that must do nothing are recognised by "idle" being left
        // as it is.
        animation()->changeAnimation("idle");
    }
    AnimationComponent* animation() const { return target->getComponent<AnimationComponent>(); }
    // No current state reads as an empty name, which matches neither "open" nor "idle", so a
    // comparison fails instead of following a null pointer.
    std::string current() const { return animation()->getCurrent() ? animation()->getCurrent()->getName() : ""; }

    RefPtr<Quenda::Entity> target;
};

TEST_F(CommandProtocolTest, DescriptionsBuildCallsAndListsOfWhatCanBeBuilt) {
    struct Case {
        const char* label;
        std::string json;
        int kind;  // 0 none, 1 a call, 2 a list
        size_t size;
        const char* after;  // the target's state after executing it
    } cases[] = {
        {"a call", CHANGE, 1, 0, "open"},
        {"a list skips what is no command",
         std::string(R"({"cmd": "List", "list": [)") + CHANGE + R"(, 3, {"cmd": "Nope"}, {},
             {"cmd": "Call", "component": "animation", "function": "change", "parameters": {"name": "idle"}}]})",
         2, 2, "idle"},
        {"an unknown kind does nothing", R"({"cmd": "Call", "component": "nope", "function": "change"})", 1, 0, "idle"},
        {"an unknown command does nothing", R"({"cmd": "Call", "component": "animation", "function": "nope"})", 1, 0,
         "idle"},
        {"a component the entity lacks", R"({"cmd": "Call", "component": "render", "function": "changeImage"})", 1, 0,
         "idle"},
        {"no cmd", R"({"component": "animation"})", 0, 0, "idle"},
        {"an unknown cmd", R"({"cmd": "Run"})", 0, 0, "idle"},
    };
    for (const Case& c : cases) {
        // All cases share one target, so each starts again from "idle" and doesn't depend on what
        // the case before it left behind.
        animation()->changeAnimation("idle");
        RefPtr<CommandProtocol> command = CommandProtocol::createFromData(parameters(c.json));
        EXPECT_EQ(command != nullptr, c.kind != 0) << c.label;
        if (!command) continue;
        EXPECT_EQ(dynamic_cast<CmdCall*>(command.get()) != nullptr, c.kind == 1) << c.label;
        if (auto* list = dynamic_cast<CmdList*>(command.get())) {
            // The list case ends in "idle", where it began, so only this count shows that its two
            // good entries out of five were built.
            EXPECT_EQ(list->size(), c.size) << c.label;
        }
        // Outside the physics step the effect must be there at once: the state is read next, with
        // no deferred actions run between.
        command->execute(target.get());
        EXPECT_EQ(current(), c.after) << c.label;
    }
}

// Runs the work inside the next contact of the step, while Box2D holds the world locked.
class InsideTheStep : public b2ContactListener {
public:
    explicit InsideTheStep(std::function<void()> work) : _work(std::move(work)) {}
    void BeginContact(b2Contact*) override {
        // The member is emptied before the work is called, so the work runs once however many
        // contacts begin.
        if (auto work = std::exchange(_work, nullptr)) work();
    }

private:
    std::function<void()> _work;
};

TEST_F(CommandProtocolTest, ACommandExecutedInsideTheStepWaitsForItsEndAndForALiveEntity) {
    // One command serves both rounds, so it must still work after it has been executed once.
    RefPtr<CommandProtocol> command = CommandProtocol::createFromData(parameters(CHANGE));
    // The round that removes the entity comes last, because the other one needs it alive.
    for (bool removed : {false, true}) {
        animation()->changeAnimation("idle");
        b2World& world = d->getPhysicsWorld()->getWorld();
        // Set only from inside the listener, so it proves two things: that a contact began at all,
        // and that the world was locked at that moment.
        bool locked = false;
        InsideTheStep listener([&] {
            locked = world.IsLocked();
            command->execute(target.get());
        });
        world.SetContactListener(&listener);
        bodyOf(target.get())->SetTransform(b2Vec2(8, 1.4f), 0);  // into the floor: a contact begins
        // Moving a body doesn't wake it, and Box2D updates no contact in which neither body is
        // awake.
        bodyOf(target.get())->SetAwake(true);
        d->getPhysicsWorld()->step(1.0f / 60);
        // The world keeps a bare pointer to the listener, which dies with this round. The driver
        // is put back before the assertion, as a failed one leaves the test at once.
        world.SetContactListener(d);
        ASSERT_TRUE(locked);
        EXPECT_EQ(current(), "idle") << "not inside the step";
        // Removed after the command was queued but before it runs: the deferred action has to
        // notice this by itself.
        if (removed) d->removeEntity(target.get());
        d->getPhysicsWorld()->runDeferredActions();
        EXPECT_EQ(current(), removed ? "idle" : "open") << (removed ? "removed meanwhile" : "after the step");
        // Lifted clear of the floor and stepped once more, so that the contact ends and the next
        // round can begin a new one.
        bodyOf(target.get())->SetTransform(b2Vec2(8, 4), 0);
        d->getPhysicsWorld()->step(1.0f / 60);
    }
}

}  // namespace
