/*
 * Turns an element's record into one of three button kinds, by choosing a factory from the picture
 * keys present and passing on the flags read from the record. The methods share no state, and each
 * tests its file key before its frame key, so a record with both takes the file. Plain and tiled
 * buttons receive their touch mode as the type of an empty delegate, toggle buttons as a bool.
 */
#include "lirana/button_inflaters.hpp"

#include "data/value_map_utils.hpp"

namespace Lirana {

using engine::RefPtr;

namespace {

bool has(const DataMap& element, const char* key) { return ValueMapUtils::find(key, element) != nullptr; }

std::string text(const DataMap& element, const char* key) { return ValueMapUtils::tryGetString(key, element, ""); }

bool multitouch(const DataMap& element) { return ValueMapUtils::tryGetBool("multitouch", element, false); }

}  // namespace

RefPtr<Button> ButtonInflaters::inflateButton(const DataMap& element) {
    const bool popout = ValueMapUtils::tryGetBool("popout", element, false);
    const bool multi = multitouch(element);
    // The factory comes in as a generic lambda because its second argument has one of two delegate
    // types, which one function pointer type could not cover.
    auto build = [&](auto factory, const std::string& picture) -> RefPtr<Button> {
        if (multi) return factory(picture, Button::MultiTouchDelegate(), popout);
        return factory(picture, Button::SingleTouchDelegate(), popout);
    };
    if (has(element, "fileName")) {
        return build([](const std::string& p, auto d, bool pop) { return Button::createWithFile(p, d, pop); },
                     text(element, "fileName"));
    }
    if (has(element, "frameName")) {
        return build(
            [](const std::string& p, auto d, bool pop) { return Button::createWithSpriteFrameName(p, d, pop); },
            text(element, "frameName"));
    }
    return nullptr;
}

RefPtr<TiledButton> ButtonInflaters::inflateTiledButton(const DataMap& element) {
    const bool multi = multitouch(element);
    auto build = [multi](auto factory, const std::string& normal, const std::string& pressed) {
        return multi ? factory(normal, pressed, Button::MultiTouchDelegate())
                     : factory(normal, pressed, Button::SingleTouchDelegate());
    };
    // The first key alone picks the branch. A missing second key reaches the factory as an empty
    // string, so a record with just fileName1 "a.png" calls createWithFile("a.png", "", delegate).
    if (has(element, "fileName1")) {
        return build(
            [](const std::string& n, const std::string& p, auto d) { return TiledButton::createWithFile(n, p, d); },
            text(element, "fileName1"), text(element, "fileName2"));
    }
    if (has(element, "frameName1")) {
        return build([](const std::string& n, const std::string& p,
                        auto d) { return TiledButton::createWithSpriteFrameName(n, p, d); },
                     text(element, "frameName1"), text(element, "frameName2"));
    }
    return nullptr;
}

RefPtr<ToggleButton> ButtonInflaters::inflateToggleButton(const DataMap& element) {
    const bool multi = multitouch(element);
    // nullptr fills the delegate's place and has no touch mode in its type, hence the extra bool
    // argument.
    if (has(element, "fileNameOn"))
        return ToggleButton::createWithFile(text(element, "fileNameOn"), text(element, "fileNameOff"), nullptr, multi);
    if (has(element, "frameNameOn"))
        return ToggleButton::createWithSpriteFrameName(text(element, "frameNameOn"), text(element, "frameNameOff"),
                                                       nullptr, multi);
    return nullptr;
}

}  // namespace Lirana
