/*
 * Opens the control layout editor over a small practice map and works it by touches and keys, as a
 * player would. Dragging markers and grips changes the current layout, TRY hands that layout to
 * live controls, and SAVE or CANCEL decides whether the file in the writable directory changes.
 * The fixture gives each test its own directory and records game trace events, which serve to
 * count saves, jumps and dialogs. The last test checks that nothing done in the practice counts as
 * progress.
 */
#include "hud/controls/control_layout_scene.hpp"

#include <box2d/b2_body.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "app/inter_scene.hpp"
#include "data/profile_manager.hpp"
#include "engine/scene/label.hpp"
#include "game/driver/game_trace.hpp"
#include "hud/controls/custom_control_impl.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/tiled_button.hpp"
#include "progression/level_manager.hpp"
#include "screens/alert_dialog.hpp"
#include "tests/game/level/level_fixture.hpp"
#include "tests/support/input_injector.hpp"

namespace {

using Coords = CustomControlHandle::Coords;
using engine::Vec2;

// A floor with the hero on it, the level end a few steps to its right, and a two-second clock: what
// would end a real level soon.
std::string practiceGround() {
    // The flag's box reaches from y 384 to 384 + 144 = 528, the top of the floor, so a hero who
    // walks right along the floor cannot avoid it.
    return level_test::tmx(30, 12, {}, R"( <properties><property name="time" value="2"/></properties>
 <objectgroup name="Platforms">
  <object id="1" x="0" y="528" width="1440" height="48"/>
 </objectgroup>
 <objectgroup name="Entities">
  <object id="2" name="character" x="144" y="432" width="48" height="48"/>
  <object id="3" name="flag" x="336" y="384" width="96" height="144">
   <properties><property name="prototype" value="endbutton"/></properties>
  </object>
 </objectgroup>
)");
}

// A missing file reads as an empty string, so callers that must tell missing from empty have to
// check for existence as well.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Holds positions but no scales.
const char* const CUSTOM = R"({"left":[100,100],"right":[300,100],"jump":[700,120],"fire":[820,300]})";

// The real editor over the practice ground (the demo pack's pictures and a fixture map), in a writable
// directory of its own.
class ControlLayoutSceneTest : public level_test::LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        // Set before anything opens, so that the layout and the profile are read and written in
        // the temporary directory.
        ASSERT_TRUE(engine::FileUtils::getInstance().setWritablePath(writable.path()));
        Lirana::BackKeyUtils::attachToNotification();  // as the application does at launch
        // The sink captures the fixture, which is why TearDown clears it before the fixture's
        // members are destroyed.
        GameTrace::setSink([this](const std::string& e) { trace.push_back(e); });
    }
    void TearDown() override {
        GameTrace::setSink(nullptr);
        // These references would keep the old scene and editor alive after the replacement below.
        editorLayer = nullptr;
        editorScene = nullptr;
        director.director().replaceScene(engine::Scene::create());
        director.step(2);
        // The managers go after the scene, because the editor still has its practice level
        // registered with the level manager until it is destroyed. Freeing them also lets the next
        // test start from fresh instances.
        LevelManager::freeInstance();
        ProfileManager::freeInstance();
        Lirana::BackKeyUtils::freeInstance();
        InterScene::resetShownScreen();
        LevelFixture::TearDown();
    }
    void open(const std::string& map = practiceGround()) {
        dir.write(ControlLayoutScene::PRACTICE_MAP, map);
        // Each time: the way out of an editor swaps the sheets.
        for (const char* sheet : {"game.plist", "ui.plist"})
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
        editorScene = ControlLayoutScene::createScene();
        // A failed fatal assertion in a helper leaves only the helper; the calling test carries
        // on.
        ASSERT_TRUE(editorScene);
        director.director().replaceScene(editorScene);
        // The replacement takes effect with this step, and the current instance below is looked up
        // through the running scene.
        director.step(1);
        editorLayer = engine::RefPtr<ControlLayoutScene>(ControlLayoutScene::getCurrentInstance());
        ASSERT_TRUE(editorLayer);
    }
    // Held: once it leaves, the editor is no longer the running scene's.
    ControlLayoutScene::Impl& editor() const { return editorLayer->impl(); }
    GameDriver* practiceDriver() const { return editorLayer->getMapLayer()->getDriver(); }
    static Vec2 centreOf(engine::Node* node) {
        // The middle of the node in its own coordinates, before conversion; the conversion then
        // accounts for the position and scale of the node and its parents.
        const engine::Size s = node->getContentSize();
        return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    void press(const std::string& caption) {
        Lirana::TiledButton* b = editor().button(caption);
        ASSERT_TRUE(b) << caption;
        input.tap(centreOf(b));
    }
    void dragMarker(CustomControlHandle::Control c, Vec2 by) {
        // The marker's position is used directly as a touch point, which holds as long as its
        // parent's coordinates match those of the screen.
        const Vec2 from = editor().marker(c)->getPosition();
        input.drag(from, from + by, 4, 1);
    }
    std::string configPath() const { return writable.file(CustomControlHandle::CONFIG_FILE); }
    bool hasAlert() const {
        // Looks at direct children of the scene, so a dialog placed deeper would not be found.
        for (const auto& child : editorScene->getChildren())
            if (dynamic_cast<AlertDialog*>(child.get())) return true;
        return false;
    }
    // Counts exact matches: "save 0" does not count a save that ended with another code.
    size_t traced(const std::string& e) const { return size_t(std::count(trace.begin(), trace.end(), e)); }

    testing_support::TempDir writable;
    testing_support::InputInjector input;
    engine::RefPtr<engine::Scene> editorScene;
    engine::RefPtr<ControlLayoutScene> editorLayer;
    std::vector<std::string> trace;
};

