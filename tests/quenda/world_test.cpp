/*
 * Tests the entity world as a whole: which entities its systems see, when changes take effect, and
 * what is pooled, reused or freed. Entities are spawned through the fixture, the world is stepped,
 * and the notes kept by Probe systems and Recorder managers are compared. Adding, changing,
 * enabling, disabling and deleting only queue a request, which the next step applies before it
 * runs the systems. The world is a single shared instance, so the fixture ends it around each
 * test, while system indices and slab memory outlast it.
 */
#include <gtest/gtest.h>

#include "engine/core/director.hpp"
#include "engine/core/scheduler.hpp"
#include "quenda/component_mapper.hpp"
#include "quenda/component_type.hpp"
#include "quenda/interval_entity_processing_system.hpp"
#include "quenda/slab.hpp"
#include "test_components.hpp"

#if defined(__SANITIZE_ADDRESS__)
// Turns on the checks that look at poisoned memory, which mean something only in a build with
// AddressSanitizer.
#define QUENDA_TEST_ASAN 1
#include <sanitizer/asan_interface.h>
#endif

namespace {

using namespace quenda_test;
using Quenda::Aspect;
using Quenda::Entity;
using Quenda::World;

// Gives each test a world of its own. The world member is a plain pointer to the shared instance,
// so a test that ends the world must fetch it again before it uses world, spawn or step.
class WorldTest : public ::testing::Test {
protected:
    // Ending a leftover instance first makes getInstance build a new one, whose entity ids start
    // again at 0. Several tests rely on those numbers.
    void SetUp() override {
        World::cleanInstance();
        world = World::getInstance();
    }
    void TearDown() override { World::cleanInstance(); }

    // The entity is only queued here and becomes active at the next step. Callers may drop the
    // result, because the world keeps the entity itself.
    RefPtr<Entity> spawn(bool withVelocity = true) {
        RefPtr<Entity> e = world->createEntity();
        e->addComponent(Position::create(1, 2));
        if (withVelocity) e->addComponent(Velocity::create(3, 4));
        e->addToWorld();
        return e;
    }
    void step(float dt = 1.0f / 60) { world->update(dt); }

