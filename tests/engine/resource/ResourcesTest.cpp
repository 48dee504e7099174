/*
 * Checks how resource paths turn into files and how text, JSON, sprites, clips and materials are
 * loaded from them. Each test gets a new assets root inside a private temporary folder, so a test
 * can also place files just outside the root. Log captures separate the two kinds of failure: a
 * missing resource is silent, while a refused path or broken content logs an error. PngHeader and
 * Wav build just enough of a file for its size or length to be read.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/resource/Resources.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

/// A fresh assets root in a temporary folder, with a file just outside it to escape towards.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs and neighbouring tests apart.
        // Anything left over from an earlier run with the same name is removed first.
        base_ = fs::temp_directory_path() / ("redoubt-resources-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        root_ = base_ / "assets";
        fs::create_directories(root_);
        Write(base_ / "secret.txt", "outside");
        Resources::SetRoot(root_);
    }
    // Removal deletes symbolic links themselves and does not follow them, so the link from the
    // root back to base_ causes no endless walk.
    void TearDown() override { fs::remove_all(base_); }

    static void Write(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the next load. Binary mode keeps them unchanged.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    void Asset(const std::string& relative, const std::string& bytes) { Write(root_ / relative, bytes); }

    fs::path base_;
    fs::path root_;
};

TEST_F(ResourcesTest, PathsLeavingTheRootAreRefusedWithAnError) {
    // The file on disk is secret.txt and text loading tries that extension, so this path would
    // find a real file if it were let through.
    const std::string outside = (base_ / "secret").string();
    for (const std::string& path : {std::string("../secret"), std::string("Datas/../../secret"), outside,
                                    std::string("..\\secret"), std::string("C:/secret")}) {
        // A new capture for each path keeps an error about one path from satisfying the check for
        // the next.
        LogCapture capture;
        EXPECT_FALSE(Resources::LoadText(path)) << path;
        EXPECT_FALSE(Resources::LoadJson(path)) << path;
        EXPECT_FALSE(Resources::LoadSprite(path)) << path;
        EXPECT_FALSE(Resources::LoadClip(path)) << path;
        EXPECT_FALSE(Resources::LoadMaterial(path)) << path;
        EXPECT_TRUE(capture.Contains(path, LogLevel::Error)) << path;
    }
}

TEST_F(ResourcesTest, LinksThatLeadOutOfTheRootAreRefused) {
    // This link points at the folder above the root, so "Linked/secret" holds no ".." and still
    // resolves to the outside file.
    fs::create_directory_symlink(base_, root_ / "Linked");
    fs::create_directories(root_ / "Datas");
    fs::create_symlink(base_ / "secret.txt", root_ / "Datas" / "secret.txt");
    for (const char* path : {"Linked/secret", "Linked/secret.txt", "Datas/secret"}) {
        LogCapture capture;
        EXPECT_FALSE(Resources::LoadText(path)) << path;
        EXPECT_FALSE(Resources::Find(path, {".txt"})) << path;
        EXPECT_TRUE(capture.Contains("leads out of the assets root", LogLevel::Error)) << path;
    }
    // Links that stay inside the root, and a root reached through a link, still work.
    Asset("Datas/texts.json", "{}");
    fs::create_directory_symlink(root_ / "Datas", root_ / "Alias");
    EXPECT_EQ(Resources::LoadText("Alias/texts"), "{}");
    // The root itself is now reached through a link. Its own files must not look as if they lay
    // outside, and the link that does lead out must still be refused.
    fs::create_directory_symlink(root_, base_ / "root-link");
    Resources::SetRoot(base_ / "root-link");
    EXPECT_EQ(Resources::LoadText("Datas/texts"), "{}");
    EXPECT_FALSE(Resources::LoadText("Linked/secret"));
}

TEST_F(ResourcesTest, MissingResourcesReturnNoneWithoutError) {
    // This gives "Datas" a real folder, so both a missing file in an existing folder and a missing
    // folder are covered.
    Asset("Datas/other.json", "{}");
    LogCapture capture;
    EXPECT_FALSE(Resources::LoadText("Datas/missing"));
    EXPECT_FALSE(Resources::LoadJson("Datas/missing"));
    EXPECT_FALSE(Resources::LoadSprite("UIAssets/missing"));
    EXPECT_FALSE(Resources::LoadClip("Audio/missing"));
    EXPECT_FALSE(Resources::LoadMaterial("Avatars/missing"));
    // An empty path is treated as a missing resource and logs nothing.
    EXPECT_FALSE(Resources::LoadText(""));
    EXPECT_EQ(capture.Count(LogLevel::Error), 0u);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);
}

TEST_F(ResourcesTest, TextTriesJsonTxtBytesThenTheExactPath) {
    Asset("a.json", "json");
    Asset("a.txt", "txt");
    Asset("b.txt", "txt");
    Asset("b.bytes", "bytes");
    Asset("c.bytes", "bytes");
    Asset("d.dat", "dat");
    // "d" is found under its bare name because d.json, d.txt and d.bytes do not exist. The
    // neighbouring d.dat is reached only by its full name.
    Asset("d", "bare");
    EXPECT_EQ(Resources::LoadText("a"), "json");
    EXPECT_EQ(Resources::LoadText("b"), "txt");
    EXPECT_EQ(Resources::LoadText("c"), "bytes");
    EXPECT_EQ(Resources::LoadText("d.dat"), "dat");
    EXPECT_EQ(Resources::LoadText("d"), "bare");
}

TEST_F(ResourcesTest, JsonLoadsAndAParseFailureNamesThePathAndBytePosition) {
    Asset("Datas/good.json", R"({"Id": 3, "Name": "x"})");
    // Counting from 1, the first comma is byte 9 and the second, where parsing fails, is byte 10.
    Asset("Datas/bad.json", R"({"Id": 3,, })");
    auto good = Resources::LoadJson("Datas/good");
    ASSERT_TRUE(good);
    EXPECT_EQ((*good)["Id"], 3);

    LogCapture capture;
    EXPECT_FALSE(Resources::LoadJson("Datas/bad"));
    // This stops the test if nothing was logged, since taking the last line needs at least one.
    ASSERT_EQ(capture.Count(LogLevel::Error), 1u);
    const std::string line = capture.Lines().back().text;
    EXPECT_NE(line.find("Datas/bad"), std::string::npos) << line;
    EXPECT_NE(line.find("byte 10"), std::string::npos) << line;
}

TEST_F(ResourcesTest, OverflowingNumbersAndDeepNestingAreParseErrorsNamingThePath) {
    // 1e400 is beyond the largest double, about 1.8e308, so the number cannot be represented.
    Asset("Scenes/Huge.json", R"({"nodes": [{"position": [1e400, 0, 0]}]})");
    // The brackets balance, so this is well-formed JSON that is refused for its depth alone.
    Asset("Scenes/Deep.json", std::string(100'000, '[') + std::string(100'000, ']'));
    for (const char* path : {"Scenes/Huge", "Scenes/Deep"}) {
        LogCapture capture;
        EXPECT_FALSE(Resources::LoadJson(path));
        ASSERT_EQ(capture.Count(LogLevel::Error), 1u) << path;
        EXPECT_NE(capture.Lines().back().text.find(path), std::string::npos) << capture.Lines().back().text;
    }
    // Manifest numbers beyond their field's type keep what the file tells.
    Asset("ResourceManifest.json", R"({"sprites": {"UI/Big": {"width": 1e300, "height": 4}}})");
    auto sprite = Resources::LoadSprite("UI/Big");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->width, 0);
    EXPECT_EQ(sprite->height, 4);
}

TEST_F(ResourcesTest, CachedTextFollowsChangesOnDisk) {
    Asset("Datas/t.txt", "first");
    EXPECT_EQ(Resources::LoadText("Datas/t"), "first");
    // Both texts are 5 bytes long, so comparing sizes cannot reveal the change.
    Asset("Datas/t.txt", "again");  // same size, likely the same coarse file time
    EXPECT_EQ(Resources::LoadText("Datas/t"), "again");
    Asset("Datas/t.txt", "second, longer");
    EXPECT_EQ(Resources::LoadText("Datas/t"), "second, longer");
    // Once the file is gone, the cached text must not be served in its place.
    fs::remove(root_ / "Datas/t.txt");
    EXPECT_FALSE(Resources::LoadText("Datas/t"));
}

// Builds the first 24 bytes of a PNG: signature, chunk length and type, then width and height.
// There is no pixel data, so a size read from it must come from the header.
std::string PngHeader(uint32_t width, uint32_t height) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    // The length is passed because the literal starts with zero bytes, at which a plain C string
    // would end.
    bytes += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t v : {width, height}) {
        // PNG numbers are big-endian, so the highest byte goes first: 64 becomes 0, 0, 0, 64.
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
    }
    return bytes;
}

// Builds a 16-bit mono PCM file of silence. Two bytes per sample make the sample rate half the
// byte rate, so 88200 gives 44100 Hz.
std::string Wav(uint32_t byteRate, uint32_t dataSize) {
    auto le = [](uint32_t v, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    std::string fmt = le(1, 2) + le(1, 2) + le(byteRate / 2, 4) + le(byteRate, 4) + le(2, 2) + le(16, 2);
    // An extra chunk sits before the data, so a reader has to skip chunks it does not need. Its 3
    // bytes are followed by a padding byte, since RIFF chunks start at even offsets; a reader that
    // ignores the padding would miss "data".
    std::string body = "WAVE" + std::string("fmt ") + le(16, 4) + fmt + "LIST" + le(3, 4) + "abc" +
                       std::string(1, '\0') + "data" + le(dataSize, 4) + std::string(dataSize, '\0');
    // The RIFF size leaves out the 8 bytes of the tag and of the size field itself.
    return "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body;
}

TEST_F(ResourcesTest, SpritesAndClipsComeFromFilesOfTheirKindOrTheManifest) {
    Asset("UIAssets/Icon.png", PngHeader(64, 32));
    Asset("UIAssets/NotAPicture.json", "{}");
    Asset("Audio/Tap.wav", Wav(88200, 44100));
    Asset("ResourceManifest.json", R"({"sprites": {"UIAssets/Declared": {"width": 8, "height": 9}},
                                       "clips": {"Audio/Music": {"length": 12.5}, "Audio/Tap": {}}})");
    auto icon = Resources::LoadSprite("UIAssets/Icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->name, "Icon");
    EXPECT_EQ(icon->path, "UIAssets/Icon");
    EXPECT_EQ(icon->file, root_ / "UIAssets/Icon.png");
    EXPECT_EQ(icon->width, 64);
    EXPECT_EQ(icon->height, 32);

    auto declared = Resources::LoadSprite("UIAssets/Declared");
    ASSERT_TRUE(declared);
    EXPECT_TRUE(declared->file.empty());
    EXPECT_EQ(declared->width, 8);
    EXPECT_EQ(declared->height, 9);
    // A file of that name exists, but its extension is not one for pictures, so no sprite is
    // found.
    EXPECT_FALSE(Resources::LoadSprite("UIAssets/NotAPicture"));

    auto tap = Resources::LoadClip("Audio/Tap");
    ASSERT_TRUE(tap);
    // 44100 data bytes at 88200 bytes per second last 0.5 seconds. The empty manifest entry for
    // the same clip does not replace that.
    EXPECT_FLOAT_EQ(tap->length, 0.5f);
    auto music = Resources::LoadClip("Audio/Music");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->name, "Music");
    EXPECT_FLOAT_EQ(music->length, 12.5f);
}

TEST_F(ResourcesTest, MaterialsReadTheirPropertiesFromAFileOrTheManifest) {
    Asset("Avatars/TransparentMat.json", R"({"shader": "Unlit/Transparent", "floats": {"_Alpha": 0.5},
        "colors": {"_Color": [1, 0, 0]}, "vectors": {"_Center": [1, 2]},
        "textures": {"_MainTex": "Skins/a"}, "keywords": ["FADE"]})");
    Asset("Avatars/List.json", "[1, 2]");
    Asset("ResourceManifest.json", R"({"materials": {"Effects/Hologram": {"shader": "Holo"}}})");
    auto mat = Resources::LoadMaterial("Avatars/TransparentMat");
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->name, "TransparentMat");
    EXPECT_EQ(mat->shader, "Unlit/Transparent");
    EXPECT_FLOAT_EQ(mat->floats.at("_Alpha"), 0.5f);
    // A colour given with three numbers gets alpha 1, while missing vector components become 0.
    EXPECT_EQ(mat->colors.at("_Color"), (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(mat->vectors.at("_Center"), (std::array<float, 4>{1, 2, 0, 0}));
    EXPECT_EQ(mat->textures.at("_MainTex"), "Skins/a");
    EXPECT_EQ(mat->keywords, std::vector<std::string>{"FADE"});

    auto holo = Resources::LoadMaterial("Effects/Hologram");
    ASSERT_TRUE(holo);
    EXPECT_EQ(holo->shader, "Holo");

    LogCapture capture;
    // The file is valid JSON, but a list cannot describe a material, so this is an error and not a
    // missing resource.
    EXPECT_FALSE(Resources::LoadMaterial("Avatars/List"));
    EXPECT_TRUE(capture.Contains("Avatars/List", LogLevel::Error));
}

}  // namespace
}  // namespace engine
