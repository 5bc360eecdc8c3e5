#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/scene/node.hpp"
#include "hud/controls/control_commands.hpp"
#include "hud/controls/control_handle.hpp"

class CustomControlImpl;

// The four touch controls every game scene uses (left and right arrows, jump, fire) at the places the
// player chose in "control.cfg", a small JSON file in the writable directory.
class CustomControlHandle : public ControlHandle {
public:
    enum Control { LEFT = 0, RIGHT = 1, JUMP = 2, FIRE = 3, COUNT = 4 };
    static constexpr const char* NAMES[COUNT] = {"left", "right", "jump", "fire"};
    static constexpr const char* CONFIG_FILE = "control.cfg";
    static constexpr float MIN_SCALE = 0.6f, MAX_SCALE = 1.6f;

    // Each control's centre (design units) and its size factor (1 as designed).
    struct Coords {
        std::array<engine::Vec2, COUNT> position{};
        std::array<float, COUNT> scale{1, 1, 1, 1};
        bool operator==(const Coords&) const = default;
    };

    // Touch zones at scale 1.
    static const engine::Size MoveButtonSize;
    static const engine::Size JumpButtonSize;
    static const engine::Size FireButtonSize;
    static engine::Size zoneSize(Control c);

    // The layout of "control.cfg" (the default one where it says nothing usable).
    static engine::RefPtr<CustomControlHandle> create(engine::Node* parent, ControlCommands commands = {});
    // The given layout; the file is not read.
    static engine::RefPtr<CustomControlHandle> create(engine::Node* parent, const Coords& coords,
                                                      ControlCommands commands = {});
    ~CustomControlHandle() override;

    engine::Vec2 getRightButtonPosition() const override;
    engine::Vec2 getJumpButtonPosition() const override;
    engine::Vec2 getFireButtonPosition() const override;
    const Coords& getCoords() const { return _coords; }
    CustomControlImpl* getImpl() const { return _impl.get(); }

    // Writes the layout through a temporary file: the answer is the write's code (0 written), and a
    // failed write leaves the old file as it was.
    static int saveConfig(const Coords& coords);
    // The file's layout: a member that is missing or not a point takes its default, centres are kept
    // inside the visible area, scales inside MIN_SCALE..MAX_SCALE (1 when absent).
    static void loadConfig(Coords& coords);
    static void loadDefaultConfig(Coords& coords);
    static std::string getDefaultConfig();
    // The layout as JSON (numbers in the C form whatever the locale): {"left":[x,y],...,"scale":{...}}.
    static std::string toJson(const Coords& coords);
    // Keeps a centre inside the visible area and a scale inside its range.
    static engine::Vec2 clampPosition(engine::Vec2 p);
    static float clampScale(float s);

private:
    CustomControlHandle() = default;

    Coords _coords;
    std::unique_ptr<CustomControlImpl> _impl;
};
