/*
 * Turns Box2D contacts into game events and into the hero's counts of ground and wall contacts. A
 * begin opens a booking for the contact and passes the pair through an ordered set of rules, which
 * note in the booking what they add to the hero. An end first undoes that booking, then runs the
 * rules again for the leaving events. Counts therefore balance even if a body has lost its tag or
 * entity in between. replayHarm stands apart: it repeats harm without booking anything.
 */
#include "game/driver/contact_rules.hpp"

#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <cmath>

#include "data/data_enums.hpp"
#include "game/components/hazard/hazard_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/driver/game_trace.hpp"
#include "game/physics/body_user_data.hpp"
#include "quenda/entity.hpp"

namespace {
constexpr int tag(PhysicsTag t) { return static_cast<int>(t); }

// The link belongs to the body, so its fixtures share one entity. Callers check for null, because
// clearLink may have cut the link earlier.
Quenda::Entity* entityOf(const b2Fixture* f) { return BodyUserData::of(f->GetBody()).getEntity(); }

void clearLink(b2Fixture* f) { BodyUserData::none().applyTo(f->GetBody()); }

bool isOneOf(int t, std::initializer_list<PhysicsTag> tags) {
    for (PhysicsTag x : tags) {
        if (t == tag(x)) return true;
    }
    return false;
}

// The hero's arm sensors sit either side of its body; the left one's centre is left of the origin.
bool isLeftArm(const b2Fixture* arm) {
    // Only polygons have the centroid read below; an arm of another shape counts as the right one.
    if (arm->GetShape()->GetType() != b2Shape::e_polygon) return false;
    return static_cast<const b2PolygonShape*>(arm->GetShape())->m_centroid.x < 0;
}
}  // namespace

// Box2D makes a separate contact for each child of a chain shape, so the child indices are needed:
// a foot across two edges of one chain has two bookings.
ContactRules::Key ContactRules::keyOf(const b2Contact* c) {
    return {c->GetFixtureA(), c->GetChildIndexA(), c->GetFixtureB(), c->GetChildIndexB()};
}

void ContactRules::begin(b2Contact* contact) {
    if (!_driver.isStarted()) return;
    const Side a{getFixtureTag(contact->GetFixtureA()), contact->GetFixtureA()};
    const Side b{getFixtureTag(contact->GetFixtureB()), contact->GetFixtureB()};
    if (a.tag == 0 || b.tag == 0) return;
    // The booking is filled in place inside the container because heroFoot may keep its address; a
    // copy would break the comparison in undo.
    auto [it, fresh] = _booked.try_emplace(keyOf(contact));
    if (!fresh) return;  // a repeated begin counts nothing
    run(a, b, true, it->second);
}

void ContactRules::end(b2Contact* contact) {
    // Undone whatever the tags say now: a body on its way out has lost them.
    if (auto it = _booked.find(keyOf(contact)); it != _booked.end()) {
        undo(it->second);  // before erasing: the conveyor remembers its booking by address
        _booked.erase(it);
    }
    if (!_driver.isStarted()) return;
    const Side a{getFixtureTag(contact->GetFixtureA()), contact->GetFixtureA()};
    const Side b{getFixtureTag(contact->GetFixtureB()), contact->GetFixtureB()};
    if (a.tag == 0 || b.tag == 0) return;
    // A throwaway is enough here, since the rules add to a booking only on begin.
    Booking none;
    run(a, b, false, none);
}

