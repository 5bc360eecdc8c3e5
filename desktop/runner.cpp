/*
 * Turns a command line into one run of the game, a single screen or the engine showcase, and
 * answers its exit code. runRunner parses the options, checks the files they name, sets up
 * directories, seed, data key and profile, picks the first screen and passes the application to
 * runLoop. Most first screens come from two nested factories: the outer one makes the loading
 * scene, the inner one the real screen behind it. Order matters: the profile is saved only once
 * the writable directory is settled, and the singletons are freed only after the application and
 * its helpers are destroyed.
 */
#include "desktop/runner.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "app/game_application.hpp"
#include "app/inter_scene.hpp"
#include "data/game_config.hpp"
#include "data/image_manager.hpp"
#include "data/profile_manager.hpp"
#include "desktop/input_script.hpp"
#include "desktop/level_run.hpp"
#include "desktop/progress_run.hpp"
#include "desktop/runner_options.hpp"
#include "desktop/selection_run.hpp"
#include "desktop/showcase/showcase_app.hpp"
#include "desktop/ui_gallery.hpp"
#include "engine/assets/animation.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/base/random.hpp"
#include "engine/core/notification_center.hpp"
#include "engine/platform/run_loop.hpp"
#include "game/driver/main_game_scene.hpp"
#include "game/level/level_viewer_scene.hpp"
#include "game/level/map_layer.hpp"
#include "host/desktop_host.hpp"
#include "hud/controls/control_layout_scene.hpp"
#include "lirana/back_key_utils.hpp"
#include "progression/progression_catalogues.hpp"
#include "screens/achievements/achievements_scene.hpp"
#include "screens/menu/credits_scene.hpp"
#include "screens/menu/story_scene.hpp"
#include "services/native_message_utils.hpp"

namespace desktop {

namespace {

namespace fs = std::filesystem;

// The demo content the build puts beside the runner: <build>/bin/platformer and <build>/content.
std::string defaultContentDir(const std::string& program) {
    // The link in /proc names the real executable whatever argv[0] says; the program name is only
    // the fallback when the link cannot be read. Two parents are dropped: /b/bin/platformer gives
    // /b/bin, then /b, and the answer is /b/content. Whether that directory exists is left to the
    // caller.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(program, ec);
    return (exe.parent_path().parent_path() / "content").string();
}

// Answers 2, the same code a failed option parse gives, so callers can return it directly.
int usageError(const std::string& program, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), why.c_str());
    return 2;
}

// Why a file the run will write cannot be used, empty when it can. Said before the first frame: the
// rename that ends a write would replace a FIFO or a device node, and opening a FIFO waits for a reader.
std::string outputFileProblem(const std::string& path) {
    // symlink_status does not follow links, so a symbolic link is refused even when it points to a
    // regular file. A missing file is fine, since the run creates it.
    std::error_code ec;
    fs::file_type type = fs::symlink_status(path, ec).type();
    if (type != fs::file_type::not_found && type != fs::file_type::regular)
        return path + " is there and is not a regular file";
    // A bare name such as shot.png has an empty parent path, which stands for the working
    // directory.
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) parent = ".";
    if (!fs::is_directory(parent, ec)) return path + " is in no directory";
    // The directory has to be writable, not just the file, because a write ends with a rename
    // inside it.
    if (::access(parent.c_str(), W_OK) != 0) return path + " is in a directory that cannot be written";
    return {};
}

// Answers the first problem found, or an empty string. The screenshot directory may be missing.
// The existence test looks at the entry itself while is_directory follows links, so a link to a
// directory passes and a dangling link is refused.
std::string outputsProblem(const RunnerOptions& o) {
    std::string why;
    if (!o.screenshot.empty()) why = outputFileProblem(o.screenshot);
    if (why.empty() && !o.traceFile.empty()) why = outputFileProblem(o.traceFile);
    std::error_code ec;
    if (why.empty() && !o.screenshotDir.empty() && fs::exists(fs::symlink_status(o.screenshotDir, ec)) &&
        !fs::is_directory(o.screenshotDir, ec))
        why = o.screenshotDir + " is there and is not a directory";
    return why;
}

