#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/scene_factory.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/scene.hpp"
#include "lirana/touch_group.hpp"

namespace desktop {

// What the gallery's elements did, in the order they did it.
struct GalleryRecord {
    std::map<std::string, int> presses;  // by button: plain, popout, tiled, multi
    int toggles = 0;
    bool toggleOn = true;
    bool groupOn = true;
    float slider = 0;
    std::vector<std::string> answers;  // of the alerts: positive, negative, cancel
    int backs = 0;
    int depth = 0;  // of the back-key stack, as last seen
    std::string last;
    // Each event with the frame it happened in: "35 press plain".
    std::vector<std::string> events;
    int frame = 0;
    std::FILE* trace = nullptr;

    void note(const std::string& event);
};

// `--gallery`: one scene with every kind of the interface toolkit at fixed places (design units, centres):
//   plain Button (120, 480), popout Button (260, 480), TiledButton (450, 480), multi-touch Button (640, 480),
//   ToggleButton (810, 480) switching a touch group of those four; Slider 0-1 from x 120 to 416 at y 300;
//   the nine-patch card at 220 x 120 around (600, 290) and at 130 x 190 around (840, 290); "Ask" (300, 100)
//   opens a two-button alert (yes, no, cancel by back) and "Tell" (660, 100) a one-button one (OK, also
//   by back); a label at the top names the last event. Its own back entry counts presses of back.
// It ends with `RESULT {json}` like a level run: presses by button, toggles, toggle, group, slider,
// alert answers, backs and the back-key stack's depth.
class GalleryRun {
public:
    GalleryRun();
    ~GalleryRun();
    // False when the trace file cannot be opened.
    bool openTrace(const std::string& path);

    // The gallery behind the loading scene, recording into this run.
    SceneFactory sceneFactory() const;
    void onFrame(int frame);
    std::string resultLine() const;
    const GalleryRecord& record() const { return *_record; }

private:
    std::shared_ptr<GalleryRecord> _record;
};

// The gallery's layer; its elements carry the names used in the README and the tests.
class UIGallery : public engine::Layer {
public:
    static engine::RefPtr<engine::Scene> createScene(std::shared_ptr<GalleryRecord> record);

    void onEnter() override;
    void onExit() override;

private:
    explicit UIGallery(std::shared_ptr<GalleryRecord> record) : _record(std::move(record)) {}
    bool build();
    void addButtons();
    void addToggleAndSlider();
    void addCards();
    void addAlertOpeners();
    void addCaption(const std::string& text, float x, float y);
    void note(const std::string& event);
    void press(const std::string& button);
    void askTwo();
    void askOne();

    std::shared_ptr<GalleryRecord> _record;
    engine::RefPtr<Lirana::TouchGroup> _group;  // the four buttons
    engine::RefPtr<engine::Label> _lastLabel;
    bool _complete = true;  // every element could be made
};

}  // namespace desktop