// The order decides who claims a pair. A bullet meeting a hazard is taken by the hazard rule and
// does not reach the bullet rule at the bottom.
void ContactRules::run(const Side& a, const Side& b, bool begin, Booking& booking) {
    // Each rule is tried with the pair both ways round; the first that stops ends the contact.
    const Side* sides[2][2] = {{&a, &b}, {&b, &a}};
    for (auto& s : sides) {
        if (s[0]->tag == tag(PhysicsTag::Hazard) && hazard(*s[0], *s[1], begin, booking)) return;
    }
    for (auto& s : sides) {
        if (s[0]->tag != tag(PhysicsTag::Catcher)) continue;
        // Being caught does not end the contact; the rules below still see the pair.
        if (Quenda::Entity* caught = entityOf(s[1]->fixture)) _driver.onCaught(caught);
    }
    for (auto& s : sides) {
        if (s[0]->tag == tag(PhysicsTag::CharacterBody) && heroBody(*s[0], *s[1], begin)) return;
    }
    for (auto& s : sides) {
        if (s[0]->tag == tag(PhysicsTag::CharacterFoot) && heroFoot(*s[0], *s[1], begin, booking)) return;
    }
    for (auto& s : sides) {
        if (s[0]->tag == tag(PhysicsTag::CharacterArm) && heroArm(*s[0], *s[1], begin, booking)) return;
    }
    for (auto& s : sides) {
        if (s[0]->tag == tag(PhysicsTag::Monster) && monster(*s[0], *s[1], begin)) return;
    }
    for (auto& s : sides) {
        if (s[0]->tag != tag(PhysicsTag::Bullet)) continue;
        if (Quenda::Entity* bullet = entityOf(s[0]->fixture))
            _driver.onBulletContact(bullet, s[0]->fixture, s[1]->fixture, begin);
        // Stops after the first match, so two touching bullets are reported once, with the first
        // side as the bullet.
        return;
    }
}

bool ContactRules::hazard(const Side& h, const Side& other, bool begin, Booking& booking) {
    using T = PhysicsTag;
    if (!isOneOf(other.tag, {T::Ground, T::Monster, T::CharacterBody, T::CharacterArm, T::CharacterFoot, T::Bullet}))
        return false;
    Quenda::Entity* e = entityOf(h.fixture);
    // A hazard that does not hurt the hero's body is a floor to it, booked like the foot's ground so
    // it balances however the contact ends (the hazard retired included).
    auto* component = e ? e->getComponent<HazardComponent>() : nullptr;
    if (begin && other.tag == tag(T::CharacterBody) && component && !component->isHurting(T::CharacterBody))
        countGround(booking);
    if (e) _driver.onTouchingHazard(e, other.tag, begin, BodyUserData::of(other.fixture->GetBody()));
    // Claimed even without an entity, so a foot on a hazard does not go on to the foot rule.
    // Ground on a harmless hazard comes from the body contact alone.
    return true;
}

// Sends the begin event of a harmful contact again, for hazards and monsters only. Since no
// booking is touched, repeated calls do not shift the ground or wall counts.
void ContactRules::replayHarm(b2Contact* contact) {
    if (!_driver.isStarted() || !contact) return;
    using T = PhysicsTag;
    const Side a{getFixtureTag(contact->GetFixtureA()), contact->GetFixtureA()};
    const Side b{getFixtureTag(contact->GetFixtureB()), contact->GetFixtureB()};
    const Side* sides[2][2] = {{&a, &b}, {&b, &a}};
    for (auto& s : sides) {
        const Side& mine = *s[0];
        const Side& hero = *s[1];
        if (!isOneOf(hero.tag, {T::CharacterBody, T::CharacterArm, T::CharacterFoot})) continue;
        Quenda::Entity* e = entityOf(mine.fixture);
        if (!e) continue;
        if (mine.tag == tag(T::Hazard)) {
            _driver.onTouchingHazard(e, hero.tag, true, BodyUserData::of(hero.fixture->GetBody()));
            return;
        }
        // A foot on a monster is a matter of stomping, not of harm, so it is passed over.
        if (mine.tag != tag(T::Monster) || hero.tag == tag(T::CharacterFoot)) continue;
        b2Body* heroBody = _driver.getHeroBody();
        const float dy = heroBody ? heroBody->GetPosition().y - mine.fixture->GetBody()->GetPosition().y : 0;
        // The body is harmed at any height, an arm only when nearly level: hero at 3.3 and monster
        // at 3.0 counts, 3.8 and 3.0 does not. Without a hero body the difference is 0 and the arm
        // counts.
        if (hero.tag == tag(T::CharacterBody) || std::fabs(dy) < 0.5f) _driver.onTouchingMonster(e);
        return;
    }
}

