#pragma once

// Fetches the remote configuration once per process: the cached copy is applied at once, then the file is
// downloaded, cached for the next start and, when it says so, applied now.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "game/data/config/GameConfig.h"

namespace engine {
class HttpClient;
class HttpRequest;
class SettingsStore;
class UserFiles;
}  // namespace engine

namespace game {

/// Where the configuration is fetched from. The scheme is https unless a test says otherwise; an empty host
/// means the build's (REDOUBT_CONFIG_HOST), and with neither the download is skipped.
struct GameConfigSource {
    std::string scheme = "https";
    std::string host;
    /// The configuration version. A component made by a template asks the platform bridge instead
    /// ("cfg_ver", default "A"), each time the file name is computed.
    std::string version = "A";
    /// Seconds the whole download may take (0: the client's default).
    double timeoutSeconds = 0;
};

/// The remote configuration's loader, a scene component: the first one created applies the cache and
/// starts the download, and is kept across scene loads; later ones do nothing.
class GameConfigUpdate : public engine::ComponentOf<GameConfigUpdate> {
public:
    /// The settings key holding the date of the last checked download.
    static constexpr const char* updateDateKey = "lastUpdateConfigDate";
    /// Set when the first instance starts; later instances do nothing.
    static inline bool IsStarted = false;

    /// The stem of the file name.
    std::string configFileName = "init_a20210702";

    /// A component of the running application: its HTTP client, user files and settings store, the
    /// build's host over https, the version from the platform bridge.
    GameConfigUpdate() = default;
    /// A loader on the given services and source (tests, tools).
    GameConfigUpdate(engine::HttpClient& http, engine::UserFiles& files, engine::SettingsStore& settings,
                     GameConfigSource source = {});
    GameConfigUpdate(const GameConfigUpdate& other);
    /// A download still running is abandoned.
    ~GameConfigUpdate() override;

    /// The creation sequence: keep the object across scene loads, apply the cache, then start the download
    /// unless today's check was done.
    void Awake() override;
    /// configFileName, "_" and the version when there is one, ".dat".
    std::string GetConfigFileName() const;
    /// The configuration version: the platform bridge's "cfg_ver" (default "A") for a component of the
    /// running application, the source's version for a loader given its services.
    std::string GetConfigVersion() const;
    /// scheme "://" host "/data/css/" file name.
    std::string GetConfigUrl() const;
    /// Applies the cached configuration, if any, and makes it the last one.
    void DoReadGameConfig();
    /// Starts the download; `today` is stored under updateDateKey after a successful check.
    void UpdateGameConfig(std::optional<std::string> today);
    /// The download's handler: caches the text, applies it when it asks so, stores `today`.
    void OnDownloaded(const std::string& text, const std::optional<std::string>& today);

    /// The configuration applied last, or none.
    static const std::optional<GameConfig>& LastConfig() { return lastConfig_; }
    /// Forgets the process's state (tests).
    static void ResetForTests();
    /// Today as invariant date text (yyyy-MM-dd), so a change of device region keeps it comparable.
    static std::string TodayText();
    /// Registers "GameConfigUpdate" (field "configFileName") with the scene loader.
    static void RegisterComponentType();

private:
    /// Takes the running application's services when none were given.
    bool BindServices();
    /// scheme "://" host "/data/css/" and the file name.
    std::string UrlOf(const std::string& fileName) const;

    engine::HttpClient* http_ = nullptr;
    engine::UserFiles* files_ = nullptr;
    engine::SettingsStore* settings_ = nullptr;
    GameConfigSource source_;
    bool versionFromBridge_ = true;
    std::shared_ptr<engine::HttpRequest> request_;
    static inline std::optional<GameConfig> lastConfig_;
};

/// Reads the cache file's text: Base64 of the JSON, or plain JSON.
std::optional<GameConfig> ReadCachedGameConfig(const engine::UserFiles& files, const std::string& name);

}  // namespace game
