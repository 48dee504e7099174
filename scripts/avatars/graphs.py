"""The battle characters' AI graphs: the behaviour trees and state machines the actor table and the boss
groups name ("AI/Soldier" is assets/AI/Soldier.json).

Every graph of an actor shares its blackboard, so the variables the tasks link are the same in every graph:
- "Target" (CharacterMotor): every task's `TargetMotor`. `FindTarget` fills it, `GiveUpTarget` empties it,
  everything else reads it.
- "EnterTime" (float): the attack rhythm, stamped by `CheckCD` when it passes and by `EnterCD` at the end of
  an attack, so the next attack waits `CD` after the last one ended.
- "GroupIndex" (int): the boss patrol group, moved on by `ChangePatrolGroup` and read by `ActorPatrol`.

The trees share one shape. Their root runs two loops side by side (a `Parallel` of two `Repeater`s), so a
reaction never cuts the attack under way:
- the reactions: "OnHit" (the graph event the motor sends for each hit it takes), "EventForceTarget" (the
  buff engine forces the enemies' target: search again, which takes the forced target first) and "OnAlert"
  (the alert component heard a hostile alert: take the player as target, which wakes a patrolling
  character);
- the behaviour, a selector tried in order: the fight while a target is held ("CheckOwnedTarget"), then
  taking the player as target once the battle found the player ("CheckInPlayerFoundMode") or the player
  comes near, and else the patrol. Each of those branches leads with its conditions and aborts lower
  priorities, so a patrol ends the moment the player is found.

Guns are reloaded by the graphs (`CheckMagEmpty`, then `Reload`): the motor's own auto reload stays off.

Every graph the tables name is whole. A graph left in a least form (one that loads, validates and does
something sensible with the tasks that exist) is named in TO_BE_COMPLETED until it is completed.

    apply(files)    adds the graphs to the generated files (in place)
"""

from avatars import helicopter as flight

# Every graph the tables name is whole; a graph still in a least form would be listed here.
TO_BE_COMPLETED = ()

TARGET = "Target"
ENTER_TIME = "EnterTime"
GROUP_INDEX = "GroupIndex"

BLACKBOARD = {
    TARGET: {"type": "CharacterMotor"},
    ENTER_TIME: {"type": "float", "value": 0},
    GROUP_INDEX: {"type": "int", "value": 0},
}

# Settings that are always linked to the shared variables, by task type.
LINKS = {
    "TargetMotor": ("Aim", "Fire", "AirAim", "AirFire", "MeleeAttack", "ThrowGrenade", "FindTarget", "LookAtTarget", "GiveUpTarget",
                    "ActorPatrol", "ActorTeleport", "CloseToTarget", "SetAngleYOffset", "JustShowWarning",
                    "CheckCover", "CheckInSight", "CheckOwnedTarget", "CheckSeeTarget",
                    "CheckSeeTargetWithAngleDistance", "CheckSlave", "CheckTargetAim", "CheckTargetIsPlayer"),
    "EnterTime": ("CheckCD", "EnterCD"),
    "GroupIndex": ("ActorPatrol", "ChangePatrolGroup"),
}
VARIABLE_OF = {"TargetMotor": TARGET, "EnterTime": ENTER_TIME, "GroupIndex": GROUP_INDEX}

# Enumerations as the graph files write them.
NO_TIP, CIRCLE_TIMER, EXCLAMATION_MARK = 0, 1, 2
SNIPER_TIP, RPG_TIP, GRENADE_TIP, STRAFE_TIP = 1, 2, 3, 4
FIND_PLAYER, FIND_ENEMY, FIND_FORCE_PLAYER = 0, 1, 4
PROGRESSIVE, RANDOM, KEEP = 0, 1, 2
EQUAL, E_GREATER, E_LESSER, GREATER, LESSER = 0, 1, 2, 3, 4

# The actor the mech's second phase calls in.
BOMBER_DRONE = 232

