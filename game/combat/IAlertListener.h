#pragma once

namespace game {

struct GeneratedAlert;

/// A component of a character that takes the alerts its `AIListener` hears.
class IAlertListener {
public:
    virtual ~IAlertListener() = default;
    virtual void OnAlert(const GeneratedAlert& alert) = 0;
};

}  // namespace game
