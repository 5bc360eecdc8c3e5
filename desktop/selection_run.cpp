/*
 * Prepares and observes runs that open on the menu or the level selection. installProfile checks a
 * plain JSON file, lays it over the player's profile and saves it, before the application starts.
 * The two factories build the first screen and request exit code 2 when it cannot be made. fields
 * looks at the running scene, finds the screen, dialog and alert by the types of its direct
 * children, and answers them with the world, level and balance as JSON members.
 */
#include "desktop/selection_run.hpp"

#include <cstdio>
#include <filesystem>

#include "app/game_application.hpp"
#include "app/inter_scene.hpp"
#include "data/encrypted_user_default.hpp"
#include "data/json_utils.hpp"
#include "data/profile_manager.hpp"
#include "data/value_map_utils.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/core/director.hpp"
#include "engine/platform/run_loop.hpp"
#include "engine/scene/label.hpp"
#include "game/driver/main_game_scene.hpp"
#include "hud/controls/control_layout_scene.hpp"
#include "progression/level_manager.hpp"
#include "screens/achievements/achievements_scene.hpp"
#include "screens/alert_dialog.hpp"
#include "screens/levels/level_scene.hpp"
#include "screens/levels/prepare_scene.hpp"
#include "screens/levels/prepare_shop_layer.hpp"
#include "screens/lose_layer.hpp"
#include "screens/menu/credits_scene.hpp"
#include "screens/menu/menu_scene.hpp"
#include "screens/menu/settings_layer.hpp"
#include "screens/menu/story_scene.hpp"
#include "screens/missions_layer.hpp"
#include "screens/noel_result_layer.hpp"
#include "screens/pause_layer.hpp"
#include "screens/save_me_layer.hpp"
#include "screens/win_layer.hpp"

