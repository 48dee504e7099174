/*
 * Gathers GameHelper's general utilities: user text stored as Base64, number and angle helpers,
 * the bounded frame time, searches in the node tree and a random position near the player.
 * WriteUserText encodes and ReadUserText decodes, falling back to the stored text when it does not
 * decode to UTF-8. The frame-time bounds are shared state fixed by the first call that needs them,
 * so a frame rate other than 60 must be set before deltaTime, MinDeltaTime or MaxDeltaTime is
 * first used. The node helpers accept a null node.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>

#include "engine/app/App.h"
#include "engine/app/Application.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/store/UserFiles.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"

namespace game {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet; -1 marks any other character, including the padding sign, which
// Base64Decode handles before calling this.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Checks the structure only: the lead byte gives the number of continuation bytes, and each of
// those must start with bits 10. For example, 0xE4 announces two more bytes.
bool IsUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t extra = 0;
        if (c < 0x80)
            extra = 0;
        else if ((c >> 5) == 0x6)
            extra = 1;
        else if ((c >> 4) == 0xE)
            extra = 2;
        else if ((c >> 3) == 0x1E)
            extra = 3;
        else
            return false;
        // A sequence cut off by the end of the text is rejected before the loop reads past it.
        if (i + extra >= bytes.size() && extra > 0) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 0x2) return false;
        i += extra + 1;
    }
    return true;
}

/// The files of the running application's data folder (a folder of its own outside an App, in tests).
engine::UserFiles& Files() {
    if (engine::App* app = engine::App::Current()) return app->Files();
    static std::optional<engine::UserFiles> fallback;
    const auto& folder = engine::Application::PersistentDataPath();
    // The fallback is rebuilt when the data path changes, so it does not keep serving the earlier
    // folder.
    if (!fallback || fallback->Folder() != folder) fallback.emplace(folder);
    return *fallback;
}

}  // namespace

std::string GameHelper::Base64Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The unsigned cast keeps bytes above 0x7F from being sign-extended into the other bits.
        // The single byte 'A' (0x41) gives n = 0x410000, the sextets 16 and 16, and so "QQ==".
        uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

// Strict decoding: the length must be a multiple of 4, and blanks or line breaks are refused. An
// empty text decodes to an empty string, not to nullopt.
std::optional<std::string> GameHelper::Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<size_t>(k)];
            const bool last = i + 4 == text.size();
            // Padding counts only in the last group, as its fourth character or as both its third
            // and fourth. The mark -2 keeps it apart from Sextet's -1; "QQ==" then yields one
            // byte, 0x41.
            if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
                v[k] = -2;
                continue;
            }
            v[k] = Sextet(c);
            if (v[k] < 0) return std::nullopt;
        }
        if (v[2] == -2 && v[3] != -2) return std::nullopt;
        const uint32_t n = (static_cast<uint32_t>(v[0]) << 18) | (static_cast<uint32_t>(v[1]) << 12) |
                           (v[2] >= 0 ? static_cast<uint32_t>(v[2]) << 6 : 0) |
                           (v[3] >= 0 ? static_cast<uint32_t>(v[3]) : 0);
        out += static_cast<char>((n >> 16) & 0xFF);
        if (v[2] >= 0) out += static_cast<char>((n >> 8) & 0xFF);
        if (v[3] >= 0) out += static_cast<char>(n & 0xFF);
    }
    return out;
}

std::string GameHelper::DataPath() {
    std::string folder = Files().Folder().string();
    // The path always ends in a slash, so a file name can be appended directly.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::optional<std::string> GameHelper::ReadUserText(const std::string& name) {
    engine::UserFiles& files = Files();
    if (!files.IsValidName(name)) {
        files.ReadText(name);  // says why in an error line
        return std::nullopt;
    }
    auto text = files.ReadText(name);
    if (!text) return std::nullopt;
    // Text stored without encoding is returned as it stands. The UTF-8 test catches plain text
    // that happens to be valid Base64: "abcd" decodes to 0x69 0xB7 0x1D, which is not UTF-8, so
    // "abcd" itself is returned.
    if (auto decoded = Base64Decode(*text); decoded && IsUtf8(*decoded)) return decoded;
    return text;
}

// The text should be UTF-8: for other bytes ReadUserText would reject the decoded form and return
// the Base64 text.
bool GameHelper::WriteUserText(const std::string& name, const std::string& text) {
    return Files().WriteText(name, Base64Encode(text));
}

bool GameHelper::IsInvaildValue(float val) {
    // True for NaN and for both infinities.
    return !std::isfinite(val);
}

bool GameHelper::IsInvaildVector(const glm::vec3& vec) {
    return IsInvaildValue(vec.x) || IsInvaildValue(vec.y) || IsInvaildValue(vec.z);
}

glm::vec3 GameHelper::ClampByMagnitude(const glm::vec3& vec, float maxMag) {
    const float length = std::sqrt(vec.x * vec.x + vec.y * vec.y + vec.z * vec.z);
    // For a limit of 0 or more, a zero vector never reaches the division. With a limit of 2.5, (3,
    // 0, 4) has length 5 and becomes (1.5, 0, 2).
    return length > maxMag ? vec * (maxMag / length) : vec;
}

glm::vec3 GameHelper::NormalizeAngle(const glm::vec3& eulerAngle) {
    auto once = [](float value) {
        // Shifts by one turn at most: 270 becomes -90 and 180 stays, but 600 becomes only 240.
        // Inputs within -540 to 540 end up within -180 to 180.
        return value > 180.0f ? value - 360.0f : value < -180.0f ? value + 360.0f : value;
    };
    return {once(eulerAngle.x), once(eulerAngle.y), once(eulerAngle.z)};
}

float GameHelper::AdaptiveFov(float fov) {
    const double ratio = static_cast<double>(engine::Application::ScreenWidth()) /
                         static_cast<double>(engine::Application::ScreenHeight());
    const double half = static_cast<double>(fov) * 0.5 * M_PI / 180.0;
    // Keeps tan(half angle) times the aspect ratio constant. At a width-to-height ratio of 0.5625
    // the angle is unchanged; at 0.45 the tangent grows by 1.25, so 60 degrees becomes about 71.6.
    return static_cast<float>(2.0 * std::atan(std::tan(half) * 0.5625 / ratio) * 180.0 / M_PI);
}

}  // namespace game

namespace {
struct DeltaClamp {
    bool fixed = false;
    float min = 0.0f;
    float max = 0.0f;
};
DeltaClamp& Clamp() {
    static DeltaClamp clamp;
    return clamp;
}
}  // namespace

namespace game {

float GameHelper::GameTime() {
    return engine::Time::GameTime();
}

void GameHelper::FixDeltaTimeClamp(int targetFrameRate) {
    DeltaClamp& clamp = Clamp();
    // The first call wins and later rates are ignored, including a call made through MinDeltaTime
    // or MaxDeltaTime.
    if (clamp.fixed) return;
    // A rate of 0 or less would make the period infinite or negative; the engine's default rate serves.
    const float period = 1.0f / static_cast<float>(targetFrameRate > 0 ? targetFrameRate : 60);
    // At 60 frames per second the period is about 16.7 ms, giving bounds of about 4.2 ms and 50
    // ms.
    clamp = {true, period * 0.25f, period * 3.0f};
}

void GameHelper::ResetDeltaTimeClampForTests() {
    Clamp() = {};
}

float GameHelper::MinDeltaTime() {
    FixDeltaTimeClamp(60);
    return Clamp().min;
}

float GameHelper::MaxDeltaTime() {
    FixDeltaTimeClamp(60);
    return Clamp().max;
}

float GameHelper::deltaTime() {
    // A hitch of 0.4 s at the default rate therefore advances the game by only 0.05 s.
    return std::clamp(engine::Time::DeltaTime(), MinDeltaTime(), MaxDeltaTime());
}

}  // namespace game

namespace game {

// Depth-first search that tests the parent itself first and also enters inactive nodes; the first
// match in child order wins.
engine::Node* GameHelper::GetTransformByName(engine::Node* parent, std::string_view name) {
    if (parent == nullptr) return nullptr;
    if (parent->Name() == name) return parent;
    for (int i = 0; i < parent->ChildCount(); ++i)
        if (engine::Node* hit = GetTransformByName(parent->GetChild(i), name)) return hit;
    return nullptr;
}

// Uses the nearest node, from obj upwards, whose name holds a colon: "Tile:12" gives 12. If that
// name is malformed the result is INT_MAX, and the search does not climb further.
int GameHelper::GetTileIdxFromObject(const engine::Node* obj) {
    while (obj != nullptr && obj->Name().find(':') == std::string::npos) obj = obj->Parent();
    if (obj == nullptr) return INT_MAX;
    const std::string& name = obj->Name();
    const size_t colon = name.find(':');
    if (name.find(':', colon + 1) != std::string::npos) return INT_MAX;
    // Surrounding blanks and a leading sign are accepted like any integer text; anything else, or a
    // value outside 16 bits, is not a tile index (rather than an error thrown out of a physics query).
    std::string_view digits = std::string_view(name).substr(colon + 1);
    while (!digits.empty() && std::isspace(static_cast<unsigned char>(digits.front())))
        digits.remove_prefix(1);
    while (!digits.empty() && std::isspace(static_cast<unsigned char>(digits.back())))
        digits.remove_suffix(1);
    // from_chars accepts a minus sign but not a plus, so the plus is removed by hand.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    // The 16-bit type sets the range: 40000 is reported as out of range and becomes INT_MAX, which
    // no valid index can equal.
    int16_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return INT_MAX;
    return value;
}

}  // namespace game

namespace game {

void GameHelper::SetLayer(engine::Node* parent, int layer, bool includeChildren) {
    if (parent == nullptr) return;
    parent->SetLayer(layer);
    if (!includeChildren) return;
    for (int i = 0; i < parent->ChildCount(); ++i) SetLayer(parent->GetChild(i), layer, true);
}

engine::Node* GameHelper::FindInChildren(engine::Node* node, std::string_view name) {
    if (node == nullptr) return nullptr;
    if (node->Name() == name) return node;
    for (int i = 0; i < node->ChildCount(); ++i) {
        engine::Node* child = node->GetChild(i);
        // An inactive child is skipped with its whole subtree, which sets this search apart from
        // GetTransformByName. The starting node's own state is not tested.
        if (!child->ActiveSelf()) continue;
        if (engine::Node* hit = FindInChildren(child, name)) return hit;
    }
    return nullptr;
}

engine::Node* GameHelper::FindChildByRecursion(engine::Node* aParent, std::string_view aName) {
    if (aParent == nullptr) return nullptr;
    // Find is tried on this node before any descent, so its match takes precedence over deeper
    // ones. The starting node's own name is not compared here.
    if (engine::Node* hit = aParent->Find(aName)) return hit;
    for (int i = 0; i < aParent->ChildCount(); ++i)
        if (engine::Node* hit = FindChildByRecursion(aParent->GetChild(i), aName)) return hit;
    return nullptr;
}

bool GameHelper::IsSceneLayer(const engine::Node* obj) {
    if (obj == nullptr) return false;
    const Layers& layers = Layers::Get();
    return obj->Layer() == layers.GroundLayer || obj->Layer() == layers.EnvironmentLayer;
}

}  // namespace game

namespace game {

glm::vec3 GameHelper::GetPlayerNearPos(float minDis, float maxDis) {
    // PlayerPosition may be unset; the origin then stands in for the player.
    const glm::vec3 p = PlayerPosition ? PlayerPosition() : glm::vec3(0.0f);
    const float a = engine::Random::Range(minDis, maxDis);
    const float s = engine::Random::Value();
    const float b = engine::Random::Range(minDis, maxDis);
    const float t = engine::Random::Value();
    // Each axis gets its own distance and sign, so the limits hold per axis, not for the straight
    // distance: with 3 to 5, offsets of 3 and 4 lie 5 away, and two offsets of 5 about 7.07.
    const glm::vec3 candidate(p.x + a * (s > 0.5f ? 1.0f : -1.0f), p.y, p.z + b * (t > 0.5f ? 1.0f : -1.0f));
    engine::NavMeshHit hit;
    // The candidate is moved onto the navigation mesh, so the result may lie nearer or farther
    // than the limits. If no mesh point is found, the player's own position is returned.
    if (engine::NavMesh::SamplePosition(candidate, hit, 50.0f, engine::NavMesh::AllAreas))
        return hit.position;
    return p;
}

}  // namespace game