bool ContactRules::heroBody(const Side&, const Side& other, bool begin) {
    Quenda::Entity* e = entityOf(other.fixture);
    if (other.tag == tag(PhysicsTag::Portal)) {
        if (begin && e) {
            _driver.onTouchingPortal(e, other.fixture->GetBody());
            // The contact ends here only if the call left the driver in the teleported state.
            return _driver.getState() == GameDriver::STATE_TELEPORTED;
        }
        return false;
    }
    if (other.tag == tag(PhysicsTag::CheckPoint)) {
        if (e) begin ? _driver.onTouchingCheckPoint(e) : _driver.onLeavingCheckPoint(e);
        return true;
    }
    if (other.tag == tag(PhysicsTag::Gold)) {
        if (begin && e) {
            // Cut before the driver is told, so another contact of the same body finds no entity
            // and the gold is caught once.
            clearLink(other.fixture);
            _driver.onCatchGold(e, other.fixture->GetBody());
        }
        return true;
    }
    return false;
}

// Counts ground on begin only; leaving is handled by undo, so the end pass merely has the button
// event to send. Water is the one surface claimed here that gives no ground.
bool ContactRules::heroFoot(const Side&, const Side& other, bool begin, Booking& booking) {
    using T = PhysicsTag;
    Quenda::Entity* e = entityOf(other.fixture);
    HeroControl& hero = _driver.getControl();
    if (other.tag == tag(T::Water)) {
        if (begin) _driver.onFallingOnWater();
        return true;
    }
    if (other.tag == tag(T::Button)) {
        if (begin) countGround(booking);
        if (e) begin ? _driver.onPressingButton(e) : _driver.onReleasingButton(e);
        return true;
    }
    if (other.tag == tag(T::Conveyor)) {
        if (begin) {
            countGround(booking);
            // Any conveyor is ground, but only one the driver knows moves the hero.
            if (e && _driver.hasConveyor(e)) {
                hero.conveyor = engine::RefPtr<Quenda::Entity>(e);
                // Marks which contact owns the ride. Stepping from one belt to the next, the new
                // contact may begin before the old one ends; the old booking's address then no
                // longer matches and the new ride survives.
                hero.conveyorContact = &booking;
                booking.conveyor = true;
            }
        }
        return true;
    }
    if (other.tag == tag(T::Monster) || other.tag == tag(T::Mover)) {
        if (!begin) return true;
        if (other.tag == tag(T::Monster) && e) {
            b2Body* heroBody = _driver.getHeroBody();
            const float vy = heroBody ? heroBody->GetLinearVelocity().y : 0;
            // A stomp needs a falling hero; standing or rising onto a monster goes straight to
            // being carried.
            if (vy < 0 && !_driver.isHeroInvisible()) {
                const int r = _driver.onStompingMonster(e);
                // A negative result is no stomp, zero bounces the hero off a surviving monster,
                // and a positive one bounces and kills.
                if (r >= 0) _driver.bounce();
                if (r > 0) {
                    GameTrace::event("kill");
                    clearLink(other.fixture);  // killed: it carries nothing and counts nothing
                    return true;
                }
            }
        }
        countGround(booking);
        // A mover or surviving monster is floor and carrier at once. The body is noted in the
        // booking so that undo can drop exactly this carrier.
        booking.carrier = other.fixture->GetBody();
        hero.carriers.push_back(booking.carrier);
        return true;
    }
    if (other.tag == tag(T::Ground) || other.tag == tag(T::Portal)) {
        if (begin) countGround(booking);
        return true;
    }
    return false;
}

