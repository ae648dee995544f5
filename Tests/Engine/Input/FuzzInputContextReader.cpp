// Input-context text from outside: reading must never crash, and a device
// driven through the context must take every raw input it maps, as a key, a
// button and an axis, at the ends and the middle of their ranges.

#include "Engine/Input/FuzzInputReaders.h"
#include "Engine/Source/Input/InputContext.h"
#include "Engine/Source/Input/InputMapper.h"
#include "Engine/Source/Input/InputPlatformMapper.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::SilenceReports();
    // The raw-input names a context may use come from the game's key map.
    std::ifstream file(KORVANE_KEY_MAP, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    static InputPlatformMapper keys;
    keys.LoadText(text.str(), KORVANE_KEY_MAP);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Input::ContextTable contexts;
    contexts["Fuzz"] = Input::InputContext::FromText(text, "fuzz.ctx");
    const Input::InputContext& context = *contexts["Fuzz"];

    Input::InputMapper mapper(&contexts);
    mapper.PushContext("Fuzz");
    for (const Input::MappingTable* table :
         {&context.GetActionMappings(), &context.GetStateMappings(), &context.GetRangeMappings()})
    {
        for (const auto& [raw, names] : *table)
        {
            const std::vector<Input::RawInput> inputs{raw};
            mapper.BeginFrame();
            mapper.HandleDigital(inputs, true, false);
            mapper.HandleRange(inputs, 1.0);
            mapper.HandleDigital(inputs, true, true);
            mapper.HandleDigital(inputs, false, true);
            mapper.HandleRange(inputs, 0.0);
            for (double value : {-32768.0, -16000.0, 0.0, 9000.0, 32767.0})
            {
                mapper.HandleRange(inputs, value);
                mapper.HandleAnalog(inputs, static_cast<float>(value / 32768.0), 0.0f);
            }
            mapper.Dispatch(0);
        }
    }
    mapper.PopContext();
    return 0;
}
