/*
 * Gives the kinds of tasks, bullets, pickups and physics objects fixed integer types. Most lists
 * count up from 0 in the order written, so a member inserted in the middle shifts the numbers
 * after it. The physics tags carry explicit numbers, and the bit and face lists use powers of two.
 */
#pragma once

// The enumerations data files name. Their names are in EnumHelper (enum_helper.cpp).

enum class AiClass : int { None, Empty, WalkingDoll, CryingBoldGuy, JumpingDevil, Robodog, Electric, Tesla, Babaship };

enum class AiTaskClass : int {
    None,
    Animate,
    Flip,
    Move,
    ModifyVelocity,
    AvoidObstacles,
    StayInRange,
    Jump,
    Shoot,
    Punch,
    PoisonCharacter,
    FollowCharacter,
    UpdateAngle,
    RemoveSelf,
    ReplaceSelf,
    PlaySound,
    Command,
    Delayed,
    If,
    List,
    Lock
};

enum class AiConditionClass : int {
    None,
    SeeCharacter,
    CharacterBehind,
    CharacterInFront,
    CharacterUpon,
    Flipped,
    Probable,
    And,
    Or
};

// Used as the key of the start velocities that DataIndexManager reads from the bullet files.
enum class BulletClass : int { None, Straight, Upward, Downward, Bouncing, Chasing, Ice, Gold, Vacuum };

enum class CommandClass : int { None, List, Call };

// Equal names do not mean equal numbers across these lists: Frozen is 4 here but 0 in TimingClass,
// so never carry a value over through int.
enum class DecorClass : int { None, Health, Zzz, Progress, Frozen, CheckPoint, Flash, Hancock, Magneto, Giant };

// No "None": 0 is Frozen.
enum class TimingClass : int {
    // A zero-initialised TimingClass is already this member, so zero cannot mean "not set".
    Frozen,
    Explosion,
    Invisible,
    Shield,
    Giant,
    Grinder,
    Bubble,
    Flash,
    Hancock,
    Magneto,
    Custom
};

enum class MissionClass : int { None, Kill, Use, Collect, Die, Find };

enum class AchievementClass : int { None, Use, Collect, Buy, Kill, Die, Unlock };

enum class CheckPointClass : int {
    None,
    MapActivate,
    Revive,
    Message,
    Activate,
    Deactivate,
    ChangeImage,
    Speech,
    Execute,
    BossMode,
    Tutorial
};

enum class PickupClass : int {
    None,
    Coin,
    Gem,
    Shuriken,
    Power,
    Hidden,
    Flash,
    Hancock,
    Magneto,
    Life,
    Ice,
    Gold,
    Vacuum,
    Spinach,
    Hollow,
    Egg
};

enum class PowerClass : int { None, Speed, JumpForce, Magnet };

// No "None": 0 is Activate.
enum class ButtonClass : int { Activate, Deactivate, Signal, EndGame, OpenDoor, Bounce };

// Cast to int where rays look for a kind of fixture: Ground for the foot ray, CharacterBody for
// the punch. Arm and foot have their own numbers and are not equal to the body's.
enum class PhysicsTag : int {
    None = 0,
    Ground = 999,
    Monster = 1200,
    CharacterBody = 1250,
    CharacterArm = 1251,
    CharacterFoot = 1252,
    Stairs = 1350,
    Mover = 1450,
    Dissolving = 1455,
    Water = 1550,
    Bullet = 1650,
    Gold = 1800,
    Portal = 1900,
    CheckPoint = 2000,
    Button = 2050,
    Hazard = 3010,
    Conveyor = 3200,
    Catcher = 3400,
    Grinder = 5010
};

// Single bits that can be joined with |, as in Platform | Monster, which is 1 | 4 = 5.
enum class PhysicsBit : int { None = 0, Platform = 1, Character = 2, Monster = 4, Pickup = 8, Bullet = 16 };

// Single bits as well: Left | Top is 5.
enum class PortalFace : int { None = 0, Left = 1, Right = 2, Top = 4, Bottom = 8 };

enum class HazardClass : int { None, Shit, Blades, Fire, Toxic, Mine, Electric };
