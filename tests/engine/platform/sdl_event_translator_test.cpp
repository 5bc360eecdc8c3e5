/*
 * Feeds hand-built SDL events to SdlEventTranslator and checks the platform events that come back.
 * Each call to translate takes one SDL event and the window size and returns a list, which is
 * empty when the event means nothing to the engine. The translator remembers the held mouse
 * button, the fingers that are down and whether the app is in the background, so the order of
 * calls within a test matters and each test starts with a new translator.
 */
#include "engine/platform/sdl_event_translator.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using engine::InputEvent;
using engine::PlatformEvent;
using engine::SdlEventTranslator;
using Type = InputEvent::Type;

namespace {

// The default device id stands for a real mouse; SDL_TOUCH_MOUSEID marks the mouse events that SDL
// makes up from touches.
SDL_Event mouseButton(bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, from 0 to 1, not as pixels. The touchId
// set here is SDL's id for the touch device; the finger itself is told apart by fingerId.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(bool down, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

}  // namespace

TEST(SdlEventTranslatorTest, TheMouseIsTouchZeroWhileTheButtonIsHeld) {
    SdlEventTranslator t;
    EXPECT_TRUE(t.translate(mouseMotion(5, 5), 960, 640).empty());  // hovering is no touch
    auto began = t.translate(mouseButton(true, 10, 20), 960, 640);
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0].input.type, Type::TOUCH_BEGAN);
    EXPECT_EQ(began[0].input.touchId, 0);
    EXPECT_EQ(began[0].input.screen, engine::Vec2(10, 20));
    // The same kind of motion event that gave nothing while hovering now gives a move, because the
    // press before it is remembered.
    auto moved = t.translate(mouseMotion(30, 40), 960, 640);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].input.type, Type::TOUCH_MOVED);
    EXPECT_EQ(t.translate(mouseButton(false, 30, 40), 960, 640)[0].input.type, Type::TOUCH_ENDED);
    // Mouse copies of finger touches are dropped.
    EXPECT_TRUE(t.translate(mouseButton(true, 1, 1, SDL_TOUCH_MOUSEID), 960, 640).empty());
}

TEST(SdlEventTranslatorTest, FingersGetSmallIdsInWindowPixels) {
    SdlEventTranslator t;
    // Finger ids start at 1 because 0 belongs to the mouse. The position scales to 0.5 * 960 = 480
    // and 0.25 * 640 = 160.
    auto a = t.translate(finger(SDL_FINGERDOWN, 777, 0.5f, 0.25f), 960, 640);
    auto b = t.translate(finger(SDL_FINGERDOWN, 12345, 0.1f, 0.1f), 960, 640);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].input.touchId, 1);
    EXPECT_EQ(a[0].input.screen, engine::Vec2(480, 160));
    EXPECT_EQ(b[0].input.touchId, 2);
    EXPECT_EQ(t.translate(finger(SDL_FINGERMOTION, 777, 0.6f, 0.25f), 960, 640)[0].input.type, Type::TOUCH_MOVED);
    EXPECT_EQ(t.translate(finger(SDL_FINGERUP, 777, 0.6f, 0.25f), 960, 640)[0].input.type, Type::TOUCH_ENDED);
    // Lifting finger 777 freed id 1 while 12345 still holds 2, so the new finger gets 1.
    EXPECT_EQ(t.translate(finger(SDL_FINGERDOWN, 999, 0, 0), 960, 640)[0].input.touchId, 1);  // reused
    EXPECT_TRUE(t.translate(finger(SDL_FINGERUP, 4242, 0, 0), 960, 640).empty());             // never went down
}

TEST(SdlEventTranslatorTest, KeysKeepTheirNamesAndEscapeIsBack) {
    SdlEventTranslator t;
    auto down = t.translate(key(true, SDLK_a), 960, 640);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].input.type, Type::KEY_DOWN);
    EXPECT_EQ(down[0].input.key, "A");
    EXPECT_TRUE(t.translate(key(true, SDLK_a, true), 960, 640).empty());  // auto-repeat
    // No press came first: a key release is passed on without one.
    EXPECT_EQ(t.translate(key(false, SDLK_SPACE), 960, 640)[0].input.key, "Space");
    auto back = t.translate(key(true, SDLK_ESCAPE), 960, 640);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].input.type, Type::BACK);
    // The press alone stands for the whole BACK action, so the release of Escape must not add a
    // second event.
    EXPECT_TRUE(t.translate(key(false, SDLK_ESCAPE), 960, 640).empty());
}

TEST(SdlEventTranslatorTest, FocusSendsToTheBackgroundOnceAndCancelsHeldTouches) {
    SdlEventTranslator t;
    // The result is ignored; the call is there to leave a touch held when the focus goes.
    t.translate(mouseButton(true, 10, 10), 960, 640);
    auto lost = t.translate(window(SDL_WINDOWEVENT_FOCUS_LOST), 960, 640);
    ASSERT_EQ(lost.size(), 2u);
    // The cancel comes before the background event, so listeners can drop the touch before the app
    // is paused.
    EXPECT_EQ(lost[0].input.type, Type::TOUCH_CANCELLED);
    EXPECT_EQ(lost[0].input.screen, engine::Vec2(10, 10));  // where it was last
    EXPECT_EQ(lost[1].kind, PlatformEvent::Kind::ENTER_BACKGROUND);
    // Focus loss and minimising both mean background, and the app is already there, so the second
    // one yields nothing. Focus gain and restore pair up in the same way below.
    EXPECT_TRUE(t.translate(window(SDL_WINDOWEVENT_MINIMIZED), 960, 640).empty());
    auto gained = t.translate(window(SDL_WINDOWEVENT_FOCUS_GAINED), 960, 640);
    ASSERT_EQ(gained.size(), 1u);
    EXPECT_EQ(gained[0].kind, PlatformEvent::Kind::ENTER_FOREGROUND);
    EXPECT_TRUE(t.translate(window(SDL_WINDOWEVENT_RESTORED), 960, 640).empty());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(t.translate(quit, 960, 640)[0].kind, PlatformEvent::Kind::QUIT);
}
