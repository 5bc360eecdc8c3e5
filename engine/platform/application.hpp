#pragma once

namespace engine {

// What the run loop tells the program: it has launched, it went to the background (the window lost
// focus or was minimised), it is coming back. One delegate is current at a time.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The current delegate, or null.
    static Application* getInstance();

    // Builds the first scene; false ends the run at once.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
};

}  // namespace engine
