#pragma once
// A loaded template: the object-tree builder behind an addressable or built-in key, from which copies are
// instantiated. Every load gives its own TemplateAsset; making one inactive makes the copies taken from it
// start inactive (as an inactive template object would), without touching other loads of the key.
#include <string>

#include "engine/Templates.hpp"

namespace engine {

class GameObject;

class TemplateAsset {
public:
    TemplateAsset(std::string key, TemplateBuilder builder);

    [[nodiscard]] const std::string& Key() const { return m_Key; }
    // The key's last segment: the name of the copies.
    [[nodiscard]] const std::string& Name() const { return m_Name; }
    [[nodiscard]] const TemplateBuilder& Builder() const { return m_Builder; }

    [[nodiscard]] bool ActiveSelf() const { return m_Active; }
    void SetActive(bool active) { m_Active = active; }

    // A fresh copy, built detached, placed and woken as Templates::Instantiate does; inactive when this
    // template or the options say so. nullptr (and an error line) when the builder throws.
    GameObject* Instantiate(const InstantiateOptions& options = {}) const;

private:
    std::string m_Key;
    std::string m_Name;
    TemplateBuilder m_Builder;
    bool m_Active = true;
};

}  // namespace engine
