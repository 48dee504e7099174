/*
 * Maps resource paths to files under an assets root and builds text, JSON, sprite, clip and
 * material values from them. A load checks the path and looks for a file through Find; the
 * described kinds also ask the manifest, whose fields take precedence. One State holds the root,
 * the text cache and the parsed manifest behind a mutex that is not recursive, so a function must
 * release it before calling another that locks it.
 */
#include "engine/resource/Resources.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kManifestFile = "ResourceManifest.json";

/// A file's contents with the stamp that tells whether the file changed since it was read.
struct CachedFile {
    fs::file_time_type time;
    uintmax_t size = 0;
    std::string text;
};

// The texts are keyed by the file's path under the root, not by the resource path. manifestTime
// means something only while manifest holds a value.
struct State {
    std::mutex mutex;
    std::optional<fs::path> root;
    std::optional<fs::path> realRoot;  // the root with every link resolved, made when first needed
    std::unordered_map<std::string, CachedFile> texts;
    std::optional<json> manifest;
    fs::file_time_type manifestTime;
    uint64_t generation = 0;
};

State& GetState() {
    // Built on first use, so a load made during static initialisation finds it ready.
    static State state;
    return state;
}

fs::path DefaultRoot() {
    // An empty variable counts as unset.
    if (const char* env = std::getenv("REDOUBT_ASSETS"); env != nullptr && *env != '\0') return fs::path(env);
#ifdef REDOUBT_ASSETS_DIR
    std::error_code error;
    // The built-in folder counts only while it exists; otherwise the folder beside the executable
    // is used.
    if (fs::is_directory(REDOUBT_ASSETS_DIR, error)) return fs::path(REDOUBT_ASSETS_DIR);
#endif
    std::error_code error2;
    fs::path exe = fs::read_symlink("/proc/self/exe", error2);
    // If the link cannot be read, exe is empty and the result is the relative path "assets".
    return exe.parent_path() / "assets";
}

std::string BaseName(std::string_view path) {
    size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    // A leading dot stays part of the name: "Audio/hit.wav" gives "hit", but ".wav" is kept whole.
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

bool ReadFile(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = std::move(buffer).str();
    return true;
}

/// The file's text, from the cache while the file keeps its time and size.
std::optional<std::string> ReadCached(const fs::path& file) {
    std::error_code error;
    auto time = fs::last_write_time(file, error);
    auto size = fs::file_size(file, error);
    if (error) return std::nullopt;
    State& state = GetState();
    // The lock is held through the file read too, so a caller must not hold the mutex already.
    std::lock_guard lock(state.mutex);
    auto it = state.texts.find(file.string());
    if (it != state.texts.end() && it->second.time == time && it->second.size == size) return it->second.text;
    // The stamp was taken before the read: if a write in between moves the time or size, the
    // stored stamp no longer matches and the next call reads again.
    CachedFile entry{time, size, {}};
    if (!ReadFile(file, entry.text)) return std::nullopt;
    // File times are coarse: a file written moments ago may change again without its time moving, so
    // only files that have been still for a while are kept.
    if (fs::file_time_type::clock::now() - time < std::chrono::seconds(2)) {
        if (it != state.texts.end()) state.texts.erase(it);
        return std::move(entry.text);
    }
    auto& stored = state.texts[file.string()] = std::move(entry);
    return stored.text;
}

std::optional<json> ParseJson(std::string_view path, const std::string& text) {
    std::string error;
    auto parsed = JsonInput::Parse<json>(text, error);
    if (!parsed) Log::Error("Resources: cannot parse '{}': {}", path, error);
    return parsed;
}

/// The manifest's entry for the path in one section, or null when it declares none.
json ManifestEntry(std::string_view section, std::string_view path) {
    fs::path file = Resources::Root() / kManifestFile;
    std::error_code error;
    // Without a manifest file nothing is declared, even if an earlier manifest is still cached.
    if (!fs::is_regular_file(file, error)) return nullptr;
    auto time = fs::last_write_time(file, error);
    State& state = GetState();
    std::unique_lock lock(state.mutex);
    if (!state.manifest || state.manifestTime != time) {
        // ReadCached locks the same mutex, so keeping it here would deadlock.
        lock.unlock();
        auto text = ReadCached(file);
        // A manifest that cannot be read or parsed is stored as an empty object, so its error is
        // not logged again until the file's time changes or the cache is cleared.
        json parsed = text ? ParseJson(kManifestFile, *text).value_or(json::object()) : json::object();
        lock.lock();
        state.manifest = std::move(parsed);
        state.manifestTime = time;
    }
    const json& manifest = *state.manifest;
    if (!manifest.is_object()) return nullptr;
    auto kind = manifest.find(section);
    if (kind == manifest.end() || !kind->is_object()) return nullptr;
    auto entry = kind->find(std::string(path));
    if (entry == kind->end()) return nullptr;
    // A path declared with something other than an object still counts as declared, just without
    // fields; null is kept for undeclared paths.
    return entry->is_object() ? *entry : json::object();
}

bool HasExtension(const fs::path& file, std::initializer_list<std::string_view> extensions) {
    std::string ext = file.extension().string();
    // Only the file's extension is lowered, so the candidates must be given in lower case. The
    // cast to unsigned char is needed because tolower is undefined for negative values.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::string_view candidate : extensions) {
        if (ext == candidate) return true;
    }
    return false;
}

