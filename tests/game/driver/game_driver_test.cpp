/*
 * Plays small levels in simulated time and checks how the driver moves from state to state, from
 * the entrance to a lost life, a defeat or a win. A test builds a map from text, gives the HUD its
 * elements, enters the level and lets the director advance time. Results are read from the driver,
 * the PlayerManager singleton and the strings that GameTrace sends to the fixture, which also keep
 * states that have already passed. The last test puts its own contact listener before the driver
 * to make a change inside a physics step.
 */
#include "game/driver/game_driver.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <functional>

#include "engine/scene/label.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "game/driver/game_trace.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/physics/physics_world.hpp"
#include "hud/hud_driver.hpp"
#include "progression/player_manager.hpp"
#include "quenda/entity.hpp"
#include "quenda/world.hpp"
#include "screens/save_me_layer.hpp"
#include "tests/game/level/level_fixture.hpp"

namespace {

using level_test::LevelFixture;
using level_test::tmx;

// A floor across the map at the bottom row, a ledge to walk off, and the hero starting above the floor.
std::string level(const std::string& properties = "") {
    // The first platform ends at x = 480 and the second starts at 960, so a hero running right
    // from 144 falls into a gap 480 px wide. Map properties go in front of the object groups.
    return tmx(30, 12, {}, properties + R"( <objectgroup name="Platforms">
  <object id="1" x="0" y="528" width="480" height="48"/>
  <object id="2" x="960" y="528" width="480" height="48"/>
 </objectgroup>
 <objectgroup name="Entities">
  <object id="3" name="character" x="144" y="432" width="48" height="48"/>
 </objectgroup>
)");
}

// The value goes into the XML as it is, so a test can also pass text that is no number.
std::string timeProperty(const std::string& value) {
    return " <properties><property name=\"time\" value=\"" + value + "\"/></properties>\n";
}

class GameDriverTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        // The sink captures `this`, so it has to be taken off again before the fixture is
        // destroyed.
        GameTrace::setSink([this](const std::string& e) { trace.push_back(e); });
    }
    void TearDown() override {
        // Cleared before the base class tears down, so nothing traced from then on reaches this
        // fixture.
        GameTrace::setSink(nullptr);
        LevelFixture::TearDown();
    }
    void play(const std::string& map = level()) {
        ASSERT_TRUE(build(map));
        hud = engine::Node::create();
        // The singleton HudDriver gets its elements under this test's own node before the level is
        // entered, because shownTime() reads its label.
        HudDriver::getInstance()->initElements(hud.get());
        enter();
    }
    // Past the entrance: normal play with the hero standing on the floor.
    void playPastEntrance(const std::string& map = level()) {
        play(map);
        director.advance(2.0f);
        ASSERT_EQ(driver()->getState(), GameDriver::STATE_NORMAL);
        ASSERT_FALSE(driver()->areControlsLocked());
    }
    // Whole strings are compared, so "state 4" does not match a longer entry that contains it.
    bool traced(const std::string& e) const { return std::find(trace.begin(), trace.end(), e) != trace.end(); }
    std::string shownTime() const { return HudDriver::getInstance()->getTimeLabel()->getString(); }
    float vy() const { return driver()->getHeroBody()->GetLinearVelocity().y; }

    // Entries stay in order of arrival until a test clears them, so repeated ones can be counted.
    std::vector<std::string> trace;
    engine::RefPtr<engine::Node> hud;
};

TEST_F(GameDriverTest, TheEntranceLocksTheControlsForItsTimeAndBackDoesNothingMeanwhile) {
    play();
    director.step(5);
    EXPECT_EQ(driver()->getState(), GameDriver::STATE_INITIAL);
    EXPECT_TRUE(driver()->areControlsLocked());
    driver()->pauseGame();
    EXPECT_FALSE(driver()->isPaused());
    driver()->jump(true);
    EXPECT_FALSE(traced("jump"));
    director.advance(2.0f);
    EXPECT_EQ(driver()->getState(), GameDriver::STATE_NORMAL);
    EXPECT_FALSE(driver()->areControlsLocked());
    EXPECT_GE(driver()->getControl().groundContacts, 1);  // landed on the floor
    // The same call that had no effect during the entrance works now, which ties the refusal to
    // the state.
    driver()->pauseGame();
    EXPECT_TRUE(driver()->isPaused());
}