# --- node forms -------------------------------------------------------------------------------------------


def task(kind, invert=False, **settings):
    for setting, kinds in LINKS.items():
        if kind in kinds:
            settings[setting] = {"link": VARIABLE_OF[setting]}
    n = {"type": kind}
    if invert:
        n["invert"] = True
    if settings:
        n["settings"] = settings
    return n


def seq(*children, abort=None):
    n = {"type": "Sequence"}
    if abort:
        n["abort"] = abort
    n["children"] = list(children)
    return n


def sel(*children, abort=None):
    n = {"type": "Selector"}
    if abort:
        n["abort"] = abort
    n["children"] = list(children)
    return n


def parallel(*children, policy="FirstFailure"):
    return {"type": "Parallel", "policy": policy, "children": list(children)}


def loop(child):
    return {"type": "Repeater", "count": 0, "child": child}


def fail(child):
    return {"type": "Inverter", "child": child}


def wait(seconds):
    return task("Wait", seconds=seconds)


def event(name):
    return task("CheckEvent", event=name)


def message(name):
    return task("SendMessage", message=name)


def tree(behaviour, reactions):
    return {"kind": "BehaviourTree", "repeat": True, "blackboard": dict(BLACKBOARD),
            "root": parallel(loop(behaviour), loop(sel(*reactions)))}


# --- shared pieces ----------------------------------------------------------------------------------------


def on_hit(*actions, cooldown=3):
    """A reaction to a hit, at most once per cooldown."""
    return seq(event("OnHit"), task("CheckCooldown", CooldownTime=cooldown), *actions)


def retarget(kind=FIND_PLAYER):
    """The buff engine forces the enemies onto a target: search again (the forced targets come first)."""
    return seq(event("EventForceTarget"), task("FindTarget", FindTargetType=kind))


def wake(*actions, kind=FIND_PLAYER, **search):
    """A hostile alert heard: take the player as target, which ends the patrol."""
    return seq(event("OnAlert"), task("FindTarget", FindTargetType=kind, **search), *actions)


def reload():
    return seq(task("CheckMagEmpty"), task("Reload"), wait(1))


def rhythm(*attack, cd):
    """An attack at most once per `cd` seconds after the last one ended."""
    return seq(task("CheckCD", CD=cd), *attack, task("EnterCD"))


def acquire(near, *extra):
    """The target branches: once the battle found the player, or when the player comes within `near`."""
    return [seq(task("CheckInPlayerFoundMode"), task("FindTarget"), *extra, abort="LowerPriority"),
            seq(task("CheckDistancePlayer", CheckDis=near), task("FindTarget"), *extra, abort="LowerPriority")]


def behaviour(fight, near, patrol, *extra):
    return sel(seq(task("CheckOwnedTarget"), sel(fight, wait(0.3)), abort="LowerPriority"), *acquire(near, *extra),
               patrol)


def patrol(**settings):
    """Walk the enemy patrol points; without any, stand a while."""
    options = dict(patrolMode=RANDOM, keepDistance=0.5, IsWalk=True)
    options.update(settings)
    return sel(task("ActorPatrol", **options), wait(1))


def take_cover():
    """Into a cover when not in one: the cover seeker runs to the nearest free one, and a cover right at
    hand is taken at once."""
    return seq(task("CheckCover", invert=True), task("CheckCooldown", CooldownTime=6), message("ToRunToCovers"),
               message("ToTakeCover"), task("TakeCover"))


def aim(duration, tip=EXCLAMATION_MARK, kind=0, **settings):
    return task("Aim", DurationMin=duration[0], DurationMax=duration[1], RotateSpeed=6, FireTipType=tip,
                TipType=kind, UseFireDelay=True, **settings)


def fire(duration, **settings):
    return task("Fire", DurationMin=duration[0], DurationMax=duration[1], **settings)


