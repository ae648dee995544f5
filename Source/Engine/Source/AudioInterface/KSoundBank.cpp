/*
 * Reads a bank's NBT document into a BankDefinition, checking each field before it is accepted.
 * ReadBankFile opens the file, settles the bank's name and id, then has the Parser walk the
 * "Events" and "Parameters" lists, entering each compound and handing it to ReadEvent or
 * ReadParameter. They share one reader, whose position decides what a member name refers to, so
 * each compound or list entered must be left again. The first error ends the walk, and its message
 * travels back through the Parser to the caller.
 */
#include "Engine/Source/AudioInterface/KSoundBank.h"

#include "Engine/Source/Core/Hash.h"
#include "Engine/Source/Serialization/NBTReader.h"

#include <optional>
#include <system_error>

namespace KSound
{
namespace
{
// The tag of the first member of the innermost compound with that name.
std::optional<ImNBT::Tag> MemberTag(const ImNBT::Reader& reader, std::string_view name)
{
    // Looking at the tag lets callers tell an absent member, which may be fine, from one of the
    // wrong type, which is an error.
    for (const ImNBT::CompoundEntry entry : reader.GetCompoundEntries())
    {
        if (entry.name == name)
            return entry.tag;
    }
    return std::nullopt;
}

// A 32-bit id written as a Long, or as an Int for ids below 2^31.
std::optional<uint32_t> ReadId(ImNBT::Reader& reader, std::string_view name)
{
    // Int is signed and ends at 2147483647, so an id such as 0x84CEEE2B (2228153899) has to be
    // written as a Long.
    std::optional<int64_t> value = reader.ReadLong(name);
    if (!value)
    {
        if (std::optional<int32_t> small = reader.ReadInt(name))
            value = *small;
    }
    // Refuses out-of-range values instead of wrapping them: an Int of -1 would otherwise become
    // the id 0xFFFFFFFF.
    if (!value || *value < 0 || *value > int64_t{0xFFFFFFFF})
        return std::nullopt;
    return static_cast<uint32_t>(*value);
}

std::optional<float> ReadNumber(ImNBT::Reader& reader, std::string_view name)
{
    // Accepts a whole number written as an Int, so a default of 80 reads the same as 80.0.
    if (std::optional<float> value = reader.ReadFloat(name))
        return value;
    if (std::optional<int32_t> value = reader.ReadInt(name))
        return static_cast<float>(*value);
    return std::nullopt;
}

// Clip paths come from a data file: they must stay inside the bank's folder.
bool IsContainedRelativePath(const std::filesystem::path& path)
{
    // Joining a rooted path onto the folder would discard the folder, so a root name or root
    // directory is refused.
    if (path.empty() || path.has_root_name() || path.has_root_directory())
        return false;
    // Refuses ".." wherever it appears, so "a/../b.ogg" fails even though it would end up inside
    // the folder.
    for (const std::filesystem::path& part : path)
    {
        if (part == "..")
            return false;
    }
    return true;
}

// Built by appending: g++ 12 raises a false -Wrestrict on "'" + string + "'"
// once it is inlined at -O2.
std::string Quoted(std::string_view name)
{
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted.push_back('\'');
    quoted.append(name);
    quoted.push_back('\'');
    return quoted;
}

// Holds what the read steps share: the reader's position, the folder clips are joined to and the
// message of the failure that ended the walk.
struct Parser
{
    ImNBT::Reader reader;
    std::filesystem::path folder;
    std::string error;

    // Returns false so that a read step can store its message and leave in one statement.
    bool Fail(std::string what)
    {
        error = std::move(what);
        return false;
    }

    // Enters every compound of the list `name` in turn; a missing list is an
    // empty one, anything else under that name is malformed.
    template <typename Visit> bool ForEachCompound(std::string_view name, Visit visit)
    {
        const std::optional<ImNBT::Tag> tag = MemberTag(reader, name);
        if (!tag)
            return true;
        // BeginList is tried only once the tag is known to be a list; either test failing counts
        // as malformed.
        if (*tag != ImNBT::Tag::List || !reader.BeginList(name))
            return Fail(Quoted(name) + " is not a list");
        const int32_t count = reader.GetListSize();
        bool ok = true;
        for (int32_t i = 0; i < count && ok; ++i)
        {
            if (!reader.BeginCompound(""))
            {
                // Uses break because no compound was entered: EndCompound must be skipped, while
                // EndList below still has to run.
                ok = Fail(Quoted(name) + " entry " + std::to_string(i) + " is not a compound");
                break;
            }
            // A failed visit still passes through EndCompound, and the loop condition then ends
            // the walk, so the reader leaves as many levels as it entered.
            ok = visit(i);
            reader.EndCompound();
        }
        reader.EndList();
        return ok;
    }