TEST_F(GameDriverTest, TheLevelTimeShowsAtOnceAndCountsOnlyInNormalUnlockedPlay) {
    play(level(timeProperty("90")));
    // One step is enough for the label to show 90 s as 1:30, while the entrance is still running.
    director.step(1);
    EXPECT_EQ(shownTime(), "1:30");
    director.advance(1.7f);  // the entrance does not count
    EXPECT_FLOAT_EQ(driver()->getTimeLeft(), 90);
    // About 5.1 s have passed by now, yet exactly 3 come off: the entrance is left out, and the
    // fraction of a second beyond the third does not show in the time left.
    director.advance(3.4f);
    EXPECT_FLOAT_EQ(driver()->getTimeLeft(), 87);
    EXPECT_EQ(shownTime(), "1:27");
    driver()->beTouched();  // another state, controls locked: the clock waits
    // Shorter than the 3 s that the touched state lasts, so the hero is still in it when the clock
    // is read.
    director.advance(2.5f);
    EXPECT_FLOAT_EQ(driver()->getTimeLeft(), 87);
}

TEST_F(GameDriverTest, ALevelTimeThatIsNoTimeIsAnErrorAndSixtySeconds) {
    // Zero, a negative number, a word, and a number too large for a float. Complaints are cleared
    // for each, so the count of one below belongs to that value alone.
    for (const char* bad : {"0", "-5", "soon", "1e40"}) {
        complaints.clear();
        ASSERT_TRUE(build(level(timeProperty(bad)))) << bad;
        EXPECT_FLOAT_EQ(driver()->getTimeLeft(), 60) << bad;
        EXPECT_EQ(complaintsMentioning("time"), 1u) << bad;
    }
}

TEST_F(GameDriverTest, TimeRunningOutLosesWithoutTheSaveMeOffer) {
    play(level(timeProperty("2")));
    // 1.8 s for the entrance, then a little more than the 2 s the level allows.
    director.advance(1.8f + 2.1f);
    EXPECT_EQ(PlayerManager::getInstance()->getOutcome(), PlayerManager::Outcome::LOST);
    EXPECT_TRUE(traced("dialog lose"));
    EXPECT_FALSE(traced("dialog saveme"));
    // The level may be gone or merely stopped by now; the pointer is tested first so that both
    // pass.
    EXPECT_FALSE(driver() && driver()->isStarted());
    director.step(10);  // nothing runs on a cleaned level
}

