/*
 * Hands checkpoint entities directly to CheckPointRules and checks what each class of checkpoint
 * does to the driver, the camera, named entities and the banners in the scene. The hero need not
 * walk into them, which leaves the order and number of touches to the test. Effects that take
 * time, such as fading banners, an arriving boss or a tutorial hint running out, are seen by
 * advancing the director between touches. Checkpoints are built from JSON whose data part differs
 * by class.
 */
#include "game/encounters/check_point_rules.hpp"

#include "engine/core/director.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/scene.hpp"
#include "game/components/checkpoint/check_point_component.hpp"
#include "game/components/monster/monster_component.hpp"
#include "game/components/speech/speech_component.hpp"
#include "game/encounters/message_banner.hpp"
#include "tests/game/encounters/encounter_fixture.hpp"

namespace {

using engine::RefPtr;

class CheckPointRulesTest : public encounter_test::EncounterFixture {
protected:
    // The record is put together as text: `data` must be valid JSON by itself, and `cls` goes
    // between quotes unescaped. The default place, x = 10 m, is well away from the hero, so the
    // sensor is not touched by accident.
    RefPtr<Quenda::Entity> checkpoint(const std::string& cls, const std::string& data, bool once = true,
                                      const b2Vec2& at = b2Vec2(10, 2)) {
        return entity(R"({"physics": {"body": {"type": "static", "fixtures": [{"kind": "solidbox", "width": 1,
            "height": 2, "sensor": true, "tag": "CheckPoint", "catBits": "Pickup", "maskBits": "Character"}]}},
            "checkpoint": {"class": ")" +
                          cls + R"(", "once": )" + (once ? "true" : "false") + R"(, "data": )" + data +
                          R"(}, "init": {"physics": {}}})",
                      at);
    }
    // Counts labels directly under the running scene whose text matches exactly. A banner that is
    // fading still counts until it is removed.
    int banners(const std::string& text) {
        int n = 0;
        for (const auto& child : director.director().getRunningScene()->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child.get())) n += label->getString() == text;
        return n;
    }
};

TEST_F(CheckPointRulesTest, ReviveMovesTheRespawnPointForwardOnly) {
    RefPtr<Quenda::Entity> first = checkpoint("Revive", "{}", true, b2Vec2(10, 2));
    RefPtr<Quenda::Entity> second = checkpoint("Revive", "{}", true, b2Vec2(20, 2));
    // The respawn x goes from 10 to 20 with the second checkpoint and stays at 20 when the first
    // is touched again.
    CheckPointRules::onTouchingCheckPoint(*d, first.get());
    EXPECT_FLOAT_EQ(d->getRespawnPosition().x, 10);
    CheckPointRules::onTouchingCheckPoint(*d, second.get());
    CheckPointRules::onTouchingCheckPoint(*d, first.get());
    EXPECT_FLOAT_EQ(d->getRespawnPosition().x, 20);
}

// Two touches each give two "again" banners side by side but a single "once". The banners shown
// directly afterwards share the last argument, 9, and there the newer one drives out the older.
TEST_F(CheckPointRulesTest, MessagesShowEachTimeUnlessOnceAndTaggedBannersReplaceEachOther) {
    RefPtr<Quenda::Entity> always = checkpoint("Message", R"({"msg": "again", "t": 1})", false);
    RefPtr<Quenda::Entity> once = checkpoint("Message", R"({"msg": "once", "t": 1})", true);
    for (int i = 0; i < 2; ++i) {
        CheckPointRules::onTouchingCheckPoint(*d, always.get());
        CheckPointRules::onTouchingCheckPoint(*d, once.get());
    }
    EXPECT_EQ(banners("again"), 2);
    EXPECT_EQ(banners("once"), 1);
    // Well beyond the 1 s in the data, to leave time for the fading as well.
    director.advance(3.0f);
    EXPECT_EQ(banners("again") + banners("once"), 0) << "gone after their time";

    MessageBanner::show("first", 5, 9);
    MessageBanner::show("second", 5, 9);
    director.advance(1.5f);
    EXPECT_EQ(banners("first"), 0) << "the same tag: the first left";
    EXPECT_EQ(banners("second"), 1);
}