    World* world = nullptr;
};

TEST_F(WorldTest, MembershipFollowsTheQueueAndTheNextStep) {
    auto* probe = static_cast<Probe<0>*>(world->addSystem(Probe<0>::create(positionAndVelocity())));
    world->initialize();

    RefPtr<Entity> loose = world->createEntity();  // given components, never added
    loose->addComponent(Position::create());
    loose->addComponent(Velocity::create());
    RefPtr<Entity> e = spawn(false);
    EXPECT_FALSE(e->isActive()) << "not in the world before the step";
    step();
    EXPECT_TRUE(e->isActive());
    EXPECT_TRUE(probe->getActives().empty());

    e->addComponent(Velocity::create());
    step();
    EXPECT_TRUE(probe->getActives().empty()) << "a new component alone changes no membership";
    // Asks for the entity to be matched against the aspects again at the next step. The same
    // notice is needed after the removal below.
    e->changedInWorld();
    step();
    // One entry after three steps: e was a member only in the last of them.
    EXPECT_EQ(probe->processed, std::vector<unsigned>{e->getId()});
    EXPECT_FALSE(probe->getActives().contains(loose.get()));

    e->removeComponent(e->getComponent<Velocity>());
    e->changedInWorld();
    step();
    EXPECT_TRUE(probe->getActives().empty());
    EXPECT_EQ(probe->removedIds, std::vector<unsigned>{e->getId()});
}

TEST_F(WorldTest, AspectsSelectByAllExclusionAndOneSets) {
    const unsigned P = Position::classId(), V = Velocity::classId(), T = Tag::classId();
    struct Case {
        const char* name;
        Aspect aspect;
        bool withPosition, withVelocity, withTag;
        bool member;
    };
    // An aspect with neither an all set nor a one set selects nobody, not even an entity with
    // every component or one that passes the exclusion. The last two cases pin this.
    const std::vector<Case> cases = {
        {"all, has all", Aspect::getAspectForAll({P, V, 0}), true, true, false, true},
        {"all, misses one", Aspect::getAspectForAll({P, V, 0}), true, false, false, false},
        {"all with exclusion, excluded", Aspect::getAspectForAll({P, 0}).excludeAspects({T, 0}), true, false, true,
         false},
        {"all with exclusion, clear", Aspect::getAspectForAll({P, 0}).excludeAspects({T, 0}), true, true, false, true},
        {"one, has one", Aspect::getAspectForOne({V, T, 0}), false, false, true, true},
        {"one, has none", Aspect::getAspectForOne({V, T, 0}), true, false, false, false},
        {"all and one", Aspect::getAspectForAll({P, 0}).oneAspect({V, T, 0}), true, true, false, true},
        {"empty aspect is a dummy", Aspect::getEmpty(), true, true, true, false},
        {"exclusion alone is a dummy", Aspect::getEmpty().excludeAspects({T, 0}), true, true, false, false},
    };
    for (const Case& c : cases) {
        // Each case needs a new world, because the system and entity of the previous case would
        // otherwise still be there.
        World::cleanInstance();
        world = World::getInstance();
        auto* probe = world->addSystem(Probe<1>::create(c.aspect));
        RefPtr<Entity> e = world->createEntity();
        if (c.withPosition) e->addComponent(Position::create());
        if (c.withVelocity) e->addComponent(Velocity::create());
        if (c.withTag) e->addComponent(Tag::create());
        e->addToWorld();
        step();
        EXPECT_EQ(probe->getActives().contains(e.get()), c.member) << c.name;
        // Membership is recorded twice, in the system's set and in the entity's own bits, and the
        // two must agree.
        EXPECT_EQ(e->getSystemBits().check(probe->getSystemIndex()), c.member) << c.name;
    }
}

TEST_F(WorldTest, StepDispatchesInFixedOrderSystemsBeforeManagers) {
    auto recorder = Recorder::create();
    world->setManager(recorder);
    std::vector<std::string> order;
    auto probe = Probe<2>::create(Aspect::getAspectForAll({Position::classId(), 0}));
    probe->onProcess = [&](Entity*) { order.push_back("process"); };
    world->addSystem(probe);

    RefPtr<Entity> a = spawn(), b = spawn(), c = spawn();
    step();
    // Drops what the first step recorded about the three new entities, so that only the mixed step
    // below is compared.
    recorder->log.clear();
    order.clear();
    // Queued out of order; applied as added, changed, enabled, disabled, deleted.
    a->deleteFromWorld();
    b->disable();
    c->changedInWorld();
    RefPtr<Entity> d = spawn();
    // Called after disable yet applied before it, so b ends the step disabled. The kind of request
    // decides the order, not the order of the calls.
    b->enable();
    recorder->onDeleted = [&](Entity*) {
        order.push_back("deleted");
        spawn();  // queued during dispatch: waits for the next step
    };
    step();
    const std::string A = std::to_string(a->getId()), B = std::to_string(b->getId()), C = std::to_string(c->getId()),
                      D = std::to_string(d->getId());
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"added " + D, "changed " + C, "enabled " + B, "disabled " + B,
                                                       "deleted " + A}));
    // The two processed entities are c and d, since a is deleted and b disabled. The deletion
    // comes first because the queue is applied before the systems run.
    EXPECT_EQ(order, (std::vector<std::string>{"deleted", "process", "process"})) << "disabled b is not processed";
    EXPECT_FALSE(b->isEnabled());
    recorder->onDeleted = nullptr;
    recorder->log.clear();
    step();
    ASSERT_EQ(recorder->log.size(), 1u);
    // Searching backwards from position 0 tests for a prefix. The id is left open, since only the
    // late arrival of the entity spawned in the hook matters.
    EXPECT_EQ(recorder->log[0].rfind("added ", 0), 0u);
}

TEST_F(WorldTest, DisabledEntitiesLeaveSystemsAndComeBackWhenEnabled) {
    auto* probe = static_cast<Probe<3>*>(world->addSystem(Probe<3>::create(positionAndVelocity())));
    RefPtr<Entity> e = spawn();
    step();
    e->disable();
    step();
    EXPECT_FALSE(e->isEnabled());
    // A disabled entity leaves the systems but not the world, so it stays active.
    EXPECT_TRUE(e->isActive());
    EXPECT_TRUE(probe->getActives().empty());
    e->enable();
    step();
    EXPECT_TRUE(e->isEnabled());
    EXPECT_TRUE(probe->getActives().contains(e.get()));
}

TEST_F(WorldTest, DeletedDuringAStepIsStillProcessedLaterThatStep) {
    auto first = Probe<4>::create(positionAndVelocity());
    auto second = Probe<5>::create(positionAndVelocity());
    world->addSystem(first);
    world->addSystem(second);
    RefPtr<Entity> e = spawn();
    step();
    // Deletes the entity while second has yet to process it in the same step.
    first->onProcess = [](Entity* entity) { entity->deleteFromWorld(); };
    step();
    EXPECT_TRUE(e->isDeleted());
    // One entry from each of the two steps so far. isDeleted turns true with the request, but
    // membership ends only when the next step applies it.
    EXPECT_EQ(second->processed.size(), 2u) << "still a member for the rest of this step";
    step();
    EXPECT_TRUE(first->getActives().empty());
    EXPECT_TRUE(second->getActives().empty());
    EXPECT_EQ(second->processed.size(), 2u);
    EXPECT_FALSE(e->isActive());
}