TEST_F(GameDriverTest, JumpsFromTheGroundTheLedgeAndTheAir) {
    playPastEntrance();
    GameDriver* d = driver();
    HeroControl& hero = d->getControl();
    struct Case {
        const char* what;
        int ground, wall;
        float airTime;
        bool jumping, doubleJumped;
        bool jumps, expectJumping, expectDouble;
    } cases[] = {
        {"from the ground", 1, 0, 0, false, false, true, true, false},
        {"just off a ledge", 0, 0, 0.2f, false, false, true, true, false},
        {"in the air a while", 0, 0, 0.3f, false, false, true, true, true},
        {"a second air jump", 0, 0, 0.1f, true, false, true, true, true},
        {"after a double jump", 0, 0, 1, true, true, false, true, true},
        {"off a wall after a double jump", 0, 1, 1, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        hero.groundContacts = c.ground;
        hero.wallContacts = c.wall;
        hero.airTime = c.airTime;
        hero.jumping = c.jumping;
        hero.doubleJumped = c.doubleJumped;
        // Falling at 2 m/s beforehand makes a refused jump plain: vy stays at -2, far below the 17
        // that an accepted one must exceed.
        d->getHeroBody()->SetLinearVelocity(b2Vec2(1, -2));
        d->jump(true);
        EXPECT_EQ(vy() > 17, c.jumps) << c.what;
        EXPECT_EQ(hero.jumping, c.expectJumping) << c.what;
        EXPECT_EQ(hero.doubleJumped, c.expectDouble) << c.what;
        d->jump(false);  // a release does nothing
    }
    // The last row left no ground contact and one wall contact; these are the values of a hero
    // standing on the floor again.
    hero.groundContacts = 1;
    hero.wallContacts = 0;
}

TEST_F(GameDriverTest, TheHeroAnimationFollowsWhatItDoes) {
    playPastEntrance();
    GameDriver* d = driver();
    d->go(MoveDirection::RIGHT);
    director.step(3);
    EXPECT_EQ(d->getHeroAnimation(), "run");
    EXPECT_FALSE(d->heroFacesLeft());
    d->go(MoveDirection::LEFT);
    director.step(2);
    EXPECT_TRUE(d->heroFacesLeft());
    // The idle time starts here, after the run, so the 3.3 s that follow pass the 3 s limit.
    d->go(MoveDirection::NONE);
    director.advance(3.3f);
    EXPECT_EQ(d->getHeroAnimation(), "sleep");  // standing still on the ground for more than 3 s
    // The animation changes within the call itself, as no step runs before the check.
    d->jump(true);
    EXPECT_EQ(d->getHeroAnimation(), "jump");
}

TEST_F(GameDriverTest, FallingIntoWaterCostsALifeAndTheHeroComesBackAtTheStart) {
    playPastEntrance();
    GameDriver* d = driver();
    // Taken before the fall, to compare with the place where the hero returns.
    const b2Vec2 start = d->getRespawnPosition();
    d->go(MoveDirection::RIGHT);  // off the floor's right end into the gap
    director.advance(1.3f);
    // Stopping here keeps the hero over the gap instead of carrying it on towards the second
    // platform.
    d->go(MoveDirection::NONE);
    director.advance(1.5f);
    // The trace is asked, not getState(), because the driver may have left this state already.
    EXPECT_TRUE(traced("state 4"));
    director.advance(2.0f);
    EXPECT_EQ(PlayerManager::getInstance()->getLives(), 2);
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL);
    EXPECT_NEAR(d->getHeroBody()->GetPosition().x, start.x, 0.5f);
}

// Two lives are taken by hand so that the touch costs the last one, which brings up the offer
// instead of a respawn. The loop walks a copy of the scene's children, since pressing "no" may
// change the list while it is being walked.
TEST_F(GameDriverTest, TheLastLifeLostAndTheOfferDeclinedLosesTheLevel) {
    playPastEntrance();
    PlayerManager::getInstance()->takeLife();
    PlayerManager::getInstance()->takeLife();
    driver()->beTouched();
    // The touched state takes 3 s before the life goes; the rest is margin.
    director.advance(3.5f);
    EXPECT_TRUE(traced("dialog saveme"));
    // The offer waits for an answer now: decline it.
    for (const auto& child : std::vector(director.scene()->getChildren()))
        if (auto* offer = dynamic_cast<SaveMeLayer*>(child.get())) offer->press("no");
    director.advance(0.3f);
    director.step(5);
    EXPECT_EQ(PlayerManager::getInstance()->getOutcome(), PlayerManager::Outcome::LOST);
    EXPECT_TRUE(traced("dialog lose"));
}

TEST_F(GameDriverTest, DepartingWinsOnceAndShowsTheWinDialogAfterSixSeconds) {
    playPastEntrance();
    driver()->onDepart();
    driver()->onDepart();  // a second departure changes nothing
    // The trace gets an entry when a state is entered, so one "state 9" proves that the second
    // call did not enter it again.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "state 9"), 1);
    // 5.5 s and then 5.5 + 0.7 = 6.2 s enclose the six seconds from both sides.
    director.advance(5.5f);
    EXPECT_FALSE(traced("dialog win"));
    director.advance(0.7f);
    EXPECT_TRUE(traced("dialog win"));
    EXPECT_EQ(PlayerManager::getInstance()->getOutcome(), PlayerManager::Outcome::WON);
}

