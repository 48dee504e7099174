/*
 * Gives the template and scene tests a temporary assets folder, a current frame loop and a Health
 * component to observe. A test writes its JSON with Asset, loads it by the path below the root,
 * and steps the loop when frames matter. The assets root, template cache, component registry and
 * awake counter are static, so SetUp puts them into a known state before any asset is read.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/resource/Resources.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/FieldReader.h"
#include "engine/template/TemplateLibrary.h"

namespace engine::testing {

/// A component with configured fields of several kinds; counts its creation callbacks.
class Health : public ComponentOf<Health> {
public:
    int hp = 100;
    float regen = 0.5f;
    std::string label = "none";
    glm::vec3 offset{0.0f};
    /// Nodes in the scene when Awake ran (-1 before).
    int nodesSeenAtAwake = -1;
    // Counts over all instances, so a test that loads twice sees the sum.
    static inline int awakeCount = 0;

    // Each read leaves its field alone when the value is missing or does not fit, so the
    // initialisers above are the defaults.
    void Load(const nlohmann::json& fields) {
        FieldReader::Read(fields, "hp", hp);
        FieldReader::Read(fields, "regen", regen);
        FieldReader::Read(fields, "label", label);
        FieldReader::Read(fields, "offset", offset);
    }
    void Awake() override {
        ++awakeCount;
        // The count shows whether the scene was complete when this component woke.
        if (GetNode()->GetScene() != nullptr) nodesSeenAtAwake = GetNode()->GetScene()->NodeCount();
    }
};

/// A fresh assets root in a temporary folder, a frame loop, and the test component types registered.
class TemplateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("redoubt-template-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        Resources::SetRoot(root_);
        // Drops templates cached by an earlier test, which may have used the same path for other
        // content.
        TemplateLibrary::Clear();
        ComponentRegistry::Register<Health>("Health");
        Health::awakeCount = 0;
        loop_ = std::make_unique<FrameLoop>();
        loop_->MakeCurrent();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: first the live nodes, then the templates, then the files.
        loop_.reset();
        TemplateLibrary::Clear();
        std::filesystem::remove_all(root_);
    }

    void Asset(const std::string& relative, const std::string& text) {
        auto file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the test loads it.
        std::ofstream(file) << text;
    }

    std::filesystem::path root_;
    std::unique_ptr<FrameLoop> loop_;
};

}  // namespace engine::testing
