/*
 * Drives the on-screen controls with injected touches and checks the commands they send and the
 * pictures they show. The fixture builds a handle on a node in the running scene, and its commands
 * write words to a log, so a test can compare what was sent and in which order. The tests cover
 * the move pad's arrows, a second finger, the jump and fire buttons beside a held pad, release of
 * the handle during a touch, and scaled controls.
 */
#include "hud/controls/custom_control_impl.hpp"

#include "engine/scene/node.hpp"
#include "tests/hud/controls/controls_fixture.hpp"

namespace {

using engine::Vec2;
using Control = CustomControlHandle::Control;

// The default layout on 960 x 640: left (80, 80), right (240, 80), jump (880, 80), fire (900, 220).
const Vec2 ON_LEFT(60, 70), ON_RIGHT(250, 90), ELSEWHERE(480, 400), JUMP(880, 80), FIRE(900, 220);

class MovePadTest : public controls_test::ControlsFixture {
protected:
    // The base comes first: the handle is built from the visible area and the pictures it
    // prepares.
    void SetUp() override {
        ControlsFixture::SetUp();
        node = engine::Node::create();
        director.scene()->addChild(node);
        ControlCommands commands;
        commands.go = [this](MoveDirection d) {
            log.push_back(d == MoveDirection::LEFT ? "go left" : d == MoveDirection::RIGHT ? "go right" : "go none");
        };
        commands.jump = [this](bool pressed) { log.push_back(pressed ? "jump" : "jump up"); };
        commands.attack = [this] { log.push_back("attack"); };
        handle = CustomControlHandle::create(node.get(), commands);
        ASSERT_TRUE(handle);
    }
    // Finds the name of the picture a control shows by comparing frame pointers with the cache;
    // "?" means no sprite or a frame that is none of the four.
    std::string frame(Control c) const {
        engine::Sprite* s = handle->getImpl()->sprite(c);
        engine::SpriteFrame* f = s ? s->getSpriteFrame().get() : nullptr;
        for (const char* name : {CustomControlImpl::ACTION_NORMAL, CustomControlImpl::ACTION_PRESSED,
                                 CustomControlImpl::SHOOT_NORMAL, CustomControlImpl::SHOOT_PRESSED})
            if (f == engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name).get()) return name;
        return "?";
    }
    // Gives both arrows as two characters: "L-" is left pressed, "-R" right pressed, "--" neither.
    std::string arrows() const {
        return std::string(frame(CustomControlHandle::LEFT) == CustomControlImpl::ACTION_PRESSED ? "L" : "-") +
               (frame(CustomControlHandle::RIGHT) == CustomControlImpl::ACTION_PRESSED ? "R" : "-");
    }

    std::vector<std::string> log;  // first: the handle's release still writes to it
    engine::RefPtr<engine::Node> node;
    // Declared after the node and so destroyed before it: its release can still take its pieces
    // off the parent.
    engine::RefPtr<CustomControlHandle> handle;
};

TEST_F(MovePadTest, BuildsAtTheDefaultPlaces) {
    EXPECT_EQ(handle->getRightButtonPosition(), Vec2(240, 80));
    EXPECT_EQ(handle->getJumpButtonPosition(), Vec2(880, 80));
    EXPECT_EQ(handle->getFireButtonPosition(), Vec2(900, 220));
    // Both arrows use the same picture, so the turn is what tells them apart.
    EXPECT_EQ(handle->getImpl()->sprite(CustomControlHandle::LEFT)->getRotation(), -90);
    EXPECT_EQ(handle->getImpl()->sprite(CustomControlHandle::RIGHT)->getRotation(), 90);
    EXPECT_EQ(node->getChildrenCount(), 7u);
}

TEST_F(MovePadTest, PhaseAndPlaceDecideTheDirectionAndTheArrows) {
    struct Case {
        const char* name;
        Vec2 began;
        Vec2 moved;  // then moved here
        std::vector<std::string> commands;
        std::string arrowsAfterMove;
    };
    // Each case expects two commands, one for the touch and one for the move, even if the
    // direction stays the same. A touch that begins off the arrows still claims the pad, sends "go
    // none" and can slide onto an arrow. At x 160, halfway between the centres 80 and 240, the
    // zones touch, and left is taken.
    const Case cases[] = {
        {"left, stay", ON_LEFT, ON_LEFT, {"go left", "go left"}, "L-"},
        {"right, stay", ON_RIGHT, ON_RIGHT, {"go right", "go right"}, "-R"},
        {"slide left to right", ON_LEFT, ON_RIGHT, {"go left", "go right"}, "-R"},
        {"slide right to left", ON_RIGHT, ON_LEFT, {"go right", "go left"}, "L-"},
        // Off both arrows the hero stops; the arrow shown pressed stays until the finger lifts.
        {"slide off", ON_LEFT, ELSEWHERE, {"go left", "go none"}, "L-"},
        {"elsewhere onto right", ELSEWHERE, ON_RIGHT, {"go none", "go right"}, "-R"},
        {"where the zones meet, left wins", Vec2(160, 80), Vec2(160, 80), {"go left", "go left"}, "L-"},
    };
    // The cases share one handle, so the lift at the end of each must leave the pad free and both
    // arrows up for the next.
    for (const Case& c : cases) {
        log.clear();
        input.touchDown(1, c.began);
        input.touchMove(1, c.moved);
        EXPECT_EQ(log, c.commands) << c.name;
        EXPECT_EQ(arrows(), c.arrowsAfterMove) << c.name;
        log.clear();
        input.touchUp(1, c.moved);
        EXPECT_EQ(log, std::vector<std::string>{"go none"}) << c.name;
        EXPECT_EQ(arrows(), "--") << c.name;
    }
}

