#include "app/game_application.hpp"

#include "app/inter_scene.hpp"
#include "app/splash_scene.hpp"
#include "data/data_utils.hpp"
#include "data/profile_manager.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/core/director.hpp"
#include "engine/core/notification_center.hpp"
#include "game/components/register_components.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/visible_view.hpp"
#include "mirel/common/resources.hpp"
#include "progression/progression_catalogues.hpp"
#include "screens/menu/menu_scene.hpp"
#include "services/native_message_utils.hpp"
#include "services/native_messages.hpp"

std::map<std::string, std::vector<std::string>> GameApplication::_batchDict;
std::string GameApplication::_myPackage;

namespace {

const char* const SEARCH_PATHS[] = {"Character", "BG",       "Misc",   "Story", "UI",
                                    "Data",      "Missions", "Sounds", "fonts", "fx"};
const char* const BATCHES_FILE = "batches.json";

}  // namespace

GameApplication::GameApplication() : _firstScreen(&GameApplication::createFirstMenu) {
    _serviceAttachers.push_back(&NativeMessageUtils::attachToNotification);
}

GameApplication::~GameApplication() = default;

void GameApplication::setFirstScreenFactory(SceneFactory factory) {
    _firstScreen = factory ? std::move(factory) : SceneFactory(&GameApplication::createFirstMenu);
}

engine::RefPtr<engine::Scene> GameApplication::createFirstMenu() {
    // The splash has loaded the interface sheets already; the menu's own cover hides its build.
    return MenuScene::createScene(true);
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    // The view is the runner's window (or the headless frame), made before launch with TITLE.

    // Content folders resolve under every root already set (the runner puts the content root first).
    auto& files = engine::FileUtils::getInstance();
    const std::vector<std::string> roots = files.getSearchPaths();
    for (const char* folder : SEARCH_PATHS) {
        if (roots.empty()) files.addSearchPath(folder);
        for (const auto& root : roots) files.addSearchPath(root + folder);
    }

    for (const auto& attach : _serviceAttachers) attach();
    // Last: the screens push onto it from the first scene on.
    Lirana::BackKeyUtils::attachToNotification();
    registerComponentKinds();

    // The single-precision sixtieth, widened, as the frame interval has always been.
    director->setAnimationInterval(static_cast<double>(1.0f / 60.0f));

    Mirel::Common::initResources();

    Lirana::VisibleView::init(DESIGN_WIDTH, DESIGN_HEIGHT, DESIGN_POLICY);

    // Before the first load, so worlds and achievements read their records (the runner did it already).
    progression::connectProfile();
    // Made here, which loads it; one made before launch reads the file again now the paths are set.
    if (ProfileManager::hasInstance())
        ProfileManager::getInstance()->load();
    else
        ProfileManager::getInstance();

    NativeMessageUtils::getInstance()->addCallback(NativeMessages::PACKAGE_ID_REPLY,
                                                   &GameApplication::onPackageIdReply);
    NativeMessageUtils::sendMessage(NativeMessages::PACKAGE_ID_REQUEST, DataValue());

    auto splash = SplashScene::createScene(_firstScreen);
    if (!splash) return false;
    director->runWithScene(splash);
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::NotificationCenter::getInstance()->postNotification(PAUSED_NOTIFICATION);
    // The process may be killed in the background; a level's carried items count as stock in this save.
    if (ProfileManager::hasInstance()) ProfileManager::getInstance()->save();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    NativeMessageUtils::sendMessage(NativeMessages::GET_TAPJOY_POINTS, DataValue());
}

void GameApplication::onPackageIdReply(const DataValue& parameters) {
    if (parameters.getType() != DataValue::Type::MAP) {
        engine::logWarning("package id: the reply is not a map; ignored");
        return;
    }
    const DataMap& map = parameters.asValueMap();
    auto pid = map.find("pid");
    if (pid == map.end()) {
        _myPackage.clear();
    } else if (pid->second.getType() == DataValue::Type::STRING) {
        _myPackage = pid->second.asString();
    } else {
        engine::logWarning("package id: \"pid\" is not a string; ignored");
    }
}

std::vector<std::string> GameApplication::getBatchList(const std::string& key) {
    if (_batchDict.empty()) {
        DataValue batches = Lirana::DataUtils::readFromFile(BATCHES_FILE);
        if (batches.getType() == DataValue::Type::MAP) {
            for (const auto& [name, value] : batches.asValueMap()) {
                std::vector<std::string> sheets;
                if (value.getType() == DataValue::Type::VECTOR)
                    for (const auto& sheet : value.asValueVector()) sheets.push_back(sheet.asString());
                _batchDict[name] = std::move(sheets);
            }
        }
    }
    auto it = _batchDict.find(key);
    return it == _batchDict.end() ? std::vector<std::string>() : it->second;
}

void GameApplication::resetProcessState() {
    _batchDict.clear();
    _myPackage.clear();
}