TEST_F(WorldTest, DeletingTwiceHandsTheIdOutOnce) {
    RefPtr<Entity> e = spawn();
    step();
    e->deleteFromWorld();
    e->deleteFromWorld();
    // Three requests by two routes must count as one. If the id were checked in more than once, x
    // and y below could receive the same one.
    world->deleteEntity(e.get());
    step();
    EXPECT_EQ(world->getEntityManager()->getTotalDeleted(), 1u);
    RefPtr<Entity> x = world->createEntity(), y = world->createEntity();
    EXPECT_NE(x->getId(), y->getId());
}

TEST_F(WorldTest, IdsComeBackMostRecentlyDeletedFirst) {
    std::vector<RefPtr<Entity>> entities;
    for (int i = 0; i < 10; ++i) entities.push_back(spawn());
    step();
    entities[5]->deleteFromWorld();
    entities[9]->deleteFromWorld();
    step();
    // Ids 5 and then 9 were freed, so 9 comes back first, then 5, and then 10, the first number
    // not yet used. Dropping the returned entity does not free its id.
    EXPECT_EQ(world->createEntity()->getId(), 9u);
    EXPECT_EQ(world->createEntity()->getId(), 5u);
    EXPECT_EQ(world->createEntity()->getId(), 10u);
}

TEST_F(WorldTest, EntityCreatedDuringDeletionKeepsItsComponents) {
    auto recorder = Recorder::create();
    world->setManager(recorder);
    RefPtr<Entity> doomed = spawn();
    step();
    RefPtr<Entity> born;
    // Creates an entity while doomed is still being taken down, the moment at which reusing the id
    // would be harmful.
    recorder->onDeleted = [&](Entity*) { born = spawn(); };
    doomed->deleteFromWorld();
    step();
    ASSERT_TRUE(born);
    EXPECT_NE(born->getId(), doomed->getId()) << "the dying id is not free until its components are gone";
    // Had born received the dying id, the cleanup of doomed would have taken these components as
    // well.
    EXPECT_NE(born->getComponent<Position>(), nullptr);
    EXPECT_NE(born->getComponent<Velocity>(), nullptr);
    recorder->onDeleted = nullptr;
    step();
    EXPECT_TRUE(born->isActive());
    EXPECT_NE(born->getComponent<Position>(), nullptr);
}

TEST_F(WorldTest, StaleEntityOfAReusedIdSeesNoComponents) {
    RefPtr<Entity> stale = spawn();
    step();
    Quenda::ComponentMapper<Position> positions(world);
    stale->deleteFromWorld();
    step();
    RefPtr<Entity> fresh = spawn();
    // The checks below say something only when both entities share an id, so the test stops here
    // otherwise.
    ASSERT_EQ(fresh->getId(), stale->getId());
    EXPECT_NE(fresh.get(), stale.get()) << "an entity object still held elsewhere is not reused";
    EXPECT_TRUE(stale->isDeleted());
    EXPECT_FALSE(stale->isActive());
    // A lookup by id alone would find the Position of fresh. The answer must also depend on which
    // entity holds the id now.
    EXPECT_EQ(positions.get(stale.get()), nullptr);
    EXPECT_EQ(stale->getComponent<Position>(), nullptr);
    EXPECT_EQ(positions.get(fresh.get()), fresh->getComponent<Position>());
    EXPECT_NE(positions.get(fresh.get()), nullptr);
}

TEST_F(WorldTest, StaleEntityCannotTakeTheSlotOfItsIdsNewHolder) {
    RefPtr<Entity> stale = spawn();
    step();
    stale->deleteFromWorld();
    stale->addComponent(Tag::create(1));  // too late: it is on its way out
    step();
    RefPtr<Entity> fresh = spawn();
    ASSERT_EQ(fresh->getId(), stale->getId());
    Position* position = fresh->getComponent<Position>();
    // Filed under the shared id, this component would push out the one that belongs to fresh.
    stale->addComponent(Position::create(9, 9));
    EXPECT_EQ(fresh->getComponent<Position>(), position) << "the new holder keeps its component";
    EXPECT_EQ(stale->getComponent<Position>(), nullptr);
    EXPECT_EQ(stale->getComponent<Tag>(), nullptr);
    // Removal needs the same care as adding: by id alone it would strip the new holder.
    stale->removeComponentByClass(Position::classId());
    EXPECT_EQ(fresh->getComponent<Position>(), position);
}