TEST_F(CheckPointRulesTest, NamedEntitiesAreSwitchedOrSpokenForOnce) {
    RefPtr<Quenda::Entity> target = monster(1, true, 20);
    // Checkpoints refer to entities by name, so the monster has to be registered before the touch.
    d->registerEntityName("guard", target.get());
    // The 3 in the list is no component name; the names on both sides of it must still be switched
    // off.
    RefPtr<Quenda::Entity> off = checkpoint("Deactivate", R"({"e": "guard", "c": ["monster", 3, "physics"]})");
    CheckPointRules::onTouchingCheckPoint(*d, off.get());
    EXPECT_FALSE(target->getComponent<MonsterComponent>()->isActive());
    EXPECT_FALSE(target->getComponent<PhysicsComponent>()->isActive());
    // Here "c" is a single string instead of a list, and both forms are accepted.
    RefPtr<Quenda::Entity> on = checkpoint("Activate", R"({"e": "guard", "c": "monster"})");
    CheckPointRules::onTouchingCheckPoint(*d, on.get());
    EXPECT_TRUE(target->getComponent<MonsterComponent>()->isActive());
    // Switched off by hand, so that a second activation would be visible if the checkpoint worked
    // twice.
    target->getComponent<MonsterComponent>()->setActive(false);
    CheckPointRules::onTouchingCheckPoint(*d, on.get());
    EXPECT_FALSE(target->getComponent<MonsterComponent>()->isActive()) << "once";

    RefPtr<Quenda::Entity> speech = checkpoint("Speech", R"({"e": "guard", "msg": "halt!", "t": 2})");
    CheckPointRules::onTouchingCheckPoint(*d, speech.get());
    // The test monster has no render node: a component is added, nothing is shown.
    EXPECT_NE(target->getComponent<SpeechComponent>(), nullptr);

    // A name that nobody registered leads to one complaint and no further effect on the driver is
    // expected.
    RefPtr<Quenda::Entity> nobody = checkpoint("Activate", R"({"e": "nobody", "c": "monster"})");
    CheckPointRules::onTouchingCheckPoint(*d, nobody.get());
    EXPECT_EQ(complaintsMentioning("nobody"), 1u);
}

// With an unknown boss the state and the controls stay as they were and one complaint is made. The
// camera still goes into boss mode, and it takes a checkpoint with "on": false to bring it back.
TEST_F(CheckPointRulesTest, ABossFightThatCannotStartLeavesPlayAsItWas) {
    RefPtr<Quenda::Entity> boss =
        checkpoint("BossMode", R"({"on": true, "bossName": "no-such-boss", "bossLocation": "x"})");
    CheckPointRules::onTouchingCheckPoint(*d, boss.get());
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL);
    EXPECT_FALSE(d->areControlsLocked());
    EXPECT_EQ(complaintsMentioning("no-such-boss"), 1u);
    EXPECT_TRUE(layer->getCamera().bossMode);
    RefPtr<Quenda::Entity> off = checkpoint("BossMode", R"({"on": false})");
    CheckPointRules::onTouchingCheckPoint(*d, off.get());
    EXPECT_FALSE(layer->getCamera().bossMode);
}

TEST_F(CheckPointRulesTest, ABossComesAtItsLocationAndADeletedBossEndsTheFightOnce) {
    // This monster only marks the place: the boss is put relative to its body.
    RefPtr<Quenda::Entity> spot = monster(1, true, 15);
    d->registerEntityName("arena", spot.get());
    RefPtr<Quenda::Entity> meet =
        checkpoint("BossMode", R"({"on": true, "bossName": "mob-walker", "bossLocation": "arena", "cameMsg": "here",
                        "goneMsg": "gone", "waitTime": 0.5})");
    CheckPointRules::onTouchingCheckPoint(*d, meet.get());
    ASSERT_EQ(d->getState(), GameDriver::STATE_MEETING_BOSS);
    // The touch changes the state at once, but the boss itself is there only after a step.
    director.step();
    ASSERT_NE(d->getData().currentBoss, nullptr);
    EXPECT_EQ(banners("here"), 1);
    const b2Vec2 place = d->getData().getPhysics(spot.get())->getBody()->GetPosition();
    const b2Vec2 boss = d->getData().getPhysics(d->getData().currentBoss.get())->getBody()->GetPosition();
    // x must agree to a millimetre, while y has a margin of 0.1 m for a boss that has already
    // begun to fall.
    EXPECT_NEAR(boss.x, place.x, 1e-3f);
    EXPECT_NEAR(boss.y, place.y + CheckPointRules::BOSS_DROP_METRES, 0.1f) << "the boss arrives from above";
    // Twice the waitTime of 0.5 s, after which play goes on with the boss alive.
    director.advance(1.0f);
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL);
    EXPECT_FALSE(d->areControlsLocked());

    d->removeEntity(d->getData().currentBoss.get());
    // The fight ends in the step after the removal: the driver lets go of the boss, and the
    // farewell banner appears.
    director.step();
    EXPECT_TRUE(d->getData().bossGone);
    EXPECT_EQ(d->getData().currentBoss, nullptr);
    EXPECT_EQ(banners("gone"), 1);
    // Reporting the end a second time must not bring a second banner.
    d->onBossGone();
    director.step();
    EXPECT_EQ(banners("gone"), 1) << "once";
    CheckPointRules::onTouchingCheckPoint(*d, meet.get());
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL) << "a gone boss does not come back";
}

