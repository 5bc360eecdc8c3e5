#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/scene_factory.hpp"
#include "data/data_value.hpp"
#include "engine/platform/application.hpp"

// The game's entry into the engine's life cycle: configures files, services, frame and design area
// at launch, loads the profile and shows the splash; pauses and resumes around the background.
class GameApplication : public engine::Application {
public:
    static constexpr const char* TITLE = "Platformer";
    static constexpr const char* PAUSED_NOTIFICATION = ":PAUSED:";
    static constexpr float DESIGN_WIDTH = 960;
    static constexpr float DESIGN_HEIGHT = 640;
    static constexpr int DESIGN_POLICY = 1;

    // The drawing surface the game asks for: 16-bit colour without alpha, depth and stencil.
    struct SurfaceFormat {
        int red = 5, green = 6, blue = 5, alpha = 0;
        int depth = 16, stencil = 8;
    };

    // Puts one platform service under the engine's notification node at launch.
    using ServiceAttacher = std::function<void()>;

    GameApplication();
    ~GameApplication() override;

    const SurfaceFormat& getSurfaceFormat() const { return _surface; }

    // Attached at launch in the order given; the native message bridge is always first.
    void addServiceAttacher(ServiceAttacher attacher) { _serviceAttachers.push_back(std::move(attacher)); }

    // The screen the splash hands over to; unless set (or set to none), the menu in its
    // first-appearance form.
    void setFirstScreenFactory(SceneFactory factory);
    static engine::RefPtr<engine::Scene> createFirstMenu();
    const SceneFactory& getFirstScreenFactory() const { return _firstScreen; }

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The sheets of a scene key in "batches.json"; empty for an unknown key.
    static std::vector<std::string> getBatchList(const std::string& key);
    // The application's package identifier as the host gave it; empty until it answers.
    static const std::string& getMyPackage() { return _myPackage; }

    // Tests start clean.
    static void resetProcessState();

private:
    static void onPackageIdReply(const DataValue& parameters);

    SurfaceFormat _surface;
    std::vector<ServiceAttacher> _serviceAttachers;
    SceneFactory _firstScreen;

    static std::map<std::string, std::vector<std::string>> _batchDict;
    static std::string _myPackage;
};