namespace desktop {

namespace {

using Lirana::ValueMapUtils;

// A fixture is a few kilobytes; anything near this is not one.
constexpr size_t MAX_PROFILE_BYTES = size_t{1} << 20;

// The current value is the fallback, so a key missing from the file leaves the balance as it was.
void setAmount(EncryptedInt& target, const DataMap& root, const char* key) {
    target.setValue(ValueMapUtils::tryGetInt(key, root, target.getValue()));
}

// Answers null for a missing key and for a value of another type, so callers treat both alike. The
// pointer leads into root and is good only while root lives.
const DataMap* mapAt(const DataMap& root, const char* key) {
    const DataValue* v = ValueMapUtils::find(key, root);
    return v && v->getType() == DataValue::Type::MAP ? &v->asValueMap() : nullptr;
}

// Lays the file over the loaded profile instead of starting from an empty one, so a fixture needs
// to name only what it changes.
void applyPlainProfile(const DataMap& root) {
    ProfileManager* profile = ProfileManager::getInstance();
    setAmount(profile->getGold(), root, "gold");
    setAmount(profile->getCash(), root, "cash");
    setAmount(profile->getPowerPoints(), root, "pp");
    // Pickups are merged one by one: those not named keep their amount, and an entry that is not a
    // number is skipped.
    if (const DataMap* pickups = mapAt(root, "pickups"))
        for (const auto& [name, amount] : *pickups)
            if (amount.isNumber()) profile->setPickupAmount(name, amount.asInt());
    // Worlds and achievements are replaced whole, unlike the pickups: a file with one world leaves
    // the records of just that world.
    if (const DataMap* worlds = mapAt(root, "worlds")) profile->getWorldRecords() = *worlds;
    if (const DataMap* achievements = mapAt(root, "achievements")) profile->getAchievementRecords() = *achievements;
    profile->setAds(ValueMapUtils::tryGetBool("ads", root, profile->getAds()));
    profile->setMusic(ValueMapUtils::tryGetBool("music", root, profile->getMusic()));
    profile->setSounds(ValueMapUtils::tryGetBool("sounds", root, profile->getSounds()));
    profile->setShared(ValueMapUtils::tryGetBool("fbshared", root, profile->getShared()));
    profile->setTweeted(ValueMapUtils::tryGetBool("twshared", root, profile->getTweeted()));
}

// The layer a known screen puts at the top of its scene.
std::string screenOf(engine::Scene* scene) {
    // The first child of a known type decides. A scene with none of them is "other", and no scene
    // at all is "none".
    if (!scene) return "none";
    // The loading scene is recognised by its own type, so it is tested before the children are
    // looked at.
    if (dynamic_cast<InterScene*>(scene)) return "loading";
    for (const auto& child : scene->getChildren()) {
        engine::Node* n = child.get();
        if (dynamic_cast<LevelScene*>(n)) return "levels";
        if (dynamic_cast<PrepareScene*>(n)) return "prepare";
        if (dynamic_cast<MainGameScene*>(n)) return "game";
        if (dynamic_cast<MenuScene*>(n)) return "menu";
        if (dynamic_cast<ControlLayoutScene*>(n)) return "controls";
        if (dynamic_cast<StoryScene*>(n)) return "story";
        if (dynamic_cast<CreditsScene*>(n)) return "credits";
        if (dynamic_cast<AchievementsScene*>(n)) return "achievements";
    }
    return "other";
}

// Null means a dialog that has no name here, and openDialogs then passes over it. A new dialog has
// to be added to this list to be reported.
const char* dialogName(engine::Node* n) {
    if (dynamic_cast<PauseLayer*>(n)) return "pause";
    if (dynamic_cast<SaveMeLayer*>(n)) return "saveme";
    if (dynamic_cast<WinLayer*>(n)) return "win";
    if (dynamic_cast<LoseLayer*>(n)) return "lose";
    if (dynamic_cast<NoelResultLayer*>(n)) return "noel";
    if (dynamic_cast<MissionsLayer*>(n)) return "missions";
    return nullptr;
}

// The open dialog drawn on top (the missions dialog over the win dialog), and the open alert's text.
void openDialogs(engine::Scene* scene, std::string& dialog, std::string& alert) {
    // Without a scene both strings stay as the caller passed them, which is empty in fields.
    if (!scene) return;
    int dialogZ = 0;
    for (const auto& child : scene->getChildren()) {
        engine::Node* n = child.get();
        if (auto* d = dynamic_cast<DialogLayer*>(n); d && !d->isClosing()) {
            const char* name = dialogName(n);
            // The first named dialog is taken whatever its order, later ones only when they are at
            // least as high. With win at 5 and missions at 5 after it, missions is reported, as
            // the later child is drawn over an equal one.
            if (name && (dialog.empty() || n->getLocalZOrder() >= dialogZ)) {
                dialog = name;
                dialogZ = n->getLocalZOrder();
            }
        }
        // Settings count only when no dialog has been found yet. They leave dialogZ at 0, so a
        // named dialog further on with an order of 0 or more still replaces them.
        if (auto* s = dynamic_cast<SettingsLayer*>(n); s && !s->isClosing() && dialog.empty()) dialog = "settings";
        // An alert being dismissed no longer counts. If several are open, the last child's text is
        // kept.
        if (auto* a = dynamic_cast<AlertDialog*>(n); a && !a->isDismissing() && a->getMessageLabel())
            alert = a->getMessageLabel()->getString();
    }
}

// Prefers the world the level selection is showing, which can differ from that of the current
// level. Otherwise it falls back to the current level's world, and to null when there is no level
// manager or no current level.
WorldProperty* shownWorld(engine::Scene* scene) {
    if (scene)
        for (const auto& child : scene->getChildren())
            if (auto* levels = dynamic_cast<LevelScene*>(child.get()); levels && levels->getWorld())
                return levels->getWorld();
    LevelManager* levels = LevelManager::peekInstance();
    LevelProperty* level = levels ? levels->getCurrentLevel() : nullptr;
    return level ? level->getWorld() : nullptr;
}

}  // namespace

// Answers an empty string on success, else the reason. The file is read, parsed and checked to be
// an object before the profile is touched, so a bad file changes nothing.
std::string SelectionRun::installProfile(const std::string& path) {
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(path, ec).string();
    // The limit is 1 << 20, or 1048576 bytes; a read that fails is reported with the reason the
    // file layer gives.
    engine::FileRead read = engine::FileUtils::getInstance().byteSource().readFile(absolute, MAX_PROFILE_BYTES);
    if (!read.ok()) return "cannot read the profile " + path + ": " + read.problem(MAX_PROFILE_BYTES);
    DataValue value;
    Lirana::JsonParseError error;
    // The view points straight at the bytes that were read, so read has to stay alive until the
    // parse is done.
    if (!Lirana::JsonUtils::parse(std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()),
                                  value, &error))
        return path + " is not JSON";
    if (value.getType() != DataValue::Type::MAP) return path + ": the profile is not an object";
    const DataMap& root = value.asValueMap();
    applyPlainProfile(root);
    // save answers 0 on success. The current world below is written only after that.
    if (ProfileManager::getInstance()->save() != 0) return "cannot save the profile from " + path;
    // The chosen world is kept in the user defaults and not in the profile, so it is saved
    // separately. A value that is not a string is ignored.
    if (const DataValue* world = ValueMapUtils::find(LevelScene::CURRENT_WORLD_KEY, root); world && world->isString())
        EncryptedUserDefault::saveString(LevelScene::CURRENT_WORLD_KEY, world->asString());
    return {};
}