TEST_F(WorldTest, EntityObjectsAreReusedOnlyWhenNobodyObservesThem) {
    RefPtr<Entity> e = spawn();
    engine::WeakRef<Entity> watcher(e);
    step();
    e->deleteFromWorld();
    // The strong reference has to go before the step, because an entity held elsewhere is not
    // reused in any case. That leaves the weak one as the only obstacle.
    e = nullptr;
    step();
    RefPtr<Entity> next = world->createEntity();
    // The watched object is let go rather than reused; a new one may then be made at its address.
    EXPECT_TRUE(watcher.expired()) << "a weak observer must not see another entity under the old one";
    EXPECT_FALSE(next->isDeleted());

    RefPtr<Entity> plain = spawn();
    // A plain pointer, because a weak reference would itself prevent the recycling tested here. It
    // is only compared, never followed.
    Entity* plainAddress = plain.get();
    step();
    plain->deleteFromWorld();
    plain = nullptr;
    step();
    EXPECT_EQ(world->createEntity().get(), plainAddress) << "an entity nobody holds is recycled";
}

TEST_F(WorldTest, PooledComponentsComeBackActiveOwnerlessAndReset) {
    RefPtr<Entity> e = spawn();
    step();
    Position* original = e->getComponent<Position>();
    // Leaves the component inactive and altered, so the checks after its reuse can show that both
    // traces are gone.
    original->setActive(false);
    original->x = 42;
    EXPECT_EQ(original->getOwner(), e.get());
    e->deleteFromWorld();
    step();
    // Nothing in the test holds the component, but the pool does, so it can still be read here.
    EXPECT_EQ(original->getOwner(), nullptr) << "detached at the step";
    EXPECT_EQ(original->resets, 1);

    RefPtr<Position> again = Position::create(7, 8);
    EXPECT_EQ(again.get(), original) << "the pool hands the same object back";
    EXPECT_TRUE(again->isActive());
    EXPECT_EQ(again->getOwner(), nullptr);
    EXPECT_EQ(again->x, 7);
    EXPECT_EQ(again->getPool(),
              world->getComponentManager()->getPoolForType(Quenda::ComponentType::getTypeFor(Position::classId())));
}

TEST_F(WorldTest, FailedInitialisationGivesNoneAndKeepsTheObjectPooled) {
    EXPECT_EQ(Tag::create(-1), nullptr);
    // Creation works again after the failure, and the value is the new 3 rather than the -1 that
    // the refused init stored.
    RefPtr<Tag> tag = Tag::create(3);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->value, 3);
}

TEST_F(WorldTest, RemovingAComponentSendsItToThePoolAtOnce) {
    RefPtr<Entity> e = spawn();
    RefPtr<Velocity> v(e->getComponent<Velocity>());
    e->removeComponentByClass(Velocity::classId());
    EXPECT_EQ(e->getComponent<Velocity>(), nullptr);
    EXPECT_FALSE(e->getComponentBits().check(Quenda::ComponentType::getIndexFor(Velocity::classId())));
    EXPECT_EQ(v->getOwner(), nullptr);
    // No step was needed for this. The object is handed out again although v still refers to it,
    // so an outside reference does not bar a component from reuse as it does an entity.
    EXPECT_EQ(Velocity::create().get(), v.get());
}

TEST_F(WorldTest, GetComponentsMapsClassIdsToComponents) {
    RefPtr<Entity> e = spawn();
    Quenda::Map<unsigned, Quenda::Component> map;
    e->getComponents(map);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.getObject(Position::classId()), e->getComponent<Position>());
    EXPECT_EQ(map.getObject(Tag::classId()), nullptr);
}

TEST_F(WorldTest, PassiveSystemsKeepMembersButDoNotRun) {
    // The second argument makes the system passive: it still gains and loses members, but a step
    // does not run it.
    auto* passive = static_cast<Probe<6>*>(world->addSystem(Probe<6>::create(positionAndVelocity()), true));
    RefPtr<Entity> e = spawn();
    step();
    step();
    EXPECT_TRUE(passive->isPassive());
    EXPECT_TRUE(passive->getActives().contains(e.get()));
    EXPECT_TRUE(passive->processed.empty());
    passive->setPassive(false);
    step();
    // A single entry, from the step just made. The two steps spent passive are not made up for.
    EXPECT_EQ(passive->processed.size(), 1u);
}

TEST_F(WorldTest, InitializeRunsOnceManagersThenSystems) {
    auto recorder = Recorder::create();
    world->setManager(recorder);
    auto* probe = static_cast<Probe<7>*>(world->addSystem(Probe<7>::create(positionAndVelocity())));
    world->initialize();
    world->initialize();
    EXPECT_EQ(recorder->initializations, 1);
    EXPECT_EQ(probe->initializations, 1);
    // The world's own managers take the first two places, the component manager before the entity
    // manager.
    EXPECT_EQ(world->getManagers().at(0), world->getComponentManager());
    EXPECT_EQ(world->getManagers().at(1), world->getEntityManager());
    EXPECT_EQ(world->getManager<Recorder>(), recorder.get());
}