# A single shot is a second of fire, not `IsOnce`: from behind a cover the gun comes up over it only after a
# few frames of fire wishes, and a wish of one frame would fire nothing there. The slow guns of the sniper
# and the rocketeer keep it to one shot.
SINGLE_SHOT = (1.0, 1.0)

# The helicopter's hover ring around its target (AirAim and AirFire's KeepDistance and MaxDistance).
HELICOPTER_KEEP, HELICOPTER_MAX = 12, 18

# --- the graphs ---------------------------------------------------------------------------------------------


def soldier():
    """Patrols until the player is found, then fights from cover: aims under the exclamation mark and
    fires a burst every couple of seconds; dodges when hit."""
    fight = sel(reload(), take_cover(),
                rhythm(aim((0.8, 1.2)), fire((0.8, 1.4)), cd=2),
                task("Crouch", DurationMin=0.5, DurationMax=1))
    return tree(behaviour(fight, 15, patrol()),
                [on_hit(task("TakeDodge")), retarget(), wake()])


def assault():
    """Closes in on the target, rolling now and then, and fires its shotgun at short range."""
    close = task("CloseToTarget", keepDistance=6, Aim=True, RotateSpeed=8, RandomRoll=True, RollProb=0.02,
                 RollCD=3, UseDuration=True, Duration=4)
    fight = sel(reload(), rhythm(close, aim((0.4, 0.6)), fire((0.5, 0.8)), cd=1.5), wait(0.3))
    return tree(behaviour(fight, 18, patrol(IsWalk=False)),
                [on_hit(task("TakeDodge"), cooldown=2), retarget(), wake()])


def sniper():
    """Takes cover, aims under the circle timer for longer than a soldier and fires single shots. The aim
    stays within 1.6 s: in a crowded fight a longer one is mostly cut short by an ally crossing the line of
    fire, and the sniper would hardly shoot."""
    fight = sel(reload(), take_cover(),
                rhythm(aim((1.4, 1.6), CIRCLE_TIMER, SNIPER_TIP), fire(SINGLE_SHOT), cd=3),
                task("Crouch", DurationMin=1, DurationMax=1.5))
    return tree(behaviour(fight, 30, patrol()),
                [on_hit(task("TakeDodge"), cooldown=5), retarget(), wake()])


def rocketeer():
    """Aims its rocket under the circle timer with the explosion warning, then fires once."""
    fight = sel(reload(), take_cover(),
                rhythm(aim((1.5, 2), CIRCLE_TIMER, RPG_TIP, ShowExplosionWarning=True), fire(SINGLE_SHOT),
                       cd=4),
                task("Crouch", DurationMin=1, DurationMax=1.5))
    return tree(behaviour(fight, 20, patrol()),
                [on_hit(task("TakeDodge"), cooldown=4), retarget(), wake()])


def guard():
    """Stands watch along the patrol points; on seeing the player it shows its warning and puts the battle
    into found-player mode, then fights as a soldier."""
    fight = sel(reload(), take_cover(), rhythm(aim((0.8, 1.2)), fire((0.8, 1.2)), cd=2.5), wait(0.5))
    found = (task("EnterPlayerFoundMode"), task("ShowActorWarningTips", Life=2))
    return tree(behaviour(fight, 20, patrol(), *found),
                [on_hit(task("EnterPlayerFoundMode"), task("TakeDodge")), retarget(), wake(*found)])


def captain():
    """Sweeps its fire across the target, throws grenades and teleports from cover to cover."""
    sweep = fire((2, 2.5), AimTarget=False, PingPongFire=True, PingPongAngle=50, UseEnemyPosPingPong=True,
                 FireTipType=EXCLAMATION_MARK)
    fight = sel(reload(),
                seq(task("CheckCooldown", CooldownTime=12), task("TeleportCover")),
                seq(task("CheckCooldown", CooldownTime=9), task("ThrowGrenade")),
                take_cover(),
                rhythm(aim((0.8, 1.0)), sweep, cd=2.5),
                task("Crouch", DurationMin=0.5, DurationMax=1))
    return tree(behaviour(fight, 20, patrol()),
                [on_hit(task("TeleportCover"), cooldown=6), retarget(), wake()])


