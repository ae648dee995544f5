// Platform key-map text from outside: reading must never crash, and every
// binding it makes must be found again under the raw name it bound.

#include "Engine/Input/FuzzInputReaders.h"
#include "Engine/Source/Input/InputPlatformMapper.h"
#include "Engine/Source/Input/RawInput.h"

#include <SDL2/SDL.h>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::SilenceReports();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    InputPlatformMapper keys;
    keys.LoadText(text, "fuzz.map");
    const auto check = [](const InputPlatformMapper::RawInputList* list)
    {
        if (list == nullptr)
            return;
        for (const Input::RawInput& raw : *list)
            if (raw.name.empty() || RawInputTable::Get().Find(Input::RawInput::Key(raw.name)) == nullptr)
                __builtin_trap();
    };
    for (int32_t code = 0; code < SDL_NUM_SCANCODES; ++code)
        check(keys.FindKey(code));
    for (int32_t code = 0; code < SDL_CONTROLLER_BUTTON_MAX; ++code)
        check(keys.FindButton(code));
    for (int32_t code = 0; code < SDL_CONTROLLER_AXIS_MAX; ++code)
        check(keys.FindAxis(code));
    return 0;
}
