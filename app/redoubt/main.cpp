#include "engine/core/Log.h"

int main() {
    engine::Log::Debug("redoubt: nothing to run yet");
    return 0;
}