def melee(reach, pause, cd):
    close = task("CloseToTarget", keepDistance=reach, RotateSpeed=8)
    strike = task("MeleeAttack", IsOnce=True, DurationMin=0.8, DurationMax=0.8)
    return sel(rhythm(close, strike, wait(pause), cd=cd), close)


def zombie():
    """Shambles at the target and strikes it within reach."""
    return tree(behaviour(melee(0.9, 0.4, 1.2), 15, patrol()),
                [on_hit(task("FindTarget"), cooldown=1), retarget(), wake()])


def brute():
    """A slower, heavier strike from a longer reach; a hit turns it to the player."""
    return tree(behaviour(melee(0.95, 0.8, 2.5), 15, patrol()),
                [on_hit(task("FindTarget"), cooldown=2), retarget(), wake()])


def bomber():
    """Rushes at the target and blows itself up there, after its explosion warning."""
    rush = task("CloseToTarget", keepDistance=1.6, RotateSpeed=10)
    fight = seq(rush, task("JustShowWarning", DurationMin=0.4, DurationMax=0.4, ShowExplosionWarning=True),
                task("ForceDead"))
    return tree(behaviour(fight, 20, patrol(IsWalk=False)),
                [on_hit(task("FindTarget"), cooldown=1), retarget(), wake()])


def drone():
    """Patrols the points and fires bursts at the target, facing it on the way."""
    fight = sel(reload(), rhythm(aim((0.6, 0.9)), fire((1, 1.5)), cd=2),
                task("ActorPatrol", patrolMode=RANDOM, keepDistance=1, FactToTarget=True, RotateSpeed=6), wait(0.5))
    return tree(behaviour(fight, 25, patrol(IsWalk=False)),
                [on_hit(task("FindTarget"), cooldown=2), retarget(), wake()])


def boss_mech():
    """Patrols the boss groups and changes group as its health falls; sweeps its fire base across the
    target between aimed strafes."""
    strafe = parallel(task("FireBaseRotate", Angle=60, Duration=2, PingPong=True),
                      fire((2, 2), AimTarget=False, PingPongFire=True, PingPongAngle=60, UseEnemyPosPingPong=True))
    move = task("ActorPatrol", patrolMode=PROGRESSIVE, keepDistance=1, IsBoss=True, IsGroupPoints=True,
                FactToTarget=True, RotateSpeed=4)
    fight = sel(reload(),
                rhythm(task("LookAtTarget", UseFireBase=True), aim((1, 1.2), CIRCLE_TIMER, STRAFE_TIP), strafe,
                       cd=3),
                move, wait(0.5))
    lower = seq(task("CheckCooldown", CooldownTime=15), task("CheckHealth", Threshold=0.9, CompareType=E_LESSER),
                task("ChangePatrolGroup"))
    return tree(behaviour(fight, 25, sel(move, wait(1))),
                [seq(event("OnHit"), lower), retarget(), wake()])


def friend():
    """Keeps near the player (walks back when more than 8 away) and fights the enemies near it from cover;
    a friend raises no warnings."""
    back = seq(task("CheckDistancePlayer", CheckDis=8, invert=True), task("FindTarget", FindTargetType=FIND_FORCE_PLAYER),
               task("CloseToTarget", keepDistance=4, RotateSpeed=8, UseDuration=True, Duration=4),
               task("GiveUpTarget"), abort="LowerPriority")
    shoot = seq(task("FindTarget", FindTargetType=FIND_ENEMY, Angle=180, Distance=40, CheckRayCast=True),
                task("CheckTargetIsPlayer", invert=True),
                sel(reload(), take_cover(), rhythm(aim((0.5, 0.8), NO_TIP), fire((0.8, 1.2)), cd=1.5)))
    return tree(sel(back, shoot, wait(0.5)),
                [on_hit(message("ToRunToCovers"), message("ToTakeCover")), retarget(FIND_ENEMY),
                 wake(kind=FIND_ENEMY, Angle=180, Distance=40)])