TEST_F(MovePadTest, ACancelledTouchStopsTheHeroToo) {
    input.touchDown(1, ON_RIGHT);
    // The system can take a touch away without a lift; were it not treated as one, the hero would
    // run on with no finger down.
    input.touchCancel(1, ON_RIGHT);
    EXPECT_EQ(log, (std::vector<std::string>{"go right", "go none"}));
    EXPECT_EQ(arrows(), "--");
}

TEST_F(MovePadTest, OnlyTheFirstFingerOnThePadSteers) {
    input.touchDown(1, ON_RIGHT);
    input.touchDown(2, ON_LEFT);  // a thumb that missed jump
    input.touchMove(2, ELSEWHERE);
    input.touchUp(2, ELSEWHERE);
    // The second finger's touch, move and lift add nothing to the log; its lift in particular must
    // not stop the hero.
    EXPECT_EQ(log, std::vector<std::string>{"go right"});
    EXPECT_EQ(handle->getImpl()->direction(), MoveDirection::RIGHT);
    input.touchUp(1, ON_RIGHT);
    input.touchDown(2, ON_LEFT);  // free again
    // The log was not cleared, so it holds the whole story: the second finger steers once the
    // first has lifted and it touches anew.
    EXPECT_EQ(log, (std::vector<std::string>{"go right", "go none", "go left"}));
}

TEST_F(MovePadTest, JumpAndFireTakeTheirTouchesWhileThePadIsHeld) {
    input.touchDown(1, ON_RIGHT);
    input.touchDown(2, JUMP);
    EXPECT_EQ(frame(CustomControlHandle::JUMP), CustomControlImpl::ACTION_PRESSED);
    input.touchUp(2, JUMP);
    EXPECT_EQ(frame(CustomControlHandle::JUMP), CustomControlImpl::ACTION_NORMAL);
    input.touchDown(2, FIRE);
    EXPECT_EQ(frame(CustomControlHandle::FIRE), CustomControlImpl::SHOOT_PRESSED);
    input.touchUp(2, FIRE);
    EXPECT_EQ(frame(CustomControlHandle::FIRE), CustomControlImpl::SHOOT_NORMAL);
    input.touchMove(1, ON_LEFT);
    input.touchUp(1, ON_LEFT);
    // Jump reports both press and lift, while a tap on fire gives a single command. The pad's
    // finger keeps steering after both.
    EXPECT_EQ(log, (std::vector<std::string>{"go right", "jump", "jump up", "attack", "go left", "go none"}));
}

TEST_F(MovePadTest, LettingTheHandleGoWhileHeldReleasesWhatIsHeld) {
    input.touchDown(1, ON_RIGHT);
    input.touchDown(2, JUMP);
    // Cleared so that what follows holds just the commands sent by the release itself.
    log.clear();
    // Drops the last reference. The hero must not be left running or jumping when the controls go,
    // so the release sends the stop for the pad and then for jump.
    handle = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"go none", "jump up"}));
    EXPECT_EQ(node->getChildrenCount(), 0u);
    input.touchUp(1, ON_RIGHT);  // the pieces are gone: nothing more is sent
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(MovePadTest, AScaledControlHasALargerZone) {
    CustomControlHandle::Coords coords;
    CustomControlHandle::loadDefaultConfig(coords);
    coords.scale[CustomControlHandle::RIGHT] = 1.5f;
    // Let go first, because an assignment alone would build the new handle while the old one's
    // pieces were still on the node.
    handle = nullptr;
    // Empty commands do here, since this test touches nothing.
    handle = CustomControlHandle::create(node.get(), coords, {});
    const engine::Rect& zone = handle->getImpl()->zone(CustomControlHandle::RIGHT);
    // The zone is wider than the picture: 96 * 1.25 * 1.5 gives 180 across, the zone 240.
    EXPECT_FLOAT_EQ(zone.size.width, 240);
    EXPECT_FLOAT_EQ(handle->getImpl()->sprite(CustomControlHandle::RIGHT)->getScale(), 1.25f * 1.5f);
    // Jump keeps the plain 1.25, so a scale acts on its own control alone.
    EXPECT_FLOAT_EQ(handle->getImpl()->jumpButton()->getScale(), 1.25f);
}

}  // namespace