/// The file of one kind at the path: Find's answer when it has one of the kind's extensions.
std::optional<fs::path> FindOfKind(std::string_view path,
                                   std::initializer_list<std::string_view> extensions) {
    auto file = Resources::Find(path, extensions);
    // Find also accepts the exact path, so "Icons/a.txt" could come back for a sprite and is
    // dropped here, while "Icons/a.png" passes.
    if (file && !HasExtension(*file, extensions)) file.reset();
    return file;
}

uint32_t BigEndian32(const unsigned char* bytes) {
    // Widening a byte before its shift keeps a high value out of a signed int's sign bit. Bytes 00
    // 00 01 00 give 256.
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

uint32_t LittleEndian32(const unsigned char* bytes) {
    return (uint32_t{bytes[3]} << 24) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[1]} << 8) | bytes[0];
}

/// Width and height from a PNG file's header chunk; false when the file is no PNG.
bool ReadPngSize(const fs::path& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    // The signature takes bytes 0 to 7, the chunk type 12 to 15, and width and height 16 to 23,
    // hence 24 bytes.
    std::array<unsigned char, 24> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return false;
    static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!std::equal(kSignature.begin(), kSignature.end(), header.begin())) return false;
    if (std::string_view(reinterpret_cast<const char*>(&header[12]), 4) != "IHDR") return false;
    width = static_cast<int>(BigEndian32(&header[16]));
    height = static_cast<int>(BigEndian32(&header[20]));
    return true;
}

/// Length in seconds of a PCM WAV file from its "fmt " and "data" chunks; 0 when unreadable.
float ReadWavLength(const fs::path& file) {
    std::string bytes;
    // The first 12 bytes hold the two tags checked below with a size between them; the chunks
    // start right after.
    if (!ReadFile(file, bytes) || bytes.size() < 12) return 0.0f;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return 0.0f;
    uint32_t byteRate = 0;
    uint32_t dataSize = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = LittleEndian32(data + at + 4);
        std::string_view id(bytes.data() + at, 4);
        // The byte rate sits 8 bytes into the chunk's body; the test makes sure its 4 bytes are
        // inside the file.
        if (id == "fmt " && at + 8 + 12 <= bytes.size()) byteRate = LittleEndian32(data + at + 8 + 8);
        if (id == "data") dataSize = size;
        // Steps over the 8-byte chunk header, the body and the pad byte that follows an odd size:
        // a body of 5 bytes at 12 puts the next chunk at 26.
        at += 8 + static_cast<size_t>(size) + (size & 1u);
    }
    // 176400 data bytes at 88200 bytes a second give 2 seconds. A missing "fmt " chunk leaves the
    // rate 0 and must not be divided by.
    return byteRate == 0 ? 0.0f : static_cast<float>(dataSize) / static_cast<float>(byteRate);
}

