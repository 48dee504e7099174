#pragma once

#include <functional>
#include <string>

namespace sdk {

/// A call the platform makes on the game's message object: the method's name ("OnMessage",
/// "onRewardedVideoAdStarted", ...) and its one text argument (the JSON text for "OnMessage").
struct PlatformMessage {
    std::string method;
    std::string argument;

    bool operator==(const PlatformMessage&) const = default;
};

/// Where the platform delivers its messages. It may be called from another thread than the game's.
using MessageSink = std::function<void(const PlatformMessage&)>;

/// The "OnMessage" call of the publisher protocol: {"method": method, "params": params}.
PlatformMessage ProtocolMessage(std::string_view method, std::string_view params);

}  // namespace sdk
