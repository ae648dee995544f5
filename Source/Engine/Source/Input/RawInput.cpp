/*
 * Keeps the process-wide set of raw inputs; entries are never erased, so pointers from Find stay
 * valid.
 */
#include "Engine/Source/Input/RawInput.h"

RawInputTable& RawInputTable::Get()
{
    static RawInputTable table;
    return table;
}

const Input::RawInput* RawInputTable::Find(const Input::RawInput& key) const
{
    auto it = m_inputs.find(key);
    return it == m_inputs.end() ? nullptr : &*it;
}

void RawInputTable::Add(const Input::RawInput& input)
{
    m_inputs.insert(input);
}