TEST_F(WorldTest, DeletedSystemsAndManagersStopHearing) {
    auto recorder = Recorder::create();
    world->setManager(recorder);
    auto probe = Probe<8>::create(positionAndVelocity());
    world->addSystem(probe);
    world->deleteSystem(probe.get());
    world->deleteManager(recorder.get());
    // Spawned only after both have left, so an empty log and an empty member set show that neither
    // was told.
    spawn();
    step();
    EXPECT_EQ(world->getSystem<Probe<8>>(), nullptr);
    EXPECT_EQ(world->getManager<Recorder>(), nullptr);
    EXPECT_TRUE(recorder->log.empty());
    EXPECT_TRUE(probe->getActives().empty());
}

TEST_F(WorldTest, SystemsAndManagersMayLeaveTheWorldWhileItSteps) {
    {
        // The enclosing block drops the test's references, which leaves the world as sole owner. A
        // system that deletes itself in a callback would be destroyed while running unless the
        // world held on to it until the call returns.
        auto quitter = Probe<10>::create(positionAndVelocity());
        quitter->onProcess = [this](Entity*) { world->deleteSystem(world->getSystem<Probe<10>>()); };
        auto leaver = Probe<11>::create(positionAndVelocity());
        leaver->onRemoved = [this](Entity*) { world->deleteSystem(world->getSystem<Probe<11>>()); };
        world->addSystem(quitter);
        world->addSystem(leaver);
    }
    auto last = Probe<12>::create(positionAndVelocity());
    world->addSystem(last);
    RefPtr<Entity> e = spawn();
    step();  // the first system leaves while it runs, held by the world alone
    EXPECT_EQ(world->getSystem<Probe<10>>(), nullptr);
    // The departure of an earlier system in the middle of the pass must not make the world skip a
    // later one.
    EXPECT_EQ(last->processed.size(), 1u);

    auto recorder = Recorder::create();
    recorder->onDeleted = [this](Entity*) { world->deleteManager(world->getManager<Recorder>()); };
    world->setManager(recorder);
    // Leaves the world as sole owner again, so the manager removes its last lasting reference from
    // within its own callback.
    recorder = nullptr;
    e->deleteFromWorld();
    step();  // a system and a manager leave while hearing of the deletion
    EXPECT_EQ(world->getSystem<Probe<11>>(), nullptr);
    EXPECT_EQ(world->getManager<Recorder>(), nullptr);
    EXPECT_TRUE(last->getActives().empty()) << "the systems after it still heard the deletion";
    EXPECT_FALSE(e->isActive());
}

TEST_F(WorldTest, TheWorldMayEndDuringItsOwnStep) {
    auto recorder = Recorder::create();
    recorder->onDeleted = [](Entity*) { World::cleanInstance(); };
    world->setManager(recorder);
    auto probe = Probe<13>::create(positionAndVelocity());
    world->addSystem(probe);
    RefPtr<Entity> a = spawn(), b = spawn();
    step();
    a->deleteFromWorld();
    b->deleteFromWorld();
    step();
    EXPECT_FALSE(World::hasInstance());
    EXPECT_EQ(recorder->log.size(), 3u) << "two added, then the first deletion ends the world";
    // Both entries come from the first step. The second ends the world while the queue is still
    // being applied.
    EXPECT_EQ(probe->processed.size(), 2u) << "an ended world runs no system";
    // The deletion of b was never announced, yet its component is gone, because components end
    // with their world.
    EXPECT_EQ(b->getComponent<Position>(), nullptr);

    // The old pointer refers to the ended world, so it must be replaced before anything is
    // spawned.
    world = World::getInstance();
    auto ender = Probe<14>::create(positionAndVelocity());
    ender->onProcess = [](Entity*) { World::cleanInstance(); };
    world->addSystem(ender);
    spawn();
    spawn();
    step();
    EXPECT_FALSE(World::hasInstance());
    // Two entities are members, but the walk stops once processing the first has ended the world.
    EXPECT_EQ(ender->processed.size(), 1u);
}

TEST_F(WorldTest, ASystemTakingTheIndexOfARemovedOneGetsItsMembers) {
    auto first = Probe<16>::create(positionAndVelocity());
    world->addSystem(first);
    RefPtr<Entity> e = spawn();
    step();
    ASSERT_TRUE(first->getActives().contains(e.get()));
    world->deleteSystem(first.get());
    // Deleting a system empties its member set at once, without a step.
    EXPECT_TRUE(first->getActives().empty());
    // The same class takes the same system index. If the bit for that index had stayed set on e,
    // the entity would pass for a member already and second would not take it in.
    auto second = Probe<16>::create(positionAndVelocity());
    world->addSystem(second);
    auto replacement = Probe<16>::create(positionAndVelocity());
    e->changedInWorld();
    step();
    EXPECT_TRUE(second->getActives().contains(e.get()));
    world->addSystem(replacement);  // same class: replaces
    e->changedInWorld();
    step();
    EXPECT_TRUE(replacement->getActives().contains(e.get()));
    // It was added just before the last step, so it has processed e once.
    EXPECT_EQ(replacement->processed.size(), 1u);
}

