// Layer settings read from arbitrary bytes: names and sorting layers may be refused with an error line;
// loading must never crash, and layer 0 must stay "Default".
#include <cstdint>
#include <cstdlib>

#include "engine/resource/Resources.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/SortingLayer.h"
#include "engine/template/LayerSettings.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine::Resources::SetRoot(fuzz::ScratchFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteFile(engine::Resources::Root() / "Settings" / "Layers.json", fuzz::AsText(data, size));
    engine::Resources::ClearCache();
    engine::LayerSettings::Load();
    if (engine::LayerMask::LayerToName(0) != "Default" || !engine::SortingLayer::IsValid(0)) std::abort();
    for (int layer = 0; layer < engine::LayerMask::kLayerCount; ++layer) {
        const std::string& name = engine::LayerMask::LayerToName(layer);
        if (!name.empty() && engine::LayerMask::NameToLayer(name) != layer) std::abort();
    }
    return 0;
}