bool ContactRules::heroArm(const Side& arm, const Side& other, bool begin, Booking& booking) {
    using T = PhysicsTag;
    if (other.tag == tag(T::Monster)) {
        if (!begin) return true;
        countWall(booking, arm);
        Quenda::Entity* e = entityOf(other.fixture);
        b2Body* heroBody = _driver.getHeroBody();
        if (!e || !heroBody) return true;
        const float dy = heroBody->GetPosition().y - other.fixture->GetBody()->GetPosition().y;
        // Less than 0.5 apart in height is a side hit that harms the hero. Further apart it is
        // tried as a stomp, but only while the hero has no ground contact.
        if (std::fabs(dy) < 0.5f) {
            _driver.onTouchingMonster(e);
        } else if (_driver.getControl().groundContacts == 0) {
            const int r = _driver.onStompingMonster(e);
            if (r >= 0) _driver.bounce();
            if (r > 0) {
                GameTrace::event("kill");
                clearLink(other.fixture);
            }
        }
        return true;
    }
    if (other.tag == tag(T::Ground) || other.tag == tag(T::Mover)) {
        if (!begin) return true;
        countWall(booking, arm);
        HeroControl& hero = _driver.getControl();
        // Plays for the first wall contact only, and only if the hero faces that wall. countWall
        // must have run before, as it sets both values tested here.
        if (hero.wallContacts == 1 && _driver.heroFacesLeft() == hero.wallOnLeft)
            _driver.playHeroAnimation("land_to_wall", false);
        return true;
    }
    return false;
}

bool ContactRules::monster(const Side& m, const Side& other, bool begin) {
    (void)begin;
    if (other.tag == tag(PhysicsTag::Water)) {
        if (Quenda::Entity* e = entityOf(m.fixture)) {
            // The link goes first so that later contacts of this body no longer find the entity
            // being removed.
            clearLink(m.fixture);
            _driver.removeEntity(e);
        }
        return true;
    }
    if (other.tag == tag(PhysicsTag::Grinder)) {
        if (Quenda::Entity* e = entityOf(m.fixture)) {
            // Here the driver decides first, and the link is cut only if it accepts the monster.
            if (_driver.onMonsterInGrinder(e)) clearLink(m.fixture);
        }
        return true;
    }
    return false;
}

void ContactRules::countGround(Booking& booking) {
    HeroControl& hero = _driver.getControl();
    ++booking.ground;
    // Only the step from 0 to 1 is a landing and restores the jumps. Further contacts, such as a
    // second ground edge, just raise the count.
    if (++hero.groundContacts == 1) {
        hero.jumping = false;
        hero.doubleJumped = false;
        _driver.onLanding();
    }
}

void ContactRules::countWall(Booking& booking, const Side& arm) {
    HeroControl& hero = _driver.getControl();
    ++booking.wall;
    ++hero.wallContacts;
    // The latest arm contact decides the side, even while the other arm still touches something.
    hero.wallOnLeft = isLeftArm(arm.fixture);
}

// Takes back exactly what this booking added. The counts are clamped at zero, so a booking that
// outlives a reset of the counters cannot make them negative.
void ContactRules::undo(const Booking& booking) {
    HeroControl& hero = _driver.getControl();
    if (booking.carrier) hero.dropCarrier(booking.carrier);
    if (booking.conveyor && hero.conveyorContact == &booking) {
        hero.conveyor = nullptr;
        hero.conveyorContact = nullptr;
    }
    hero.wallContacts = std::max(0, hero.wallContacts - booking.wall);
    if (booking.ground > 0 && hero.groundContacts > 0) {
        hero.groundContacts = std::max(0, hero.groundContacts - booking.ground);
        b2Body* body = _driver.getHeroBody();
        const float vy = body ? body->GetLinearVelocity().y : 0;
        // Losing the last ground contact while rising at 1 or more is a jump, not a fall: a speed
        // of 5 stays silent, while walking off a ledge at about 0 reports. The started check
        // matters because end undoes bookings in other states too.
        if (hero.groundContacts == 0 && vy < 1 && _driver.isStarted()) _driver.onFallingOff();
    }
}