TEST_F(WorldTest, SystemIndicesAndComponentTypesAreStablePerClass) {
    // Only the number is kept, because the system goes away with the world ended on the next line.
    const unsigned index = world->addSystem(Probe<9>::create(positionAndVelocity()))->getSystemIndex();
    World::cleanInstance();
    world = World::getInstance();
    EXPECT_EQ(world->addSystem(Probe<9>::create(positionAndVelocity()))->getSystemIndex(), index);
    EXPECT_EQ(Quenda::EntitySystem::SystemIndexManager::getIndexFor(Probe<9>::classId()), index);
    // Addresses are compared: a class id leads to one type object, not to equal copies.
    EXPECT_EQ(&Quenda::ComponentType::getTypeFor(Position::classId()),
              &Quenda::ComponentType::getTypeFor(Position::classId()));
    EXPECT_NE(Quenda::ComponentType::getIndexFor(Position::classId()),
              Quenda::ComponentType::getIndexFor(Velocity::classId()));
    EXPECT_GT(Position::classId(), 0u);
    EXPECT_NE(Position::classId(), Velocity::classId());
}

TEST_F(WorldTest, EntityManagerKeepsStatistics) {
    RefPtr<Entity> a = spawn(), b = spawn();
    world->createEntity();  // created, never added
    step();
    a->deleteFromWorld();
    step();
    const auto* em = world->getEntityManager();
    EXPECT_EQ(em->getActiveEntityCount(), 1u);
    // Created counts the entity that was never added, so it is 3 while added is 2. With one
    // deleted, 2 - 1 = 1 stays active.
    EXPECT_EQ(em->getTotalCreated(), 3u);
    EXPECT_EQ(em->getTotalAdded(), 2u);
    EXPECT_EQ(em->getTotalDeleted(), 1u);
    EXPECT_EQ(world->getEntity(b->getId()), b.get());
    EXPECT_EQ(world->getEntity(a->getId()), nullptr);
}

// Counts one run per member in each due step, so with a single entity the count equals the number
// of times the interval was reached.
class Every : public Quenda::IntervalEntityProcessingSystem {
    QUENDA_CLASS_NAME(Every)
public:
    Every() : IntervalEntityProcessingSystem(positionAndVelocity(), 0.5f) {}
    void process(Entity*) override { ++runs; }
    int runs = 0;
};

TEST_F(WorldTest, IntervalSystemRunsWhenTheAccumulatedDeltaReachesItsInterval) {
    auto* every = static_cast<Every*>(world->addSystem(engine::makeRef<Every>()));
    spawn();
    std::vector<int> runs;
    // The sum reaches 0.6 at the third step, which runs and carries 0.1 over: 0.1 + 0.2 + 0.25 =
    // 0.55 makes the fifth step run too. Starting from zero would give just 0.45. The last step
    // brings about 1.05, more than two intervals, yet still runs once.
    for (float dt : {0.2f, 0.2f, 0.2f, 0.2f, 0.25f, 1.0f}) {
        step(dt);
        runs.push_back(every->runs);
    }
    EXPECT_EQ(runs, (std::vector<int>{0, 0, 1, 1, 2, 3}));
}

TEST_F(WorldTest, StartedWorldStepsWithTheEngineFrames) {
    auto probe = Probe<15>::create(positionAndVelocity());
    world->addSystem(probe);
    spawn();
    // The test drives the engine's scheduler by hand, so each update stands for one frame and no
    // main loop is needed.
    engine::Scheduler* frames = engine::Director::getInstance()->getScheduler();
    frames->update(0.25f);
    EXPECT_TRUE(probe->processed.empty()) << "not subscribed before start";
    world->start();
    // A second start must not subscribe the world again, or a single frame would step it twice.
    world->start();
    EXPECT_TRUE(world->isStarted());
    frames->update(0.25f);
    EXPECT_EQ(probe->processed.size(), 1u) << "one step per frame, however often started";
    EXPECT_EQ(world->getDelta(), 0.25f);
    world->stop();
    world->stop();
    EXPECT_FALSE(world->isStarted());
    frames->update(0.25f);
    EXPECT_EQ(probe->processed.size(), 1u);
    world->start();
    frames->update(0.25f);
    EXPECT_EQ(probe->processed.size(), 2u);
    // Ends the world while it is still started. It has to leave the scheduler by itself, or the
    // next update would call into an object that is gone.
    World::cleanInstance();
    frames->update(0.25f);  // an ended world is off the frame loop
    EXPECT_EQ(probe->processed.size(), 2u);
}