std::array<float, 4> ReadFour(const json& value, float last) {
    // Missing or non-numeric elements keep these defaults: [1, 0.5] read as a colour (last = 1)
    // gives (1, 0.5, 0, 1).
    std::array<float, 4> out{0.0f, 0.0f, 0.0f, last};
    if (!value.is_array()) return out;
    for (size_t i = 0; i < value.size() && i < 4; ++i) {
        if (auto number = JsonInput::Number<float>(value[i])) out[i] = *number;
    }
    return out;
}

void ReadMaterial(const json& source, MaterialRef& material) {
    if (auto it = source.find("shader"); it != source.end() && it->is_string()) material.shader = *it;
    // Hands each name and value of a section to take. A section that is missing or not an object
    // is skipped, so one bad section does not stop the others from loading.
    auto each = [&source](const char* key, auto&& take) {
        auto it = source.find(key);
        if (it == source.end() || !it->is_object()) return;
        for (const auto& [name, value] : it->items()) take(name, value);
    };
    each("floats", [&](const std::string& name, const json& value) {
        if (auto number = JsonInput::Number<float>(value)) material.floats[name] = *number;
    });
    each("colors",
         [&](const std::string& name, const json& value) { material.colors[name] = ReadFour(value, 1); });
    each("vectors",
         [&](const std::string& name, const json& value) { material.vectors[name] = ReadFour(value, 0); });
    each("textures", [&](const std::string& name, const json& value) {
        if (value.is_string()) material.textures[name] = value.get<std::string>();
    });
    if (auto it = source.find("keywords"); it != source.end() && it->is_array()) {
        for (const auto& word : *it) {
            if (word.is_string()) material.keywords.push_back(word.get<std::string>());
        }
    }
}

/// The number under key in a manifest entry (null or an object), else fallback.
template <typename T>
T NumberField(const json& entry, const char* key, T fallback) {
    // On a null entry find returns end(), so an undeclared path gets the fallback without a
    // separate test.
    auto it = entry.find(key);
    if (it == entry.end()) return fallback;
    return JsonInput::Number<T>(*it).value_or(fallback);
}

}  // namespace

void Resources::SetRoot(const std::filesystem::path& root) {
    State& state = GetState();
    {
        // This scope ends the lock before ClearCache, which takes the same mutex.
        std::lock_guard lock(state.mutex);
        state.root = root;
        // This was resolved from the old root; LeadsOutOfRoot makes it again when next needed.
        state.realRoot.reset();
    }
    ClearCache();
}

const std::filesystem::path& Resources::Root() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    // The default is settled once and kept until SetRoot, so a later change of the environment
    // variable has no effect. The returned reference points into the shared state and shows the
    // new root after a SetRoot.
    if (!state.root) state.root = DefaultRoot();
    return *state.root;
}

bool Resources::IsSafePath(std::string_view path) {
    bool drive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    bool unsafe = drive || path.find('\\') != std::string_view::npos ||
                  path.find('\0') != std::string_view::npos || (!path.empty() && path[0] == '/');
    // Whole segments are compared, so "a/..b" passes and "a/../b" is refused. An empty path passes
    // as well, which is why the loaders test for it themselves.
    for (size_t start = 0; !unsafe && start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        unsafe = path.substr(start, end - start) == "..";
        start = end + 1;
    }
    if (unsafe) Log::Error("Resources: refused path '{}': it leaves the assets root", path);
    return !unsafe;
}

namespace {

// A symbolic link inside the root may lead anywhere: a found file counts only when its real path is under
// the root's real path.
bool LeadsOutOfRoot(std::string_view path, const fs::path& file) {
    State& state = GetState();
    fs::path realRoot;
    {
        // Root locks the mutex itself, so it has to be called before the lock below.
        const fs::path& root = Resources::Root();
        std::lock_guard lock(state.mutex);
        if (!state.realRoot) {
            std::error_code error;
            fs::path resolved = fs::canonical(root, error);
            state.realRoot = error ? fs::absolute(root, error).lexically_normal() : resolved;
        }
        realRoot = *state.realRoot;
    }
    std::error_code error;
    const fs::path real = fs::canonical(file, error);
    // Paths are compared part by part: with the root /a/assets, the file /a/assets2/x is outside,
    // though a plain text prefix would match.
    auto [rootEnd, fileEnd] = std::mismatch(realRoot.begin(), realRoot.end(), real.begin(), real.end());
    // A file whose real path cannot be resolved is treated as outside.
    if (!error && rootEnd == realRoot.end()) return false;
    Log::Error("Resources: refused path '{}': it leads out of the assets root", path);
    return true;
}

}  // namespace