// Looks at the lives 0.05 s before and 0.05 s after each state's time: for the touched hero at
// 2.95 s, with nothing lost yet, and at 3.05 s, with one life fewer and normal play back.
TEST_F(GameDriverTest, EachLosingStateTakesTheLifeAfterItsTime) {
    struct Case {
        const char* what;
        std::function<void(GameDriver&)> enter;
        float seconds;
    } cases[] = {
        {"touched", [](GameDriver& d) { d.beTouched(); }, 3.0f},
        {"blown up", [](GameDriver& d) { d.onBlownUp(nullptr, true); }, 1.0f},
        // Standing on the bottom row, less than 96 px above the view's bottom: the short drowning.
        {"drowned low", [](GameDriver& d) { d.onFallingOnWater(); }, 1.0f},
    };
    playPastEntrance();
    for (const Case& c : cases) {
        trace.clear();
        c.enter(*driver());
        ASSERT_TRUE(driver()->areControlsLocked()) << c.what;
        const int lives = PlayerManager::getInstance()->getLives();
        director.advance(c.seconds - 0.05f);
        EXPECT_EQ(PlayerManager::getInstance()->getLives(), lives) << c.what;
        director.advance(0.1f);
        EXPECT_EQ(PlayerManager::getInstance()->getLives(), lives - 1) << c.what;
        EXPECT_EQ(driver()->getState(), GameDriver::STATE_NORMAL) << c.what;
        // Given back so that the rows do not add up to the last life, which would end in the offer
        // instead of normal play.
        PlayerManager::getInstance()->giveLife();
        director.advance(2.0f);  // the camera catches up and the controls unlock
    }
}

// Swaps an entity for another from inside the physics step, as encounter rules do.
class SwapInsideTheStep : public b2ContactListener {
public:
    SwapInsideTheStep(GameDriver& d, Quenda::Entity* e) : _driver(d), _entity(e) {}
    // Box2D is locked while it reports contacts and allows no body to be created or destroyed
    // then. The swap is asked for at just such a moment, once, and the contact is passed on to the
    // driver afterwards so that its own handling still takes place.
    void BeginContact(b2Contact* contact) override {
        if (!_done && _driver.getPhysicsWorld()->isLocked()) {
            // Set before the swap, so that a further contact cannot ask for a second one.
            _done = true;
            _driver.replaceEntity(_entity, "coin");
            // An entity not yet deleted right after the call shows that the driver has put the
            // swap off.
            swappedWhileLocked = !_entity->isDeleted();
        }
        _driver.BeginContact(contact);
    }
    void EndContact(b2Contact* contact) override { _driver.EndContact(contact); }
    bool swappedWhileLocked = false;

private:
    GameDriver& _driver;
    // Not owned: the test's RefPtr keeps the entity alive, so its deleted flag can still be read
    // after the swap.
    Quenda::Entity* _entity;
    bool _done = false;
};

TEST_F(GameDriverTest, AnEntityBuiltInsideTheStepAppearsAfterIt) {
    playPastEntrance();
    GameDriver* d = driver();
    engine::RefPtr<Quenda::Entity> egg = EntityFactory::createFromPrototype("checkpoint-message");
    ASSERT_TRUE(egg);
    // The egg sits on the hero: their contact begins in the next step.
    d->adjustPosition(egg.get(), d->getHeroBody()->GetPosition());
    d->getHeroBody()->SetAwake(true);  // a resting body starts no contact
    SwapInsideTheStep listener(*d, egg.get());
    b2World& world = d->getPhysicsWorld()->getWorld();
    world.SetContactListener(&listener);
    // Counted after the egg is made, so the coin alone accounts for the one entity more.
    const uint64_t before = d->getEntityWorld()->getEntityManager()->getTotalCreated();
    director.step(1);
    EXPECT_TRUE(listener.swappedWhileLocked);  // nothing was built or removed inside the step
    director.step(1);
    // The listener lives on this test's stack, so the world must point back to the driver before
    // it goes out of scope.
    world.SetContactListener(d);
    EXPECT_TRUE(egg->isDeleted());
    EXPECT_EQ(d->getEntityWorld()->getEntityManager()->getTotalCreated(), before + 1);
}

}  // namespace