// The loading scene is given the interface sheets, then the selection is built by the inner
// factory.
SceneFactory SelectionRun::levelsThroughLoading() {
    return [] {
        SceneFactory scene = []() -> engine::RefPtr<engine::Scene> {
            engine::RefPtr<engine::Scene> built = LevelScene::createScene(false);
            if (!built) {
                std::fprintf(stderr, "cannot open the level selection (see the log above)\n");
                engine::RunLoop::requestExit(2);
            }
            return built;
        };
        return engine::RefPtr<engine::Scene>(
            InterScene::create(scene, GameApplication::getBatchList("ui"), {}, std::string()));
    };
}

// Builds the menu directly, with no loading scene in between, so there is a single factory here
// and not two.
SceneFactory SelectionRun::menu() {
    return []() -> engine::RefPtr<engine::Scene> {
        engine::RefPtr<engine::Scene> built = MenuScene::createScene(true);
        if (!built) {
            std::fprintf(stderr, "cannot open the menu (see the log above)\n");
            engine::RunLoop::requestExit(2);
        }
        return built;
    };
}

// Reads the state at the moment of the call and changes nothing on the screen. Every key but page
// and slots is present each time, with an empty string or 0 where there is nothing to tell.
std::string SelectionRun::fields() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    DataMap out;
    out["screen"] = DataValue(screenOf(scene));
    // Without a scene the loop walks an empty list, so page and slots are left out, as they are on
    // a screen without a shop page.
    for (const auto& child : scene ? scene->getChildren() : std::vector<engine::RefPtr<engine::Node>>())
        if (auto* prepare = dynamic_cast<PrepareScene*>(child.get()); prepare && prepare->getShopPage()) {
            out["page"] = DataValue(prepare->getPageName());
            DataList slots;
            // Each slot becomes a two-element list of id and amount, which keeps the order of the
            // slots; an object would not.
            for (const auto& [id, amount] : prepare->getShopPage()->getSlotContents())
                slots.push_back(DataValue(DataList{DataValue(id), DataValue(amount)}));
            out["slots"] = DataValue(std::move(slots));
        }
    WorldProperty* world = shownWorld(scene);
    out["world"] = DataValue(world ? world->getId() : std::string());
    LevelManager* levels = LevelManager::peekInstance();
    LevelProperty* level = levels ? levels->getCurrentLevel() : nullptr;
    out["level"] = DataValue(level ? level->getId() : std::string());
    std::string dialog, alert;
    openDialogs(scene, dialog, alert);
    out["dialog"] = DataValue(dialog);
    out["alert"] = DataValue(alert);
    // The instance is tested first so that asking for the balance does not itself create a
    // profile.
    out["gems"] = DataValue(ProfileManager::hasInstance() ? ProfileManager::getInstance()->getCash().getValue() : 0);
    out["unlocked"] = DataValue(world ? world->getUnlockedLevelCount() : 0);
    std::string json = Lirana::JsonUtils::getJsonFromValue(DataValue(std::move(out)), false);
    // The members without the braces, to extend another object.
    return json.size() > 2 ? json.substr(1, json.size() - 2) : std::string();
}

}  // namespace desktop