TEST_F(WorldTest, CleaningTheWorldReleasesEverything) {
    RefPtr<Entity> held = spawn();
    RefPtr<Position> pos(held->getComponent<Position>());
    step();
    // The entity and the component are held by the test and outlive the world, so the world has to
    // cut their links to each other as it ends.
    World::cleanInstance();
    EXPECT_FALSE(World::hasInstance());
    EXPECT_EQ(pos->getOwner(), nullptr);
    EXPECT_EQ(held->getComponent<Position>(), nullptr);
    held->deleteFromWorld();  // harmless on an ended world
}

TEST_F(WorldTest, MembersAreWalkedInIdOrderAfterReplacements) {
    auto* probe = static_cast<Probe<17>*>(world->addSystem(Probe<17>::create(positionAndVelocity())));
    std::vector<RefPtr<Entity>> entities;
    for (int i = 0; i < 6; ++i) entities.push_back(spawn());
    step();
    entities[4]->deleteFromWorld();
    entities[1]->deleteFromWorld();
    step();
    spawn();
    // The two new entities take over the freed ids 1 and 4, and the walk must visit them at those
    // places, not at the end.
    spawn();
    probe->processed.clear();
    step();
    EXPECT_EQ(probe->processed, (std::vector<unsigned>{0, 1, 2, 3, 4, 5}));
}

TEST_F(WorldTest, AComponentFreedAfterItsWorldEndedReturnsToItsSlabAndIsReused) {
    RefPtr<Entity> e = spawn();
    RefPtr<Position> held(e->getComponent<Position>());
    // Kept as a bare address, to be recognised after the component has been freed.
    Position* block = held.get();
    World::cleanInstance();
    e = nullptr;
    Quenda::Slab& slab = Quenda::Slab::of<Position>();
    ASSERT_EQ(Quenda::Slab::owner(block), &slab);
    // Other blocks may be idle already, so the test measures the change and assumes no fixed
    // number.
    const size_t idle = slab.idleCount();
    held = nullptr;
    // The pool went with its world, so dropping the last reference sends the block to the slab
    // instead.
    EXPECT_EQ(slab.idleCount(), idle + 1);
#ifdef QUENDA_TEST_ASAN
    EXPECT_TRUE(__asan_address_is_poisoned(block)) << "an idle block is poisoned";
#endif

    world = World::getInstance();  // a fresh world: its pool is empty, so creation takes from the slab
    std::vector<RefPtr<Position>> made;
    // There are idle + 1 free blocks and ours was freed last, so it is served last. The loop makes
    // exactly that many components: the final one lands on block and no idle block remains.
    for (size_t i = 0; i <= idle; ++i) made.push_back(Position::create(5, 6));
    EXPECT_EQ(made.back().get(), block) << "freed blocks come back in the order they were freed";
    EXPECT_EQ(made.back()->x, 5);
    EXPECT_EQ(slab.idleCount(), 0u);
}

TEST_F(WorldTest, AnEndedWorldLeavesNoEntityCoreObjectAlive) {
    // The count the test programs check at exit, since slab memory stays reachable for LeakSanitizer.
    World::cleanInstance();
    // Read while no world exists, to match the state in which the final comparison is made.
    const size_t before = Quenda::Slab::liveBlocks();
    world = World::getInstance();
    std::vector<RefPtr<Entity>> made;
    for (int i = 0; i < 10; ++i) made.push_back(spawn());
    step();
    EXPECT_GT(Quenda::Slab::liveBlocks(), before);
    // The test's own references must go as well, since an entity held here would still count as a
    // live block.
    made.clear();
    World::cleanInstance();
    EXPECT_EQ(Quenda::Slab::liveBlocks(), before);
    world = World::getInstance();
}

// Asks for more alignment than ordinary allocation commonly gives, so its blocks have to be laid
// out by the class's own requirement.
class alignas(64) Wide : public Quenda::Component {
    QUENDA_CLASS_NAME(Wide)
public:
    static RefPtr<Wide> create() { return createPooled<Wide>(); }
    bool init() { return true; }
    float lanes[16] = {};
};

TEST_F(WorldTest, AnOverAlignedComponentClassGetsAlignedAddresses) {
    std::vector<RefPtr<Wide>> wides;
    for (int round = 0; round < 2; ++round) {  // fresh blocks, then reused ones
        wides.clear();
        // Several live at once, so neighbouring blocks are checked too and not just one that might
        // be aligned by chance.
        for (int i = 0; i < 5; ++i) wides.push_back(Wide::create());
        for (const auto& wide : wides) EXPECT_EQ(reinterpret_cast<uintptr_t>(wide.get()) % 64, 0u) << round;
    }
    EXPECT_GE(Quenda::Slab::of<Wide>().blockSize(), sizeof(Wide));
}

