#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lirana/button.hpp"
#include "lirana/touch_group.hpp"
#include "mirel/components/ink_button.hpp"
#include "mirel/components/paper.hpp"

namespace Mirel::Components {

class PaperMenu;

// One row of a menu: a button with text, or a thin divider.
class PaperMenuItem : public engine::Ref {
public:
    using Callback = std::function<void(PaperMenuItem*, InkButton*)>;

    static engine::RefPtr<PaperMenuItem> create(std::string text, Callback callback, bool divider = false) {
        return engine::RefPtr<PaperMenuItem>(new PaperMenuItem(std::move(text), std::move(callback), divider));
    }
    static engine::RefPtr<PaperMenuItem> createDivider() { return create("", nullptr, true); }

    std::string text;
    bool divider = false;
    Callback callback;
    // Set when the menu is built; not owned.
    PaperMenu* menu = nullptr;
    engine::Node* node = nullptr;

private:
    PaperMenuItem(std::string t, Callback c, bool d) : text(std::move(t)), divider(d), callback(std::move(c)) {}
};

// A rounded card of rows that pops out of a point and closes when touched outside. At most one is open:
// showing one closes the other. Its rows take presses only once it has finished appearing.
class PaperMenu : public Paper, public Lirana::TouchProtocol {
public:
    using MenuItem = PaperMenuItem;
    static constexpr const char* NODE_NAME = "Mirel::Components::PaperMenu";
    static constexpr float XPADDING = 24;
    static constexpr float YPADDING = 24;
    static constexpr int SCENE_Z = 100;

    struct CreateParams {
        std::string font;
        int fontSize = 0;
        engine::Color3B textColor = engine::Color3B::BLACK;
        engine::Color3B paperColor = engine::Color3B::WHITE;
        std::vector<engine::RefPtr<MenuItem>> items;
    };

    static engine::RefPtr<PaperMenu> create(const CreateParams& params);

    void show(const engine::Vec2& position, const engine::Vec2& anchor, float duration);
    void close();
    // Closes the running scene's open menu, if any.
    static void closeCurrent();
    void refreshSize();

    bool isTouchEnabled() const override { return _group->isTouchEnabled(); }
    void setTouchEnabled(bool enabled) override { _group->setTouchEnabled(enabled); }

    engine::Node* getContent() const { return _content.get(); }
    const std::vector<engine::RefPtr<MenuItem>>& getItems() const { return _items; }
    Lirana::Button* getOutsideButton() const { return _outside.get(); }

protected:
    PaperMenu() = default;
    virtual bool init(const CreateParams& params);
    using Paper::init;

private:
    engine::RefPtr<engine::Node> makeRow(const CreateParams& params, MenuItem& item);

    engine::RefPtr<engine::Node> _content;
    std::vector<engine::RefPtr<MenuItem>> _items;
    engine::RefPtr<Lirana::TouchGroup> _group;
    engine::RefPtr<Lirana::Button> _guard;
    engine::RefPtr<Lirana::Button> _outside;
};

}  // namespace Mirel::Components
