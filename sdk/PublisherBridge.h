#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sdk/JsonLines.h"
#include "sdk/PlatformMessage.h"
#include "sdk/SdkSettings.h"

namespace sdk {

class AdMediation;

/// An argument of an outgoing call, as the platform takes it.
using BridgeValue = std::variant<std::string, int, bool>;

/// The publisher's platform layer, reached by method name. Every outgoing call is recorded, one JSON object
/// per line, in "bridge.jsonl" in the data folder; the ad calls are also passed to the ad stand-in when one
/// is attached. Incoming messages go to the handler the game registers, and tests inject them.
class PublisherBridge {
public:
    /// Records into the folder's "bridge.jsonl" (memory only with an empty folder); `getConfigVersion`
    /// answers from the settings' config.
    PublisherBridge(const std::filesystem::path& dataFolder, SdkSettings settings);

    /// The ad stand-in that serves the ad methods (none: they are only recorded).
    void AttachAds(AdMediation* ads) { ads_ = ads; }

    /// An outgoing call without a result.
    void Call(std::string_view method, const std::vector<BridgeValue>& args = {});
    /// An outgoing query with a true-or-false result (the ad availability queries; false when unknown).
    bool Query(std::string_view method);
    /// The publisher's remote value for the key, else the default.
    std::string GetConfigVersion(std::string_view key, std::string_view fallback);

    /// The receiver of incoming messages. Messages that arrived before it are delivered to it now, in order.
    void SetMessageHandler(MessageSink handler);
    /// A message from the platform: delivered at once, or kept until a handler is registered.
    void Deliver(PlatformMessage message);
    /// A publisher-protocol message: `OnMessage` with the JSON text.
    void DeliverJson(std::string_view json) { Deliver({"OnMessage", std::string(json)}); }

    /// The recorded lines, oldest first.
    std::vector<std::string> Lines() const { return trace_.Lines(); }

private:
    SdkSettings settings_;
    JsonLines trace_;
    AdMediation* ads_ = nullptr;
    MessageSink handler_;
    std::vector<PlatformMessage> waiting_;
};

}  // namespace sdk
