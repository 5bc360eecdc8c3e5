#pragma once

#include <cstddef>
#include <map>
#include <tuple>

class b2Body;
class b2Contact;
class b2Fixture;
class GameDriver;

// Turns the level's physics contacts into game events by the pair of fixture tags. Counters kept for the
// hero (ground, wall, carriers, conveyor) are booked per contact, so an end undoes exactly what its
// begin counted, whichever way the contact ended (separation, destruction, disabling).
class ContactRules {
public:
    explicit ContactRules(GameDriver& driver) : _driver(driver) {}

    void begin(b2Contact* contact);
    void end(b2Contact* contact);
    // Judges a touching contact of the hero again for harm only, as if it began: hazards and monster
    // touches, never a stomp, and no counter changes.
    void replayHarm(b2Contact* contact);
    // Forgets every booked contact (a new level, a cleaned driver).
    void clear() { _booked.clear(); }
    size_t getBookedCount() const { return _booked.size(); }

private:
    using Key = std::tuple<const b2Fixture*, int, const b2Fixture*, int>;
    // What one contact counted; undone when it ends.
    struct Booking {
        int ground = 0;
        int wall = 0;
        b2Body* carrier = nullptr;
        bool conveyor = false;
    };
    struct Side {
        int tag;
        b2Fixture* fixture;
    };

    static Key keyOf(const b2Contact* contact);
    void run(const Side& a, const Side& b, bool begin, Booking& booking);
    bool hazard(const Side& hazard, const Side& other, bool begin, Booking& booking);
    bool heroBody(const Side& body, const Side& other, bool begin);
    bool heroFoot(const Side& foot, const Side& other, bool begin, Booking& booking);
    bool heroArm(const Side& arm, const Side& other, bool begin, Booking& booking);
    bool monster(const Side& monster, const Side& other, bool begin);
    void countGround(Booking& booking);
    void countWall(Booking& booking, const Side& arm);
    void undo(const Booking& booking);

    GameDriver& _driver;
    std::map<Key, Booking> _booked;
};