def boss_zombie_king():
    """Charges at the target and strikes it after its warning sign. Every 12 s, while fewer than four
    enemies stand within 12 of it, it calls two zombies at the zone's summon points (they are queued with
    the wave spawner without a master, so counting them by their master would never see them)."""
    charge = task("CloseToTarget", keepDistance=1.05, RotateSpeed=8)
    strike = seq(task("ShowActorWarningTips", Life=1), task("MeleeAttack", IsOnce=True, DurationMin=1, DurationMax=1))
    summon = seq(task("CheckRadius", Radius=12, FindType=FIND_ENEMY, Amount=4, Comparer=LESSER),
                 task("CheckCooldown", CooldownTime=12), task("ShowActorWarningTips", Life=1),
                 task("SummonActor", ActorId=211, ActorCount=2))
    fight = sel(summon, rhythm(charge, strike, wait(1), cd=3), charge)
    return tree(behaviour(fight, 40, wait(1)), [on_hit(task("FindTarget"), cooldown=2), retarget(), wake()])


def boss_commander():
    """Fights from cover, firing strafes under the circle timer; every 10 s it teleports to another free
    cover (and at once when hit, at most every 6 s), and every 15 s it calls enemies out of the barracks."""
    call = seq(task("CheckCooldown", CooldownTime=15), task("SummonFromBarracks", SummondCount=3))
    hop = seq(task("CheckCooldown", CooldownTime=10), task("TeleportCover", isRandom=True))
    fight = sel(reload(), call, hop, take_cover(),
                rhythm(aim((1, 1.2), CIRCLE_TIMER, STRAFE_TIP), fire((1.5, 2)), cd=2.5),
                task("Crouch", DurationMin=0.5, DurationMax=1))
    return tree(behaviour(fight, 40, wait(1)),
                [on_hit(task("TeleportCover", isRandom=True), cooldown=6), retarget(), wake()])


# --- least forms ------------------------------------------------------------------------------------------


def helicopter():
    """Takes flight once, then hovers toward the player, holding between its keep and max distances: aims
    under the circle with a ground marker where its gun line meets the ground, sweeps its fire from the
    target's head to one side, and hovers on between attacks; reloads when the magazine runs dry. A hit
    turns it to the player."""
    keep = dict(KeepDistance=HELICOPTER_KEEP, MaxDistance=HELICOPTER_MAX)
    rise = task("TakeFlight", Height=flight.take_flight_height(flight.flight_height_of("Enemy_Helicopter")))
    aim_down = task("AirAim", DurationMin=1.2, DurationMax=1.5, RotateSpeed=6, FireTipType=CIRCLE_TIMER,
                    TipType=STRAFE_TIP, UseFireDelay=True, TargetPreview=flight.TARGET_PREVIEW, TargetRadius=1.5,
                    **keep)
    sweep = task("AirFire", DurationMin=1.5, DurationMax=2, AimTarget=False, PingPongFire=True, PingPongAngle=20,
                 UseEnemyPosPingPong=True, **keep)
    hover = task("AirAim", DurationMin=0.5, DurationMax=0.5, RotateSpeed=6, FireTipType=NO_TIP, **keep)
    fight = sel(reload(), rhythm(aim_down, sweep, cd=2.5), hover)
    flying = tree(behaviour(fight, 45, wait(1)), [on_hit(task("FindTarget"), cooldown=2), retarget(), wake()])
    flying["root"] = seq(rise, flying["root"])
    return flying


# --- least forms ------------------------------------------------------------------------------------------


