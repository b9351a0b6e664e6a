#pragma once
// Where a character's other components find the visible parts of its skin: head and body at three levels of
// detail (high, medium, low), their renderers and their per-instance materials. The death and respawn effects
// fade and swap these materials. Main thread only.
#include <array>
#include <string>
#include <vector>

#include "characters/records/Character.hpp"
#include "engine/Object.hpp"
#include "engine/render/Material.hpp"
#include "framework/Core.hpp"

namespace engine {
class GameObject;
class Renderer;
}  // namespace engine

namespace zk {

enum class LodQuality { High = 0, Medium = 1, Low = 2 };

// Designer data naming skin parts by series and level; no match component holds them.
struct Skins {
    std::string m_Serie;
    std::vector<engine::Ref<engine::GameObject>> m_Bodys;
    std::vector<engine::Ref<engine::GameObject>> m_Heads;
};
struct SkinsLod {
    LodQuality m_LodQuality = LodQuality::High;
    Skins m_Skins;
};

class CharacterSkinManager : public Core {
public:
    // Designer-set: the six skin objects.
    engine::Ref<engine::GameObject> m_CurrentHead, m_CurrentBody;
    engine::Ref<engine::GameObject> m_CurrentMediumHead, m_CurrentMediumBody;
    engine::Ref<engine::GameObject> m_CurrentLowHead, m_CurrentLowBody;
    // Their renderers (designer-set; SetMaterials takes them from the objects).
    engine::Ref<engine::Renderer> m_CurrentHeadRenderer, m_CurrentBodyRenderer;
    engine::Ref<engine::Renderer> m_CurrentMediumHeadRenderer, m_CurrentMediumBodyRenderer;
    engine::Ref<engine::Renderer> m_CurrentLowHeadRenderer, m_CurrentLowBodyRenderer;
    // Built at creation: the per-instance materials of the six renderers (high head, high body, medium head,
    // medium body, low head, low body, each renderer's in order).
    std::vector<engine::MaterialPtr> m_CurrentMaterials;
    // Built by SetMaterials.
    std::vector<engine::MaterialPtr> m_CurrentHeadMaterials, m_CurrentBodyMaterials;

    [[nodiscard]] engine::GameObject* CurrentHead() const { return m_CurrentHead.Get(); }
    [[nodiscard]] engine::GameObject* CurrentBody() const { return m_CurrentBody.Get(); }
    // New lists each call: high, medium, low.
    [[nodiscard]] std::vector<engine::GameObject*> CurrentHeads() const;
    [[nodiscard]] std::vector<engine::GameObject*> CurrentBodys() const;
    [[nodiscard]] std::array<engine::Renderer*, 3> CurrentHeadsRenderer() const;
    [[nodiscard]] std::array<engine::Renderer*, 3> CurrentBodysRenderer() const;
    [[nodiscard]] const std::vector<engine::MaterialPtr>& CurrentHeadsMaterial() const {
        return m_CurrentHeadMaterials;
    }
    [[nodiscard]] const std::vector<engine::MaterialPtr>& CurrentBodysMaterial() const {
        return m_CurrentBodyMaterials;
    }
    [[nodiscard]] const std::vector<engine::MaterialPtr>& CurrentMaterials() const { return m_CurrentMaterials; }

    // The renderer fields from the six objects; then the shared materials of the high, low and medium body
    // renderers into m_CurrentBodyMaterials, and of the heads into m_CurrentHeadMaterials.
    void SetMaterials();
    void Configure(const Character& /*character*/) {}

protected:
    // Creation, once: collects the per-instance materials of the six renderers; a missing one is an error line.
    void Awake() override;
};

}  // namespace zk
