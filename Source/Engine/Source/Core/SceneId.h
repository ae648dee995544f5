#pragma once
// A scene class is known by its type identity: pushes name a class, and the
// scene registry maps the class to its display name and factory.

#include <typeinfo>

class IScene;
class SceneManager;

struct SceneId
{
    const std::type_info* type = nullptr;

    template <typename T> static SceneId Of() { return SceneId{&typeid(T)}; }

    bool operator==(const SceneId& other) const
    {
        return type == other.type || (type != nullptr && other.type != nullptr && *type == *other.type);
    }
};

struct SceneInfo
{
    const char* name = nullptr; // static text
    IScene* (*factory)(SceneManager* manager) = nullptr;
};