Coords defaults() {
    Coords c;
    CustomControlHandle::loadDefaultConfig(c);
    return c;
}

TEST_F(ControlLayoutSceneTest, SaveCancelResetAndBackDoWhatTheyCaption) {
    struct Case {
        const char* name;
        const char* before;  // "control.cfg" at the start; nullptr: none
        std::function<void()> steps;
        std::optional<Coords> saved;  // none: the file stays byte for byte
    };
    Coords dragged = defaults();
    // The default place of the jump control is (880, 80), so the drag by (-400, 220) ends at (480,
    // 300).
    dragged.position[CustomControlHandle::JUMP] = Vec2(480, 300);
    const Case cases[] = {
        {"drag, TRY, SAVE saves the dragged place", nullptr,
         [this] {
             dragMarker(CustomControlHandle::JUMP, Vec2(-400, 220));
             press("TRY");
             press("SAVE");
         },
         dragged},
        {"RESET, CANCEL leaves the file", CUSTOM,
         [this] {
             press("RESET");
             press("CANCEL");
         },
         std::nullopt},
        {"RESET, SAVE writes the default", CUSTOM,
         [this] {
             press("RESET");
             press("SAVE");
         },
         defaults()},
        {"back is CANCEL", CUSTOM,
         [this] {
             dragMarker(CustomControlHandle::FIRE, Vec2(-100, 0));
             input.pressKey(engine::KeyCode::BACK);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        // The cases share one directory, so the file left by the case before has to go first.
        std::filesystem::remove(configPath());
        if (c.before) writable.write(CustomControlHandle::CONFIG_FILE, c.before);
        // Taken before the editor opens, so that even a write made on opening would be noticed.
        const std::string bytes = readFile(configPath());
        open();
        c.steps();
        EXPECT_TRUE(editor().isLeaving()) << c.name;
        if (c.saved) {
            Coords read;
            // Compared as a loaded layout rather than as text, so the exact form of the file does
            // not matter.
            CustomControlHandle::loadConfig(read);
            EXPECT_EQ(read, *c.saved) << c.name << ": " << readFile(configPath());
        } else {
            EXPECT_EQ(readFile(configPath()), bytes) << c.name;
            // An empty file and a missing one read the same, so existence is compared separately.
            EXPECT_EQ(c.before != nullptr, std::filesystem::exists(configPath())) << c.name;
        }
        director.advance(2.0f);  // the way out runs to its end before the next case opens
    }
}

TEST_F(ControlLayoutSceneTest, SaveCancelAndBackTogetherLeaveOnce) {
    open();
    press("SAVE");
    press("CANCEL");
    input.pressKey(engine::KeyCode::BACK);
    // The first way out wins: the cancel and the back key that follow must neither save again nor
    // start a second exit.
    EXPECT_EQ(traced("save 0"), 1u);
    EXPECT_TRUE(editor().isLeaving());
}

TEST_F(ControlLayoutSceneTest, AGripScalesItsControlWithinItsRange) {
    open();
    const auto LEFT = CustomControlHandle::LEFT;
    const Vec2 centre = editor().marker(LEFT)->getPosition();
    const Vec2 grip = editor().grip(LEFT)->getPosition();
    input.touchDown(1, grip);
    // The scale follows the distance from the centre, so a touch 1.25 times as far out as the grip
    // gives a scale of 1.25.
    input.touchMove(1, centre + (grip - centre) * 1.25f);
    EXPECT_NEAR(editor().currentLayout().scale[LEFT], 1.25f, 0.01f);
    // Five times the distance is beyond the range and stops at the maximum; the twentieth part
    // below stops at the minimum.
    input.touchMove(1, centre + (grip - centre) * 5.0f);
    EXPECT_FLOAT_EQ(editor().currentLayout().scale[LEFT], CustomControlHandle::MAX_SCALE);
    input.touchMove(1, centre + (grip - centre) * 0.05f);
    EXPECT_FLOAT_EQ(editor().currentLayout().scale[LEFT], CustomControlHandle::MIN_SCALE);
    // The release is at the centre itself, at distance 0, and still leaves the scale at the
    // minimum.
    input.touchUp(1, centre);
    // The marker and its grip follow the scale; the other controls keep theirs.
    EXPECT_FLOAT_EQ(editor().marker(LEFT)->getScale(), 1.25f * CustomControlHandle::MIN_SCALE);
    // The grip sits half a scaled button width to the right of the centre. The extra 1.25 in the
    // marker's own scale does not enter into it.
    const float half = CustomControlHandle::MoveButtonSize.width * CustomControlHandle::MIN_SCALE / 2;
    EXPECT_NEAR(editor().grip(LEFT)->getPosition().x, centre.x + half, 0.01f);
    EXPECT_FLOAT_EQ(editor().currentLayout().scale[CustomControlHandle::RIGHT], 1);
    press("RESET");
    EXPECT_EQ(editor().currentLayout(), defaults());
}

TEST_F(ControlLayoutSceneTest, TryAndEditKeepTheLayoutBetweenThem) {
    open();
    dragMarker(CustomControlHandle::JUMP, Vec2(-300, 200));
    // Read after the other drag, so the start of this one is where the grip really is.
    const Vec2 grip = editor().grip(CustomControlHandle::FIRE)->getPosition();
    const Vec2 centre = editor().marker(CustomControlHandle::FIRE)->getPosition();
    input.drag(grip, centre + (grip - centre) * 1.5f, 4, 1);
    const Coords edited = editor().currentLayout();
    // If the drags had no effect, the comparisons below would hold for the defaults and prove
    // nothing.
    ASSERT_NE(edited, defaults());
    press("TRY");
    ASSERT_TRUE(editor().isTrying());
    EXPECT_EQ(editor().handle()->getCoords(), edited);
    // The label names the mode that a press leads to, so it reads "EDIT" while trying.
    EXPECT_EQ(editor().modeLabel()->getString(), "EDIT");
    EXPECT_FALSE(editor().button("RESET")->isVisible());
    // Markers exist only while editing. EDIT makes them again from the kept layout, which is why
    // the position is checked once more after it.
    EXPECT_EQ(editor().marker(CustomControlHandle::JUMP), nullptr);
    press("EDIT");
    EXPECT_FALSE(editor().isTrying());
    EXPECT_EQ(editor().currentLayout(), edited);
    EXPECT_EQ(editor().marker(CustomControlHandle::JUMP)->getPosition(), edited.position[CustomControlHandle::JUMP]);
    EXPECT_EQ(editor().modeLabel()->getString(), "TRY");
}

TEST_F(ControlLayoutSceneTest, TheLiveControlsSteerThePracticeHeroInTryModeOnly) {
    open();
    director.advance(2.0f);  // past the entrance
    press("TRY");
    // The position comes from the live controls, so the touch lands on the button wherever the
    // layout puts it.
    input.touchDown(1, editor().handle()->getJumpButtonPosition());
    input.touchUp(1, editor().handle()->getJumpButtonPosition());
    EXPECT_EQ(traced("jump"), 1u);
    press("EDIT");
    // The jump made in try mode would otherwise still be counted.
    trace.clear();
    input.tap(defaults().position[CustomControlHandle::JUMP] + Vec2(0, 200), 1);  // no control there now
    EXPECT_EQ(traced("jump"), 0u);
}

TEST_F(ControlLayoutSceneTest, AFailedSaveKeepsTheEditorOpenWithAnAlertAndTheOldFile) {
    // Tests run as root, so the write is made to fail by a directory where the file would go.
    std::filesystem::create_directory(configPath());
    // An empty directory could simply be removed to make room. The file inside prevents that, and
    // its content later shows that nothing was disturbed.
    writable.write(std::string(CustomControlHandle::CONFIG_FILE) + "/keep", "x");
    open();
    dragMarker(CustomControlHandle::JUMP, Vec2(-100, 100));
    press("SAVE");
    // A failed save reports a code other than 0, and the editor stays so that the layout is not
    // lost.
    EXPECT_NE(editor().savedCode(), 0);
    EXPECT_FALSE(editor().isLeaving());
    EXPECT_TRUE(hasAlert());
    EXPECT_TRUE(std::filesystem::is_directory(configPath()));
    EXPECT_EQ(readFile(writable.file(std::string(CustomControlHandle::CONFIG_FILE) + "/keep")), "x");
    // With the way clear the same layout saves.
    std::filesystem::remove_all(configPath());
    // Called directly rather than through a tap, since the alert from the failed save has not been
    // dismissed.
    editor().onButtonSave();
    EXPECT_EQ(editor().savedCode(), 0);
    Coords read;
    CustomControlHandle::loadConfig(read);
    // The default (880, 80) moved by (-100, 100), so the drag made before the failed save is still
    // in the layout.
    EXPECT_EQ(read.position[CustomControlHandle::JUMP], Vec2(780, 180));
}

TEST_F(ControlLayoutSceneTest, ThePracticeIsNoAttempt) {
    ProfileManager::getInstance()->getGold().setValue(25);
    // Puts a profile with known gold on disk, so there are bytes to compare once the practice is
    // over.
    ASSERT_EQ(ProfileManager::getInstance()->save(), 0);
    const std::string profile = readFile(writable.file(ProfileManager::FILE_NAME));
    open();
    LevelProperty* level = LevelManager::getInstance()->getCurrentLevel();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->getId(), ControlLayoutScene::PRACTICE_ID);
    EXPECT_EQ(level->getFilename(), ControlLayoutScene::PRACTICE_MAP);
    EXPECT_EQ(level->getEgg(), "hud-egg");
    WorldProperty* first = LevelManager::getInstance()->getWorlds().front().get();
    EXPECT_EQ(level->getWorld(), first);
    // Taken before the practice, because the practice level belongs to the first world and
    // reaching its end must not unlock anything there.
    const int unlocked = first->getUnlockedLevelCount();

    director.advance(4.0f);  // the entrance and twice the map's clock
    EXPECT_EQ(PlayerManager::getInstance()->getOutcome(), PlayerManager::Outcome::PLAYING);
    // The clock still shows its full 2 s after 4 s of play, so it does not run at all.
    EXPECT_FLOAT_EQ(practiceDriver()->getTimeLeft(), 2);
    // As many deaths as a player has lives at the start. After each one the hero has to be back in
    // play.
    for (int death = 0; death < PlayerManager::START_LIVES; ++death) {
        practiceDriver()->beTouched();
        director.advance(3.5f);
        ASSERT_EQ(practiceDriver()->getState(), GameDriver::STATE_NORMAL) << "death " << death;
    }
    director.advance(2.0f);
    const float start = practiceDriver()->getHeroBody()->GetPosition().x;
    input.keyDown(engine::KeyCode::D);  // onto the level end
    director.advance(2.0f);
    input.keyUp(engine::KeyCode::D);
    // Gives a departure or a dialog started by the level end time to appear before the checks.
    director.advance(7.0f);
    EXPECT_GT(practiceDriver()->getHeroBody()->GetPosition().x, start + 6);  // past the end button
    EXPECT_NE(practiceDriver()->getState(), GameDriver::STATE_DEPARTING);
    EXPECT_EQ(PlayerManager::getInstance()->getOutcome(), PlayerManager::Outcome::PLAYING);
    for (const char* dialog : {"dialog saveme", "dialog lose", "dialog win"}) EXPECT_EQ(traced(dialog), 0u) << dialog;

    press("CANCEL");
    director.step(30);
    EXPECT_EQ(first->getUnlockedLevelCount(), unlocked);
    EXPECT_EQ(readFile(writable.file(ProfileManager::FILE_NAME)), profile);
    // The test's own references have to go too, or the editor and its practice level would outlive
    // the scene.
    editorLayer = nullptr;
    editorScene = nullptr;
    director.director().replaceScene(engine::Scene::create());
    director.step(2);
    EXPECT_EQ(LevelManager::getInstance()->getCurrentLevel(), nullptr);  // the practice record went with it
}

}  // namespace
