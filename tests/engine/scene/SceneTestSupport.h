#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace scenetest {

/// Every callback of every Recorder, in order, as "<label>.<Callback>".
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

/// A component that writes each callback it receives to the journal.
class Recorder : public engine::ComponentOf<Recorder> {
public:
    explicit Recorder(std::string label = "r") : label(std::move(label)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note("Quit"); }

    std::string label;

private:
    void Note(const char* what) { Journal().push_back(label + "." + what); }
};

/// A frame loop made current for the test, with a clean journal.
class LoopTest : public ::testing::Test {
protected:
    LoopTest() {
        loop.MakeCurrent();
        Journal().clear();
    }
    /// The journal entries that start with the prefix.
    static std::vector<std::string> Entries(const std::string& prefix) {
        std::vector<std::string> found;
        for (const auto& entry : Journal()) {
            if (entry.rfind(prefix, 0) == 0) found.push_back(entry);
        }
        return found;
    }
    engine::FrameLoop loop;
};

}  // namespace scenetest