std::optional<std::filesystem::path> Resources::Find(std::string_view path,
                                                     std::initializer_list<std::string_view> extensions) {
    if (path.empty() || !IsSafePath(path)) return std::nullopt;
    std::error_code error;
    for (std::string_view ext : extensions) {
        fs::path file = Root() / (std::string(path) + std::string(ext));
        // The first existing file decides: if it leads out of the root, no further extension is
        // tried.
        if (fs::is_regular_file(file, error))
            return LeadsOutOfRoot(path, file) ? std::nullopt : std::optional(file);
    }
    fs::path exact = Root() / std::string(path);
    if (fs::is_regular_file(exact, error))
        return LeadsOutOfRoot(path, exact) ? std::nullopt : std::optional(exact);
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    auto file = Find(path, {".json", ".txt", ".bytes"});
    if (!file) {
        Log::Debug("Resources: no text at '{}'", path);
        return std::nullopt;
    }
    return ReadCached(*file);
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path) {
    auto text = LoadText(path);
    if (!text) return std::nullopt;
    return ParseJson(path, *text);
}

std::optional<Sprite> Resources::LoadSprite(std::string_view path) {
    // Find checks this too, but the manifest lookup would still run for a refused path. Stopping
    // here also logs the refusal only once.
    if (path.empty() || !IsSafePath(path)) return std::nullopt;
    auto file = FindOfKind(path, {".png", ".jpg", ".jpeg"});
    json entry = ManifestEntry("sprites", path);
    if (!file && entry.is_null()) return std::nullopt;
    Sprite sprite{BaseName(path), std::string(path), file.value_or(fs::path()), 0, 0};
    // A JPEG fails the signature test, so both sizes stay 0 unless the manifest gives them.
    if (file) ReadPngSize(*file, sprite.width, sprite.height);
    // The file's value is the fallback: a 64 by 32 PNG with only "width": 128 in the manifest
    // becomes 128 by 32.
    sprite.width = NumberField(entry, "width", sprite.width);
    sprite.height = NumberField(entry, "height", sprite.height);
    return sprite;
}

std::optional<AudioClipRef> Resources::LoadClip(std::string_view path) {
    if (path.empty() || !IsSafePath(path)) return std::nullopt;
    auto file = FindOfKind(path, {".wav", ".ogg", ".mp3"});
    json entry = ManifestEntry("clips", path);
    if (!file && entry.is_null()) return std::nullopt;
    AudioClipRef clip{BaseName(path), std::string(path), file.value_or(fs::path()), 0.0f};
    // Only WAV files are measured; an .ogg or .mp3 has length 0 unless the manifest gives one.
    if (file && HasExtension(*file, {".wav"})) clip.length = ReadWavLength(*file);
    clip.length = NumberField(entry, "length", clip.length);
    return clip;
}

std::optional<MaterialRef> Resources::LoadMaterial(std::string_view path) {
    if (path.empty() || !IsSafePath(path)) return std::nullopt;
    json entry = ManifestEntry("materials", path);
    // A manifest entry, even an empty one, replaces the file completely; sprites and clips combine
    // the two instead.
    if (entry.is_null()) {
        auto file = FindOfKind(path, {".json"});
        if (!file) return std::nullopt;
        auto text = ReadCached(*file);
        // Text that cannot be read or parsed becomes null and fails the object test below, so
        // broken JSON logs the parse error and then the second line.
        entry = text ? ParseJson(path, *text).value_or(json(nullptr)) : json(nullptr);
        if (!entry.is_object()) {
            if (text) Log::Error("Resources: '{}' is not a material", path);
            return std::nullopt;
        }
    }
    MaterialRef material;
    material.name = BaseName(path);
    material.path = std::string(path);
    ReadMaterial(entry, material);
    return material;
}

void Resources::ClearCache() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.texts.clear();
    state.manifest.reset();
    // SetRoot advances this through here as well. A changed file that is merely re-read does not,
    // so caches watching the generation will not notice it.
    ++state.generation;
}

uint64_t Resources::Generation() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.generation;
}

}  // namespace engine