TEST_F(WorldTest, ADefaultMapperAnswersNoneForAnyEntity) {
    const Quenda::ComponentMapper<Position> unbound;
    std::vector<RefPtr<Entity>> entities;
    // Gives ids 0 to 299, so the lookups below try both a low and a high id on a mapper that has
    // no world behind it.
    for (int i = 0; i < 300; ++i) entities.push_back(spawn());
    step();
    for (Entity* e : {entities.front().get(), entities.back().get()}) {
        EXPECT_EQ(unbound.get(e), nullptr);
        EXPECT_FALSE(unbound.has(e));
    }
    EXPECT_EQ(unbound.getType(), nullptr);
    Quenda::ComponentMapper<Position> bound;
    // Assigning from a mapper made for a world turns a default one into a working one.
    bound = Quenda::ComponentMapper<Position>(world);
    EXPECT_EQ(bound.get(entities.back().get()), entities.back()->getComponent<Position>());
}

TEST_F(WorldTest, MapperLookupsDuringAWalkAnswerForTheEntityAsked) {
    auto outer = Probe<20>::create(positionAndVelocity());
    auto inner = Probe<21>::create(positionAndVelocity());
    world->addSystem(outer);
    // Passive, so the step itself does not run it; it runs only when the hook below calls it.
    world->addSystem(inner, true);
    RefPtr<Entity> a = spawn(), b = spawn();
    step();
    Quenda::ComponentMapper<Position> positions(world);
    std::vector<bool> right;
    // Asks first for the entity not being processed, then for the current one after a nested walk.
    // A mapper that answered from the position of the walk rather than from its argument would
    // fail.
    outer->onProcess = [&](Entity* e) {
        Entity* other = e == a.get() ? b.get() : a.get();
        right.push_back(positions.get(other) == other->getComponent<Position>());
        // The cast reaches the process() without arguments, which the process(Entity*) declared in
        // Probe hides.
        static_cast<Quenda::EntitySystem*>(inner.get())->process();  // a walk inside the walk
        right.push_back(positions.get(e) == e->getComponent<Position>());
    };
    step();
    // Two entities with two checks each make four answers.
    EXPECT_EQ(right, std::vector<bool>(4, true));
    EXPECT_EQ(positions.get(b.get()), b->getComponent<Position>()) << "after the walk";
}

TEST_F(WorldTest, AProcessThatEndsTheWorldStillHoldsItsEntityButNotItsComponents) {
    auto ender = Probe<18>::create(positionAndVelocity());
    // Starts as false, so the test also fails if the hook does not run at all.
    bool entityIntact = false;
    ender->onProcess = [&](Entity* e) {
        World::cleanInstance();
        // The walk holds its members until it ends; the components ended with the world.
        entityIntact = e->getWorld() == nullptr && e->getComponent<Position>() == nullptr && !e->isActive();
    };
    world->addSystem(ender);
    spawn();
    spawn();
    step();
    EXPECT_TRUE(entityIntact);
    EXPECT_EQ(ender->processed.size(), 1u);
}

#ifdef QUENDA_TEST_ASAN
using WorldDeathTest = WorldTest;

// Slab blocks are poisoned while idle: a touch after the world ended is reported, not silently
// reading or overwriting whatever the block holds next.
TEST_F(WorldDeathTest, TouchesAfterTheWorldEndsAreReportedBySanitizer) {
    auto ender = Probe<19>::create(positionAndVelocity());
    Entity* processed = nullptr;
    ender->onProcess = [&](Entity* e) {
        // Fetched before the world ends, so the write below goes through a pointer whose block has
        // since become idle.
        Position* position = e->getComponent<Position>();
        World::cleanInstance();
        position->x = 1;
    };
    world->addSystem(ender);
    spawn();
    // The statement runs in a child process, so in this one the step has not happened and the
    // world still stands.
    EXPECT_DEATH(step(), "use-after-poison");

    world = World::getInstance();
    // Of the same class as the first system, so adding it replaces that one together with its
    // fatal hook.
    ender = Probe<19>::create(positionAndVelocity());
    ender->onProcess = [&](Entity* e) {
        processed = e;
        World::cleanInstance();
    };
    world->addSystem(ender);
    spawn();
    // The entity from the first part is still queued beside the new one, but the hook ends the
    // world at the first it is given.
    step();
    ASSERT_NE(processed, nullptr);
    // The result of spawn was dropped, so the walk's hold was the last one and the entity's block
    // is idle once the step returns.
    EXPECT_DEATH((void)processed->getId(), "use-after-poison") << "released when the walk ended";
}
#endif

}  // namespace
