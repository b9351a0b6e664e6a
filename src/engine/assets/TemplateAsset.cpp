/*
 * Names copies after their key and builds them through Templates, leaving the caller's options
 * unchanged.
 */
#include "engine/assets/TemplateAsset.hpp"

#include "engine/Log.hpp"

namespace engine {

TemplateAsset::TemplateAsset(std::string key, TemplateBuilder builder)
    : m_Key(std::move(key)), m_Builder(std::move(builder)) {
    // "ui/shop/Panel" gives "Panel"; a key without a slash is the whole name.
    auto slash = m_Key.rfind('/');
    m_Name = slash == std::string::npos ? m_Key : m_Key.substr(slash + 1);
}

GameObject* TemplateAsset::Instantiate(const InstantiateOptions& options) const {
    if (!m_Builder) {
        Log::Error("[assets] template '" + m_Key + "' has no builder; nothing instantiated");
        return nullptr;
    }
    InstantiateOptions placed = options;
    placed.active = options.active && m_Active;
    return Templates::InstantiateFrom(m_Name, m_Builder, placed);
}

}  // namespace engine