    // Fills a local event and adds it to the bank only after every check has passed. Indexes in
    // messages count from 0, so "event 2" is the third entry.
    bool ReadEvent(BankDefinition& bank, int32_t index)
    {
        const std::string where = "event " + std::to_string(index);
        BankEvent event;
        const std::optional<uint32_t> id = ReadId(reader, "Id");
        if (!id)
            return Fail(where + ": 'Id' is missing or not a 32-bit id");
        event.id = *id;
        if (std::optional<std::string_view> name = reader.ReadString("Name"))
            event.name = *name;
        // Without a clip the event is valid but silent. A member that is present but not a string
        // is an error, not a silent event.
        if (MemberTag(reader, "Clip"))
        {
            const std::optional<std::string_view> clip = reader.ReadString("Clip");
            if (!clip || !IsContainedRelativePath(std::filesystem::path(*clip)))
                return Fail(where + ": 'Clip' must be a relative path inside the bank's folder");
            event.clip = folder / std::filesystem::path(*clip);
        }
        if (MemberTag(reader, "Action"))
        {
            const std::optional<std::string_view> action = reader.ReadString("Action");
            // An empty optional equals none of the strings, so an 'Action' that is not a string
            // ends in the error branch too.
            if (action == "Play")
                event.action = EventAction::Play;
            else if (action == "Loop")
                event.action = EventAction::Loop;
            else if (action == "Stop")
                event.action = EventAction::Stop;
            else
                return Fail(where + ": 'Action' must be \"Play\", \"Loop\" or \"Stop\"");
        }
        if (MemberTag(reader, "Target"))
        {
            const std::optional<uint32_t> target = ReadId(reader, "Target");
            if (!target)
                return Fail(where + ": 'Target' is not a 32-bit id");
            event.target = *target;
        }
        // Fails when exactly one of the two holds: a "Stop" without 'Target', or a 'Target' on
        // another action.
        if ((event.action == EventAction::Stop) != MemberTag(reader, "Target").has_value())
            return Fail(where + ": a 'Stop' event, and only one, names the event it ends in 'Target'");
        if (MemberTag(reader, "Bus"))
        {
            const std::optional<std::string_view> bus = reader.ReadString("Bus");
            if (bus == "Effects")
                event.bus = Bus::Effects;
            else if (bus == "Music")
                event.bus = Bus::Music;
            else
                return Fail(where + ": 'Bus' must be \"Music\" or \"Effects\"");
        }
        bank.events.push_back(std::move(event));
        return true;
    }

    bool ReadParameter(BankDefinition& bank, int32_t index)
    {
        const std::string where = "parameter " + std::to_string(index);
        BankParameter parameter;
        const std::optional<uint32_t> id = ReadId(reader, "Id");
        if (!id)
            return Fail(where + ": 'Id' is missing or not a 32-bit id");
        parameter.id = *id;
        // Unlike the name and the drive, the default is required, since LoadBank uses it as the
        // starting value.
        const std::optional<float> value = ReadNumber(reader, "Default");
        if (!value)
            return Fail(where + ": 'Default' is missing or not a number");
        parameter.defaultValue = *value;
        if (std::optional<std::string_view> name = reader.ReadString("Name"))
            parameter.name = *name;
        if (MemberTag(reader, "Drives"))
        {
            const std::optional<std::string_view> drives = reader.ReadString("Drives");
            if (drives == "OutputVolume")
                parameter.drives = ParameterDrive::OutputVolume;
            else if (drives == "MusicVolume")
                parameter.drives = ParameterDrive::MusicVolume;
            else if (drives == "EffectsVolume")
                parameter.drives = ParameterDrive::EffectsVolume;
            else
                return Fail(where + ": 'Drives' must be \"OutputVolume\", \"MusicVolume\" or \"EffectsVolume\"");
        }
        bank.parameters.push_back(parameter);
        return true;
    }
};
} // namespace

BankId BankIdOf(std::string_view name)
{
    // Keeps the low 32 bits of the 64-bit hash, so the same name always gives the same id.
    return static_cast<BankId>(Hash::Fnv1a64(name));
}

BankReadResult ReadBankFile(const std::filesystem::path& path)
{
    BankReadResult out;
    std::error_code error;
    // The overload with an error code does not throw; a path that cannot be examined is reported
    // as missing, like a folder or an absent file.
    if (!std::filesystem::is_regular_file(path, error))
    {
        out.result = Result::FileNotFound;
        out.error = "no such file";
        return out;
    }

    Parser parser;
    // Must be set before the events are read, because ReadEvent joins clip paths to it.
    parser.folder = path.parent_path();
    if (!parser.reader.OpenFile(path.string()))
    {
        out.result = Result::MalformedBank;
        out.error = "not an NBT document";
        return out;
    }

    BankDefinition& bank = out.bank;
    // The file name stands in for a missing name, so "banks/Main.nbt" would become "Main". The id
    // is derived from whichever name was chosen.
    if (std::optional<std::string_view> name = parser.reader.ReadString("Name"))
        bank.name = *name;
    else
        bank.name = path.stem().string();
    bank.id = BankIdOf(bank.name);

    // The && means parameters are not read once an event has failed, so the error kept is the
    // first one.
    const bool ok = parser.ForEachCompound("Events", [&](int32_t i) { return parser.ReadEvent(bank, i); }) &&
                    parser.ForEachCompound("Parameters", [&](int32_t i) { return parser.ReadParameter(bank, i); });
    if (!ok)
    {
        out.result = Result::MalformedBank;
        out.error = parser.error;
        // Drops the entries read before the failure, so the caller never receives half a bank.
        out.bank = {};
        return out;
    }
    out.result = Result::Success;
    return out;
}
} // namespace KSound