TEST_F(CheckPointRulesTest, TutorialStepsEndWithTheirMoveOrAfterFiveSeconds) {
    // A reference, not a copy, so the checks below see hints appear and vanish as the driver
    // changes them.
    const GameDriverData::TutorialHintNodes& hints = d->getData().tutorial;
    // A new checkpoint is made for each touch, so the once flag of an earlier one cannot block it.
    auto touch = [&](const char* data) {
        RefPtr<Quenda::Entity> c = checkpoint("Tutorial", data);
        CheckPointRules::onTouchingCheckPoint(*d, c.get());
    };
    // After 0.3 s the hero is still in the air, so two presses in a row make a double jump, while
    // the first alone is a plain jump.
    auto press = [&] {
        d->jump(true);
        d->jump(false);
        director.advance(0.3f);
    };
    touch(R"({"step": 2, "msg": "twice", "y": 3})");
    ASSERT_TRUE(hints.doubleJumpMessage && hints.jumpHand && hints.doubleJumpPicture);
    press();
    EXPECT_NE(hints.doubleJumpMessage, nullptr) << "a single jump is not the move";
    press();
    EXPECT_FALSE(hints.doubleJumpMessage || hints.jumpHand || hints.doubleJumpPicture);
    EXPECT_EQ(banners("twice"), 0) << "faded out and gone";
    // The next move has to start from the ground, so the double jump is given time to end.
    director.advance(2.0f);  // landed

    d->go(MoveDirection::RIGHT);
    touch(R"({"step": 3, "msg": "fire"})");
    EXPECT_EQ(d->getDirection(), MoveDirection::NONE) << "the hero stops to read";
    ASSERT_TRUE(hints.fireHand && hints.attackMessage);
    // Gives the hero something to throw, so that the attack counts as the move asked for.
    player->addShurikens(1);
    d->attack();
    EXPECT_FALSE(hints.fireHand || hints.attackMessage);

    // Step 3 is opened again and left unfinished, to show that the next step puts its hints away.
    touch(R"({"step": 3, "msg": "fire"})");
    touch(R"({"step": 4, "msg": "run"})");
    EXPECT_FALSE(hints.fireHand || hints.attackMessage) << "step 4 clears step 3";
    press();
    EXPECT_NE(hints.runJumpMessage, nullptr) << "a standing jump is not the move";
    director.advance(2.0f);
    // The same press that did not count while standing ends the step when the hero is running.
    d->go(MoveDirection::RIGHT);
    press();
    EXPECT_FALSE(hints.runJumpMessage || hints.jumpHand || hints.rightHand);
    d->go(MoveDirection::NONE);

    touch(R"({"step": 2, "msg": "late"})");
    // 4.5 s and then 5.5 s lie on both sides of the five-second limit; no move is made meanwhile.
    director.advance(4.5f);
    EXPECT_EQ(banners("late"), 1);
    director.advance(1.0f);
    EXPECT_FALSE(hints.doubleJumpMessage || hints.jumpHand || hints.doubleJumpPicture);
    EXPECT_EQ(banners("late"), 0);
    touch(R"({"step": 7, "msg": "none"})");
    EXPECT_EQ(banners("none"), 0) << "other steps show nothing";
}

}  // namespace
