/*
 * Builds the surroundings for start-up tests: temporary content, a recording image catalogue, a
 * test host and a director that tests step by hand. The constructor first resets the process-wide
 * singletons, then writes the content and points the file utilities, host port and image groups at
 * its own members. The destructor resets again while those members still exist, so the host port
 * does not keep pointing at a destroyed host. In between, tests may change the batch list, search
 * paths or screen.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_application.hpp"
#include "app/image_groups.hpp"
#include "app/inter_scene.hpp"
#include "data/image_manager.hpp"
#include "data/profile_manager.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/image.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "host/test_host.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/visible_view.hpp"
#include "services/native_message_utils.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/temp_dir.hpp"

namespace app_testing {

// Remembers every call the scene switches make on the image catalogue.
class RecordingImageGroups : public ImageGroups {
public:
    // Tests compare these texts whole and in order, for example "unload all" followed by "load
    // ui".
    void unloadAllImages() override { calls.push_back("unload all"); }
    void loadImages(const std::string& group) override { calls.push_back("load " + group); }
    std::vector<std::string> calls;
};

// A small content tree on disk (sheets "ui.plist" and "game.plist", the loading icon, the splash
// picture, "batches.json"), a writable directory, the test host and a hand-stepped director. Every
// process-wide piece the start-up touches is made clean before and after.
class AppFixture {
public:
    static constexpr int ICON_SIZE = 40;

    AppFixture();
    ~AppFixture();

    void writeBatches(const std::string& json) const;
    void removeBatches() const;
    // Search paths as the launch sets them: the content root, then its folders.
    void useContentFolders() const;
    // Frame size and the visible area of the design for that screen.
    void useScreen(float width, float height, int policy = 1) const;

    // Members are built before the constructor's body, so the first reset runs with the director
    // already in place. They are destroyed in reverse order: the director goes first and the
    // directories last.
    testing_support::TempDir content;
    testing_support::TempDir writable;
    host::TestHost host;
    // Shared with ImageGroups::set(), so tests can read the recorded calls while the game code
    // uses the same object.
    std::shared_ptr<RecordingImageGroups> groups = std::make_shared<RecordingImageGroups>();
    testing_support::ManualDirector director;
};

namespace detail {

// Describes a sheet with a single 8 by 8 frame at the origin. Both names go in unescaped, so they
// must not contain XML characters such as & or <.
inline std::string sheet(const std::string& frame, const std::string& texture) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key><dict><key>)" + frame +
           "</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict></dict><key>metadata</key><dict>"
           "<key>format</key><integer>2</integer><key>textureFileName</key><string>" +
           texture + "</string></dict></dict></plist>";
}

inline void writePicture(const testing_support::TempDir& dir, const std::string& name, int w, int h, uint8_t shade) {
    // The cast makes the whole product a size_t. An 8 by 8 picture takes 256 bytes, all 255 until
    // the loop sets the first byte of each pixel to the shade, which tells the pictures apart.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 255);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = shade;
    auto image = engine::Image::createWithPixels(w, h, std::move(rgba));
    // The name may include a folder, as in "UI/ui.png", which must exist before the picture is
    // saved.
    std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
    image->saveToFile(dir.file(name));
}

inline void resetProcess() {
    Lirana::BackKeyUtils::freeInstance();
    NativeMessageUtils::freeInstance();
    ProfileManager::freeInstance();
    ImageManager::freeInstance();
    GameApplication::resetProcessState();
    InterScene::resetShownScreen();
    // This and the port reset at the end take the fixture's own objects out of global reach, which
    // matters when the fixture is about to be destroyed.
    ImageGroups::set(nullptr);
    engine::SpriteFrameCache::freeInstance();
    engine::TextureCache::freeInstance();
    engine::FileUtils::freeInstance();
    host::setPort(nullptr);
}

}  // namespace detail

inline AppFixture::AppFixture() {
    // Must come before the set-up below, which it would otherwise undo.
    detail::resetProcess();
    content.write("UI/ui.plist", detail::sheet("ui/star", "ui.png"));
    content.write("Misc/game.plist", detail::sheet("char-idle", "game.png"));
    content.write("UI/mirelres.plist", detail::sheet("mirel/circle", "mirelres.png"));
    detail::writePicture(content, "UI/ui.png", 8, 8, 10);
    detail::writePicture(content, "Misc/game.png", 8, 8, 20);
    detail::writePicture(content, "UI/mirelres.png", 8, 8, 30);
    detail::writePicture(content, "UI/ico-loading0.png", ICON_SIZE, ICON_SIZE, 40);
    detail::writePicture(content, "BG/splash-960.png", 96, 64, 50);
    writeBatches(R"({"ui": ["ui.plist"], "game": ["game.plist"]})");

    auto& files = engine::FileUtils::getInstance();
    // Only the root is searched at this point. Finding "ui.plist" without its folder takes
    // useContentFolders() or a launch.
    files.setSearchPaths({content.path()});
    files.setWritablePath(writable.path());
    host::setPort(&host);
    ImageGroups::set(groups);
    useScreen(960, 640);
}

inline AppFixture::~AppFixture() { detail::resetProcess(); }

inline void AppFixture::writeBatches(const std::string& json) const { content.write("UI/batches.json", json); }

inline void AppFixture::removeBatches() const { std::filesystem::remove(content.file("UI/batches.json")); }

inline void AppFixture::useContentFolders() const {
    auto& files = engine::FileUtils::getInstance();
    // The folder is appended without a separator, so content.path() has to end with one.
    for (const char* folder : {"UI", "Misc", "BG"}) files.addSearchPath(content.path() + folder);
}

inline void AppFixture::useScreen(float width, float height, int policy) const {
    // The frame size goes first, since the visible area depends on it.
    director.director().setFrameSize(engine::Size(width, height));
    Lirana::VisibleView::init(960, 640, policy);
}

}  // namespace app_testing