// Goes headless on request or when there is no display, so the same command line works on a
// machine without a screen. The application must outlive this call, which returns only when the
// loop ends.
int runLoop(const std::string& program, engine::Application& app, const RunnerOptions& o,
            const engine::RunSettings& settings) {
    bool headless = o.headless || !engine::RunLoop::hasDisplay();
    // Nothing ends a headless run but its frame count; say so, or it looks like a hang.
    if (headless && settings.frames < 0)
        std::fprintf(stderr, "%s: running headless until interrupted (--frames N stops after N frames)\n",
                     program.c_str());
    return headless ? engine::RunLoop::runHeadless(app, settings) : engine::RunLoop::runWindowed(app, settings);
}

// Caches and singletons go before the process ends, so the sanitizers see a clean exit.
void freeEngine() {
    // The game's own singletons go first and the engine's caches after them, with the file access
    // last. Call this only when no application, scene or run helper is left that could still reach
    // one of them.
    Lirana::BackKeyUtils::freeInstance();
    NativeMessageUtils::freeInstance();
    ProfileManager::freeInstance();
    progression::freeCatalogues();
    ImageManager::freeInstance();
    engine::NotificationCenter::freeInstance();
    engine::AudioEngine::freeInstance();
    engine::AnimationCache::freeInstance();
    engine::SpriteFrameCache::freeInstance();
    engine::TextureCache::freeInstance();
    engine::FileUtils::freeInstance();
}

// A level scene behind the loading scene with the level sheets; a map that cannot be built ends the run
// with `failureCode` (the reason is in the log).
SceneFactory levelSceneThroughLoading(const std::string& map, const std::string& background,
                                      std::function<engine::RefPtr<engine::Scene>(const std::string&)> build,
                                      int failureCode) {
    // The prefix is set at once, when the factory is made, and not when the level is built.
    MapLayer::setBackgroundPrefix(background);
    // Both lambdas capture by value, because they run long after this function has returned and
    // its parameters are gone.
    return [map, build, failureCode] {
        SceneFactory scene = [map, build, failureCode]() -> engine::RefPtr<engine::Scene> {
            engine::RefPtr<engine::Scene> built = build(map);
            if (!built) {
                std::fprintf(stderr, "cannot open %s: the level cannot be loaded (see the log above)\n", map.c_str());
                // The exit is only requested here; the null scene still goes back to the loading
                // scene, and the loop ends with this code.
                engine::RunLoop::requestExit(failureCode);
            }
            return built;
        };
        return engine::RefPtr<engine::Scene>(
            InterScene::create(scene, GameApplication::getBatchList("game"), {}, std::string()));
    };
}

// The viewer exits 1 on a bad map, a level to play 2.
SceneFactory viewerThroughLoading(const std::string& map, const std::string& background) {
    return levelSceneThroughLoading(map, background, &LevelViewerScene::createScene, 1);
}

// The control layout editor behind the loading scene with the interface and level sheets.
SceneFactory editorThroughLoading() {
    // The editor shows controls over level graphics, so the sheets of both batch lists are joined,
    // interface first.
    return [] {
        SceneFactory scene = []() -> engine::RefPtr<engine::Scene> {
            engine::RefPtr<engine::Scene> built = ControlLayoutScene::createScene();
            if (!built) {
                std::fprintf(stderr, "cannot open the control layout editor (see the log above)\n");
                engine::RunLoop::requestExit(2);
            }
            return built;
        };
        std::vector<std::string> sheets = GameApplication::getBatchList("ui");
        for (const std::string& s : GameApplication::getBatchList("game")) sheets.push_back(s);
        return engine::RefPtr<engine::Scene>(InterScene::create(scene, sheets, {}, std::string()));
    };
}

// The splash has loaded the interface already: the loading scene only bridges to the screen.
SceneFactory storyOrCreditsThroughLoading(const std::string& screen) {
    // A name other than story or achievements opens the credits, so a new screen needs its own
    // case here as well as in the option parser and in runRunner.
    return [screen] {
        SceneFactory scene = [screen]() -> engine::RefPtr<engine::Scene> {
            engine::RefPtr<engine::Scene> built = screen == "story"          ? StoryScene::createScene()
                                                  : screen == "achievements" ? AchievementsScene::createScene()
                                                                             : CreditsScene::createScene();
            if (!built) {
                std::fprintf(stderr, "cannot open the %s (see the log above)\n", screen.c_str());
                engine::RunLoop::requestExit(2);
            }
            return built;
        };
        // The sheet list is empty, so the loading scene is given nothing to load.
        return engine::RefPtr<engine::Scene>(InterScene::create(scene, {}, {}, std::string()));
    };
}

