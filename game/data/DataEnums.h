#pragma once

// Enumerations of the static data records. Values are the numbers stored in the JSON tables.

namespace game {

/// Weapon family.
enum class WeaponMasterType : int {
    Pistol = 0,
    Rifle = 1,
    Shotgun = 2,
    Sniper = 3,
    RPGLauncher = 4,
    Minigun = 5,
    SubmachineGun = 6,
    GrenadeLauncher = 7,
    Bow = 8,
    Explosive = 9,
};

/// Special behaviour bit of a weapon, ORed into its feature mask.
enum class WeaponFeatureType : int {
    TrackAnother = 1,
    Boom = 2,
    Split = 4,
    Through = 8,
    ThroughShield = 16,
};

/// Body part of an equipment piece.
enum class EquipPartType : int {
    Helmet = 0,
    Armor = 1,
    Accessory = 2,
    DNA = 3,
};

/// Slot type of a weapon attachment.
enum class WepaonWidgetType : int {
    Muzzle = 0,
    Sight = 1,
    Magazine = 2,
    Grip = 3,
    Skin = 4,
};

/// One weapon statistic an attachment can change.
enum class WeaponWidgetAttrType : int {
    Attack = 0,
    Accuracy = 1,
    Capacity = 2,
    ReloadSpeed = 3,
    BulletInventory = 4,
    ZoomRatio = 5,
};

/// Whether a talent is trained level by level or studied over time.
enum class TalentType : int {
    Training = 0,
    Study = 1,
};

/// Selector of one equipment stat.
enum class EquipGrowFactorType : int {
    Hp = 0,
    Attack = 1,
    CritPower = 2,
    Armor = 3,
    DamageReduction = 4,
    ReloadSpeed = 5,
};

/// Body kind of a character.
enum class ActorType : int {
    Human = 0,
    Drone = 1,
    Helicopter = 2,
};

/// Kind of a unit placed in a map area.
enum class UnitType : int {
    Default = 0,
    Door = 1,
    Trigger = 2,
};

/// Optics behaviour of a scope.
enum class ScopeMode : int {
    None = 0,
    Zoom = 1,
    Lock = 2,
    Scope = 3,
};

/// What an unlock condition of a secret mission compares.
enum class UnlockType : int {
    Unlocked = 0,
    UserLevel = 1,
    Diamond = 2,
    Coin = 3,
    PassMapIndex = 4,
};

/// Kind of a battle random event; also its rank among events that trigger together.
enum class BattleRandomEventType : int {
    QAndA = 0,
    ChooseOne = 1,
    Shop = 2,
};

/// Kind of a reward of the reward tables, quests and intervention rules.
enum class RewardType : int {
    Diamond = 0,
    DiamondRatio = 1,
    DiamondCollectionRatio = 2,
    Coin = 3,
    BonusRatio = 4,
    Buff = 5,
    Ammo = 6,
    Weapon = 7,
    BattleShopRewardProb = 8,
    EnemySpawnProb = 9,
    AddSkillSilent = 10,
    Box = 11,
    RoleEquip = 12,
    WeaponWidget = 13,
    WeaponSkin = 14,
    Material = 15,
    BattleShopNewWeaponProb = 16,
};

/// Ammunition kind of a weapon or an ammunition reward.
enum class BulletType : int {
    Common = 0,
    ACPp45 = 1,
    Luger9 = 2,
    ACP7p62 = 3,
    Shrapnel12 = 4,
    RC5p56 = 5,
    RPG = 6,
    Grenade = 7,
    Bolt = 8,
};

/// Effect kind shared by battle buffs, equipment buffs, talents and the buff engine.
enum class BuffType : int {
    None = 0,
    Damage = 1,
    Attack = 2,
    MoveSpeed = 3,
    AttackSpeed = 4,
    ReloadSpeed = 5,
    InstantReloading = 6,
    UnlimitedAmmo = 7,
    CurrentHp = 8,
    MaxHP = 9,
    RecoverHP = 10,
    FirstBullet = 11,
    LastBullet = 12,
    Armor = 13,
    Protect = 14,
    TimeIsCoin = 15,
    CoinRadar = 16,
    Wormhole = 17,
    DoubleAmmo = 18,
    TrackAnother = 19,
    Boom = 20,
    Split = 21,
    SpeedSlow = 22,
    Through = 23,
    Gambler = 24,
    DeadlyGambler = 25,
    TimeSlow = 26,
    OneShotKill = 27,
    Overdraft = 28,
    Drone = 29,
    LifeSiphon = 30,
    OneGrenade = 31,
    FillUpGrenade = 32,
    AttachBuff = 33,
    ActiveSkill = 34,
    TriggerBuff = 35,
    AddCanAddToOtherBuff = 36,
    AddCanAddToOtherBuffIncludeMirroe = 37,
    DefaultAttack = 38,
    DefaultHp = 39,
    DefaultAmmo = 40,
    RecoverHpOnLevelup = 41,
    MiddleWeaponMaster = 42,
    LightWeaponMaster = 43,
    HeavyWeaponMaster = 44,
    DamageReduction = 45,
    Bombarded = 46,
    Advantage = 47,
    TalentTimeIsMoney = 48,
    Charm = 49,
    Greed = 50,
    Key = 51,
    PowerSupply = 52,
    Superiority = 53,
    ThroughShield = 54,
    CritPower = 55,
    HpAttackCritPowerArmor = 56,
    KillRecoverHP = 57,
    RecoverHpFactor = 58,
    ThreeStarSkillAppearFactor = 59,
    BattleDiamondFactor = 60,
    BattleShopEnergyFactor = 61,
    DefaultDrone = 62,
    DroneAttackFactor = 63,
    InvincibleInWaveSecond = 64,
    DamageFactorByTargetHp = 65,
    MiddleHeavyWeaponDamageFactor = 66,
    AttackFactorBySelfHp = 67,
    CoverToFireSpeed = 68,
    ProbabilitySpeedSlow = 69,
    TrainingBasic = 70,
    TrainingHeavy = 71,
    TrainingWeapon = 72,
    TrainingPhysical = 73,
    TrainingPower = 74,
    TrainingLightWeapon = 75,
    TrainingMiddleWeapon = 76,
    TrainingHeavyWeapon = 77,
    TrainingGeneBody = 78,
    TrainingGeneForce = 79,
    TrainingProtective = 80,
    TrainingAccurate = 81,
    TrainingBest = 82,
    TrainingHpAtk = 83,
    TrainingHpAtkCritPow = 84,
    TrainingHpAtkDamageReduce = 85,
    StudyProp = 86,
    StudyHp = 87,
    StudySkill = 88,
    StudyBattery = 89,
    StudyGrenadeMax = 90,
    DOT = 91,
    Sleep = 92,
    Stun = 93,
    PlayerMirror = 94,
    OpticalCamouflage = 95,
    HOT = 96,
    Summon = 97,
    DroneDouble = 98,
    DroneDoubleAttack = 99,
    DroneFastCD = 100,
    Clairvoyance = 101,
    BeClairvoyance = 102,
    OtherBuffProbFactor = 103,
    Fear = 104,
    Frozen = 105,
    AdditionalThrowMax = 106,
    AdditionalBuffDuration = 107,
    AdditionalBuffDurationSpecial = 108,
    ExchangeHpAndAttack = 109,
    AverageHpAndAttack = 110,
    DamageOverflowFactor = 111,
    BulletInventory = 112,
    ActorAttackFactor = 113,
    HpIgnoreMax = 114,
    ArmorIgnoreMax = 115,
    OneHitKillTriggerOther = 116,
    HideMesh = 117,
    Transparent = 118,
    Blind = 119,
    UsePassiveSkill = 120,
    Relive = 121,
    ExplosionDamageReduction = 122,
    Invincible = 123,
    ChangeGroup = 124,
    SummonDeadAndChangeGroup = 125,
    SlaveLifeFactor = 126,
    BigHead = 127,
    BeBigHead = 128,
    ActorScale = 129,
    BeActorScale = 130,
    CoinFactor = 131,
    ActorChicken = 132,
    BeActorChicken = 133,
    HeadKillDamageFactor = 134,
    WeaponAttackFactor = 135,
    MagazineSizeFactor = 136,
    WeaponBuffMagazineSizeFactor = 137,
};

/// Event that fires or ends a buff.
enum class BuffTriggerEvent : int {
    AtOnce = 0,
    OnHit = 1,
    OnThrowItemExplode = 2,
    OtherBuffTrigger = 3,
    OnEnterFoundTarget = 4,
    OnExitFoundTarget = 5,
    ActiveSkillTrigger = 6,
    BeClairvoyanceOnSpawn = 7,
    OnExitPlayerClairvoyance = 8,
    OnFirstBulletHit = 9,
    OnHitOtherWithoutWeapon = 10,
    OnKillOther = 11,
    OnBeHit = 12,
    OnHitOther = 13,
    ActiveSkillUse = 14,
    ChangeActiveSkill = 15,
    OnDead = 16,
    OnRelive = 17,
    CancelSkill = 18,
    BeBigHeadOnSpawn = 19,
    OnExitPlayerBigHead = 20,
    BeActorScaleOnSpawn = 21,
    OnExitPlayerActorScale = 22,
    OnWaveClear = 23,
    BeActorChickenOnSpawn = 24,
    OnExitPlayerActorChicken = 25,
    UnloadWeapon = 26,
    AttachTo = 27,
};

/// What a summoning buff creates.
enum class SummonType : int {
    Actor = 0,
    Prop = 1,
};

/// Kind of a map's special attack.
enum class SuperFireType : int {
    Bomb = 0,
    Summon = 1,
};

/// What a random-event choice costs.
enum class CurrencyType : int {
    Free = 0,
    Coin = 1,
    Diamond = 2,
    MaxHpPercent = 3,
};

/// What a condition measures.
enum class InterveneTriggerType : int {
    HpPercent = 0,
    HpAbsoluteValue = 1,
    CurrentBigMapId = 2,
    CurrentWave = 3,
    AllWeaponAmmo = 4,
    AnyWeaponAmmoPercent = 5,
    SelectedWeaponTimes = 6,
    ReliveTimes = 7,
    SelectedSkillOneIdTimes = 8,
    BattleShopVideoTimes = 9,
    ContinuousDeathTimes = 10,
    HitByExplosiveEnemyTimes = 11,
    AnySlotWeaponId = 12,
    BattleShopBuyTimes = 13,
    TalentLevelMoreThanOthers = 14,
    TalentLevel = 15,
    AreaNameA = 16,
    NewWeaponNoBattleCount = 17,
    DroneCount = 18,
    PassWaveRemainderOfThree = 19,
    NoHpLostWaveRemainderOfTen = 20,
    GrandTotalHeadShotNumber = 21,
    EmptySlotId = 22,
};

/// How a quest becomes active; 3 to 6 are the moments of battle intervention rules.
enum class AcceptType : int {
    Default = 0,
    Daily = 1,
    OtherComplete = 2,
    ShowSkill = 3,
    WaveEnemySpawn = 4,
    OnRelive = 5,
    OnStartPlay = 6,
};

/// Event kind that advances a quest.
enum class CompleteType : int {
    NormalKill = 0,
    HeadKill = 1,
    CollectWeapons = 2,
    GetCoin = 3,
    GetDiamond = 4,
    PayCoin = 5,
    PayDiamond = 6,
    QuestsCompleted = 7,
    DefaultKill = 8,
    LevelUp = 9,
    PassScene = 10,
    PassWave = 11,
    PassWeapon = 12,
    PassTimer = 13,
    MergeEquip = 14,
    UpgradeEquip = 15,
    AllEquip = 16,
    OpenBox = 17,
    UseSkill = 18,
};

/// Comparison of a measured value with a target.
enum class CompareType : int {
    Equal = 0,
    EGreater = 1,
    ELesser = 2,
    Greater = 3,
    Lesser = 4,
    NotEqual = 5,
};

/// Progress state of a quest record.
enum class QuestsState : int {
    Unaccept = 0,
    Doing = 1,
    Finished = 2,
    Rewarded = 3,
};

}  // namespace game
