/*
 * Turns binding text into three tables, for keys, buttons and axes, each keyed by SDL value. Load
 * and LoadText differ only in where the text comes from; both pass it, with comments stripped, to
 * Parse, which resolves each line to a platform code and files the raw input under that code's
 * class. Lookups read these tables until the next parse replaces them.
 */
#include "Engine/Source/Input/InputPlatformMapper.h"

#include "Engine/Source/Assets/Asset.h"
#include "Engine/Source/Input/InputFileReader.h"
#include "Engine/Source/Input/InputName.h"
#include "Engine/Source/Input/PlatformNames.h"

#include <stdexcept>

InputPlatformMapper::InputPlatformMapper(const std::shared_ptr<AssetRegistry::Asset>& mapperAsset,
                                         std::string assetName)
    : m_asset(mapperAsset), m_assetName(std::move(assetName))
{
    Load();
}

void InputPlatformMapper::Load()
{
    std::shared_ptr<AssetRegistry::Asset> asset = m_asset.lock();
    std::string text = Input::ReadFileStrippingComments(asset, m_assetName, "#");
    Parse(std::move(text), asset->GetOSPath().string());
}

void InputPlatformMapper::LoadText(std::string_view fileText, const std::string& sourceName)
{
    Parse(Input::StripComments(fileText, "#"), sourceName);
}

void InputPlatformMapper::Parse(std::string strippedText, const std::string& sourceName)
{
    // Emptying the tables makes a reload replace old bindings instead of appending to them, and
    // ends the life of any list pointer a lookup returned. RawInputTable is not cleared here.
    m_axes.clear();
    m_buttons.clear();
    m_keys.clear();

    Input::InputSectionReader reader(std::move(strippedText), sourceName);
    reader.ReadAll(
        [this](const Input::InputFileLine& line, const std::vector<std::string_view>&) -> std::string
        {
            Input::Assignment assignment = Input::ParseAssignment(line.text);
            if (!assignment.error.empty())
                return assignment.error;
            std::optional<int32_t> code = Input::FindPlatformCode(Input::ToInputName(assignment.value));
            if (!code)
                return "Key not in bi map: " + std::string(assignment.value);

            Input::PlatformInput platform = Input::ClassifyPlatformCode(*code);
            // Keys keep the Button kind set here; only the axis case changes it. KEYCODE_A, for
            // example, has code 50 and lands in m_keys[4].
            Input::RawInput raw{platform.sdlValue, Input::ToInputName(assignment.name), Input::RawInputKind::Button};
            InputMap* map = nullptr;
            switch (platform.platformClass)
            {
            case Input::PlatformClass::Key:
                map = &m_keys;
                break;
            case Input::PlatformClass::Button:
                map = &m_buttons;
                break;
            case Input::PlatformClass::Axis:
                map = &m_axes;
                raw.kind = Input::RawInputKind::Axis;
                break;
            // Names such as CONTROLLER_BUTTON_MAX are in the name table but stand for no input, so
            // the line binds nothing and yields no error text.
            case Input::PlatformClass::None:
                return {};
            }
            (*map)[platform.sdlValue].push_back(raw);
            RawInputTable::Get().Add(raw);
            return {};
        });
}

const InputPlatformMapper::RawInputList* InputPlatformMapper::Find(const InputMap& map, int32_t value)
{
    auto it = map.find(value);
    return it == map.end() ? nullptr : &it->second;
}
