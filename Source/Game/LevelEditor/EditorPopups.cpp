#include "Game/LevelEditor/EditorPopups.h"

#include "Game/Levels/LevelData.h"

#include <exception>

namespace LevelEditor
{
namespace
{
PopupDecision Warning(std::string message, std::vector<PopupButton> buttons)
{
    PopupDecision decision;
    decision.opens = true;
    decision.title = kWarningTitle;
    decision.message = std::move(message);
    decision.buttons = std::move(buttons);
    return decision;
}

PopupDecision Direct(PopupAction action)
{
    PopupDecision decision;
    decision.direct = action;
    return decision;
}
} // namespace

PopupDecision DecidePopup(EditorOperation operation, const std::string& name, const std::string& category, bool valid)
{
    switch (operation)
    {
    case EditorOperation::Save:
        if (name.empty())
            return Warning(kNotNamedMessage, {{"OK", PopupAction::Release}});
        if (category != Data::kLocalCategory)
            return Warning(kOtherCategoryMessage, {{"OK", PopupAction::Release}});
        if (valid)
            return Direct(PopupAction::SaveAndClosePanel);
        return Warning(kInvalidSaveMessage,
                       {{"CONTINUE", PopupAction::SaveAndClosePanel}, {"CANCEL", PopupAction::Release}});
    case EditorOperation::SaveAs:
        if (valid)
            return Direct(PopupAction::ExitToSaveAs);
        return Warning(kInvalidSaveMessage,
                       {{"CONTINUE", PopupAction::ExitToSaveAsAndClosePanel}, {"CANCEL", PopupAction::Release}});
    case EditorOperation::Test:
        if (valid)
            return Direct(PopupAction::StartTest);
        return Warning(kInvalidTestMessage, {{"OK", PopupAction::Release}});
    }
    return {};
}

PopupDecision SaveFailure(const std::string& reason)
{
    PopupDecision decision;
    decision.opens = true;
    decision.title = kErrorTitle;
    decision.message = reason;
    decision.buttons = {{"OK", PopupAction::Release}};
    return decision;
}

std::string TrySave(Data& data, const std::string& name, const std::string& category)
{
    try
    {
        if (data.Save(name, category))
            return {};
        return "The level \"" + name + "\" could not be saved";
    }
    catch (const std::exception& error)
    {
        std::string reason = error.what();
        return reason.empty() ? "The level \"" + name + "\" could not be saved" : reason;
    }
}
} // namespace LevelEditor