def player_drone():
    """Keeps by the player: beside the corner of the player's cover, in front of it, or near the player in
    the open (`DroneMove`: it stops within 1.5 of its goal and takes a new goal in the open only once the
    player has moved off). Meanwhile it fights the enemies around it; a friend raises no warnings. The
    search cone is the whole sphere: an idle drone's body forward points up, and a narrower cone around it
    would miss the enemies level with it."""
    move = sel(task("DroneMove", keepDistance=1.5, RotateSpeed=6), wait(0.2))
    shoot = seq(task("FindTarget", FindTargetType=FIND_ENEMY, Angle=180, Distance=30, CheckRayCast=True),
                task("CheckTargetIsPlayer", invert=True),
                sel(reload(), rhythm(aim((0.6, 0.8), NO_TIP), fire((0.8, 1)), cd=1)))
    return tree(parallel(loop(move), loop(sel(shoot, wait(0.5)))), [retarget(FIND_ENEMY)])


def boss_mech_phase():
    """The mech's phase machine, beside its tree. Below half health it enters its second phase once: it
    shows its warning sign, moves on to the next patrol group and calls two bomber drones in at the summon
    points; from then on, at least 12 s after each call, it calls two more once fewer than three enemies
    (itself among them) stand within 20 of it. The summons join the wave's queue without a master, so the
    count near it is what keeps them from piling up."""
    half = task("CheckHealth", Threshold=0.5, CompareType=E_LESSER)
    few = task("CheckRadius", Radius=20, FindType=FIND_ENEMY, Amount=3, Comparer=LESSER)
    until_few = {"type": "Repeater", "count": 0, "until": "Success", "child": sel(few, fail(wait(1)))}
    calls = loop(seq(task("SummonActor", ActorId=BOMBER_DRONE, ActorCount=2), wait(12), until_few))
    return {"kind": "StateMachine", "blackboard": dict(BLACKBOARD), "start": "Phase1",
            "states": [
                {"name": "Phase1", "actions": [wait(1)], "transitions": [{"to": "Phase2", "condition": half}]},
                {"name": "Phase2", "actions": [task("ShowActorWarningTips", Life=2), task("ChangePatrolGroup")],
                 "transitions": [{"to": "Phase2Hold"}]},
                {"name": "Phase2Hold", "actions": [calls]},
            ]}


GRAPHS = {
    "AI/Soldier": soldier,
    "AI/Assault": assault,
    "AI/Sniper": sniper,
    "AI/Rocketeer": rocketeer,
    "AI/Guard": guard,
    "AI/Captain": captain,
    "AI/Zombie": zombie,
    "AI/Brute": brute,
    "AI/ZombieBomber": bomber,
    "AI/DroneBomber": bomber,
    "AI/Drone": drone,
    "AI/Boss_Mech": boss_mech,
    "AI/Friend": friend,
    "AI/Helicopter": helicopter,
    "AI/PlayerDrone": player_drone,
    "AI/Boss_ZombieKing": boss_zombie_king,
    "AI/Boss_Commander": boss_commander,
    "AI/Boss_Mech_Phase": boss_mech_phase,
}


def named_graphs():
    """Every graph name the actor table (AIConfig, ChangeGroupFriendAIConfig) and the boss groups give."""
    from avatars import trees

    names = []

    def take(config):
        for key in ("BTNames", "FSMNames"):
            for name in (config or {}).get(key, []):
                if name not in names:
                    names.append(name)

    for info in trees.rows(trees.table("Actors")):
        take(info.get("AIConfig"))
        take(info.get("ChangeGroupFriendAIConfig"))
    for group in trees.rows(trees.table("BossGroup")):
        for member in group:
            take(member.get("AIConfig"))
    return names


def apply(files):
    named = named_graphs()
    for name in named:
        if name not in GRAPHS:
            raise SystemExit("the tables name the graph %s, which has no builder here" % name)
    for name in GRAPHS:
        if name not in named:
            raise SystemExit("the graph %s is named by no table" % name)
        files[name] = GRAPHS[name]()
    return files