// Supplies the build step for a level that is played. It makes the map the current level, hands
// over the carried items and only then creates the scene. A map that cannot be built ends the run
// with 2.
SceneFactory levelThroughLoading(const std::string& map, const std::string& background,
                                 const std::vector<std::pair<std::string, int>>& carry) {
    // The flag sits behind a shared pointer because std::function may copy the lambda: the copies
    // then share one flag, and the const call operator can still change it.
    return levelSceneThroughLoading(
        map, background,
        [carry, carried = std::make_shared<bool>(false)](const std::string& m) {
            // The answer is ignored on purpose: a map outside the catalogue is still played, only
            // without a level record.
            ProgressRun::prepareLevel(m);
            // Once: a restart keeps what the first attempt carried.
            if (!*carried) LevelRun::carry(carry);
            *carried = true;
            return MainGameScene::createScene(ControlMode::CUSTOM, m);
        },
        2);
}

}  // namespace

// A bad option, unreadable input or unusable path answers 2 before the loop starts, and help
// answers 0. Otherwise the code is the loop's, including one set through requestExit.
int runRunner(const std::string& program, const std::vector<std::string>& args) {
    ParsedOptions parsed = parseRunnerOptions(args);
    if (!parsed.ok()) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), parsed.error.c_str(), runnerUsage(program).c_str());
        return 2;
    }
    const RunnerOptions& o = parsed.options;
    if (o.help) {
        std::fputs(runnerUsage(program).c_str(), stdout);
        return 0;
    }

    engine::FileUtils& files = engine::FileUtils::getInstance();
    std::error_code ec;
    // Everything the command line names is checked before anything is written.
    std::vector<engine::ScriptedInput> input;
    // The script is made absolute against the working directory, and it is parsed in full here, so
    // a mistake in its last line stops the run before the first frame.
    if (!o.inputScript.empty()) {
        std::optional<std::string> text = files.getStringFromFile(fs::absolute(o.inputScript, ec).string());
        if (!text) return usageError(program, "cannot read the input script " + o.inputScript);
        InputScript script = parseInputScript(*text);
        if (!script.ok()) return usageError(program, o.inputScript + ": " + script.error);
        for (const ScriptedEvent& e : script.events) input.push_back({e.frame, e.event});
    }
    if (std::string why = outputsProblem(o); !why.empty()) return usageError(program, "cannot write: " + why);
    // Only a content directory named on the command line has to exist. A missing default one is
    // passed over and the run goes on without that search path.
    std::string content = o.contentDir.empty() ? defaultContentDir(program) : o.contentDir;
    if (fs::is_directory(content, ec)) {
        // Absolute, so paths resolved once stay valid wherever they are used again.
        files.addSearchPath(fs::absolute(content, ec).lexically_normal().string());
    } else if (!o.contentDir.empty()) {
        return usageError(program, "no content directory at " + content);
    }
    // Absolute, as the content root: a relative one would move with the working directory.
    if (!o.writableDir.empty() && !files.setWritablePath(fs::absolute(o.writableDir, ec).lexically_normal().string()))
        return usageError(program, "cannot use " + o.writableDir + " as the writable directory");
    std::string writable = files.getWritablePath();
    if (writable.empty()) return usageError(program, "no writable directory");

    engine::RunSettings settings;
    settings.width = o.width;
    settings.height = o.height;
    settings.frames = o.frames;
    settings.screenshot = o.screenshot;
    settings.screenshotEvery = o.screenshotEvery;
    settings.screenshotDir = o.screenshotDir;
    settings.input = std::move(input);
    // The optional itself is tested, not its value, so --seed 0 is a real seed. Without one, each
    // run draws a fresh seed from the system.
    engine::Random::seed(o.seed ? *o.seed : std::random_device{}());
    // A refused key ends the run here, before installProfile overwrites the saved profile.
    if (!o.dataKey.empty() && !GameConfig::setDataKey(o.dataKey)) return usageError(program, "unusable --key");
    // Must follow setWritablePath, as installing saves the profile. The instance is dropped on
    // success and on failure alike.
    if (!o.profileFile.empty()) {
        std::string why = SelectionRun::installProfile(o.profileFile);
        // Loaded again once the catalogues are connected.
        ProfileManager::freeInstance();
        if (!why.empty()) return usageError(program, why);
    }

    int code;
    // The showcase wins over the game modes: the level, screen, gallery and progress options are
    // not looked at in this branch.
    if (o.showcase) {
        // The name is appended without a separator, so this relies on the writable path ending in
        // a slash.
        std::string work = writable + "showcase/";
        files.createDirectory(work);
        ShowcaseApp app(work);
        code = runLoop(program, app, o, settings);
    } else {
        // Declared before the application, so it is destroyed after it; locals go in reverse
        // order.
        host::DesktopHost host;
        host::setPort(&host);
        GameApplication app;
        if (!o.viewMap.empty()) app.setFirstScreenFactory(viewerThroughLoading(o.viewMap, o.backgroundPrefix));
        std::unique_ptr<LevelRun> level;
        if (!o.levelMap.empty() || !o.screen.empty()) {
            // Also made for a plain --screen run, since it supplies the trace, the frame callback
            // and the result line there too. The headless test is the one runLoop makes, so both
            // agree.
            level = std::make_unique<LevelRun>(o.headless || !engine::RunLoop::hasDisplay());
            if (!o.traceFile.empty() && !level->openTrace(o.traceFile))
                return usageError(program, "cannot write the trace file " + o.traceFile);
            // The parser admits six screen names; five are matched here, which leaves controls for
            // the last branch.
            app.setFirstScreenFactory(o.screen.empty() ? levelThroughLoading(o.levelMap, o.backgroundPrefix, o.carry)
                                      : o.screen == "levels" ? SelectionRun::levelsThroughLoading()
                                      : o.screen == "story" || o.screen == "credits" || o.screen == "achievements"
                                          ? storyOrCreditsThroughLoading(o.screen)
                                      : o.screen == "menu" ? SelectionRun::menu()
                                                           : editorThroughLoading());
            // A replay runs on while its script has lines, past the end of a level.
            if (!settings.input.empty()) level->setLastInputFrame(settings.input.back().frame);
            // Captures the pointer by reference, which holds because the loop runs inside this
            // block while the pointer is alive.
            settings.onFrame = [&level](int frame) { level->onFrame(frame); };
        }
        std::unique_ptr<GalleryRun> gallery;
        // The parser refuses --gallery together with --level or --screen, so this cannot replace a
        // frame callback set above.
        if (o.gallery) {
            gallery = std::make_unique<GalleryRun>();
            if (!o.traceFile.empty() && !gallery->openTrace(o.traceFile))
                return usageError(program, "cannot write the trace file " + o.traceFile);
            app.setFirstScreenFactory(gallery->sceneFactory());
            settings.onFrame = [&gallery](int frame) { gallery->onFrame(frame); };
        }
        // With a level or screen, the same two answers are printed after the loop instead, so they
        // describe the profile as the play left it.
        if (o.levelMap.empty() && o.screen.empty() && !o.gallery && (o.progress || !o.openWorld.empty())) {
            // Answered once the game has started up (search paths, profile), then the run ends.
            app.setFirstScreenFactory([o]() -> engine::RefPtr<engine::Scene> {
                if (!o.openWorld.empty()) std::printf("%s\n", ProgressRun::openWorldLine(o.openWorld).c_str());
                if (o.progress) std::printf("%s\n", ProgressRun::progressLine().c_str());
                std::fflush(stdout);
                engine::RunLoop::requestExit(0);
                return engine::Scene::create();
            });
        }
        // Has to come before the loop, in which the application starts and the first screen is
        // built.
        progression::connectProfile();
        settings.title = GameApplication::TITLE;
        code = runLoop(program, app, o, settings);
        // A failed run prints no result line, so a script can take the line as a sign of code 0.
        // Exactly one of the two helpers exists here.
        if ((level || gallery) && code == 0) {
            std::printf("%s\n", (level ? level->resultLine() : gallery->resultLine()).c_str());
            if (level && !o.openWorld.empty()) std::printf("%s\n", ProgressRun::openWorldLine(o.openWorld).c_str());
            if (level && o.progress) std::printf("%s\n", ProgressRun::progressLine().c_str());
            std::fflush(stdout);
        }
        // The port holds the address of a local object, so it is cleared before that object goes
        // out of scope.
        host::setPort(nullptr);
    }
    // Both branches have closed by now, so the application, the helpers and their scenes no longer
    // hold on to the singletons.
    freeEngine();
    return code;
}

}  // namespace desktop
