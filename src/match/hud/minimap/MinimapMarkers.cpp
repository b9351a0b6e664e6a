/*
 * Keeps the minimap icons and world markers in step with each character's side, shots, death and
 * respawn. A layer event colours and sizes a character's icon in CharacterMinimap, while
 * MinimapMarkerController finds its side by comparing the character's layer each frame. The same
 * shot event reaches both: one starts a shrinking ping on the map, the other shows the world
 * marker for a set time. MinimapMarkerList works backwards from the result, telling friend from
 * enemy by marker colour, so its two colours must match those that CharacterMinimap paints.
 */
#include "match/hud/minimap/MinimapMarkers.hpp"

#include <cstdio>

#include "characters/hub/CharacterManager.hpp"
#include "engine/EventBus.hpp"
#include "engine/Routine.hpp"
#include "engine/Time.hpp"
#include "engine/kit/CharacterLayerManager.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

namespace {

constexpr int kEnemyLayer = engine::kit::CharacterLayerManager::EnemyLayer;

// Use abilities with these action ids are shots that give an enemy away.
bool Reveals(const engine::kit::Use* ability) {
    return ability && ability->m_ActionID >= 0 && ability->m_ActionID <= 2;
}

// Exact comparison without a tolerance; alpha is ignored, so a faded marker still matches its
// side.
bool SameColor(engine::Color x, engine::Color y) { return x.r == y.r && x.g == y.g && x.b == y.b; }

}  // namespace

// ---- MinimapAttacherMonitor

void MinimapAttacherMonitor::Attach(engine::Ref<engine::GameObject> character) {
    // The base call comes first because Character() is read back right after it. If no character
    // results, the map keeps its previous target.
    CharacterMonitor::Attach(character);
    engine::MinimapView* map = m_MiniMap.Get();
    engine::GameObject* attached = Character().Get();
    if (!attached || !map) return;
    map->SetTarget(attached);
    for (const engine::Ref<engine::MinimapEntity>& entity : m_MapEntities)
        if (entity) entity->SetEnabled(true);
    if (engine::Canvas* canvas = map->GetCanvas()) canvas->SetEnabled(true);
}

// ---- CharacterMinimap

void CharacterMinimap::Awake() {
    if (!m_CharacterManager) m_CharacterManager = GetComponent<CharacterManager>();
    // The sizes must be read before the first layer event, which can set them to 0 for an enemy;
    // every later restore and ping relies on these two values. Without an entity they stay 0.
    if (engine::MinimapEntity* entity = m_MiniMapEntity.Get()) {
        m_InitialSize = entity->IconSize();
        m_InitialOffscreenSize = entity->OffscreenIconSize();
    }
    // Registered without a sender, unlike the three below, so the layer events of other characters
    // arrive here too and the handler has to filter them.
    m_LayerToken = engine::EventBus::Register("OnCharacterSetLayer", this, &CharacterMinimap::OnCharacterSetLayer);
    engine::GameObject* self = &GetGameObject();
    m_UseToken = engine::EventBus::Register(self, "OnUseAbilityStart", this, &CharacterMinimap::OnUseAbilityStart);
    m_DeathToken = engine::EventBus::Register(self, "OnCharacterDeath", this, &CharacterMinimap::OnCharacterDeath);
    m_RespawnToken = engine::EventBus::Register(self, "OnRespawn", this, &CharacterMinimap::OnRespawn);
}

void CharacterMinimap::OnDestroy() {
    // The handlers are bound to this object, so they must be gone before it is. The loop goes
    // through pointers so that the members themselves are zeroed, not copies.
    for (engine::EventToken* token : {&m_LayerToken, &m_UseToken, &m_DeathToken, &m_RespawnToken}) {
        engine::EventBus::Unregister(*token);
        *token = 0;
    }
}

// Death switches only the icon's visibility. Colour and sizes are left alone, so OnRespawn needs
// no more than the opposite switch.
void CharacterMinimap::OnCharacterDeath(engine::GameObject* /*attacker*/, engine::GameObject* /*victim*/) {
    if (engine::MinimapEntity* entity = m_MiniMapEntity.Get()) entity->SetShowIcon(false);
}

void CharacterMinimap::OnRespawn() {
    if (engine::MinimapEntity* entity = m_MiniMapEntity.Get()) entity->SetShowIcon(true);
}

void CharacterMinimap::OnCharacterSetLayer(engine::GameObject* character, int layer) {
    const CharacterManager* own = m_CharacterManager.Get();
    const CharacterManager* other = character ? character->GetComponent<CharacterManager>() : nullptr;
    engine::MinimapEntity* entity = m_MiniMapEntity.Get();
    if (!own || !other || !own->Character() || !other->Character() || !entity) return;
    // Characters are matched by user id rather than by object, so the event may name a different
    // object of the same player.
    if (other->Character()->UserId() != own->Character()->UserId()) return;
    // Another client's copy of the same player (several clients in one process) is that client's business.
    const auto* view = GetComponent<engine::rooms::NetworkView>();
    // Two views on different clients mean a foreign copy. If either object has no view, the user
    // id alone decides.
    const auto* otherView = character->GetComponent<engine::rooms::NetworkView>();
    if (view && otherView && &view->Client() != &otherView->Client()) return;
    // The local player is the map's target, not one of its entities.
    if (!own->Character()->IsBot() && view && view->IsMine()) {
        entity->SetShowIcon(false);
        entity->SetEnabled(false);
    }
    if (layer != kEnemyLayer) {
        entity->SetIconColor(m_FriendColor);
        entity->SetIconSize(m_InitialSize);
        entity->SetOffscreenIconSize(m_InitialOffscreenSize);
    } else {
        entity->SetIconColor(m_EnemyColor);
        // An enemy is hidden by zero size, not by disabling the entity, so that a shot can reveal
        // it just by restoring the sizes.
        entity->SetIconSize(0);
        entity->SetOffscreenIconSize(0);
        m_Enemy = true;
    }
}

void CharacterMinimap::OnUseAbilityStart(bool start, engine::kit::Use* ability) {
    engine::MinimapEntity* entity = m_MiniMapEntity.Get();
    if (!m_Enemy || !start || !Reveals(ability) || !entity) return;
    entity->SetIconSize(m_InitialSize);
    entity->SetOffscreenIconSize(m_InitialOffscreenSize);
    StartRoutine(Shrink());
}

// Shrinks the revealed icon linearly to 0 over m_PingSeconds. With 1 second and a size of 20, the
// icon is 15 after 0.25 s and 10 after 0.5 s. A ping time of 0 skips the loop, so there is no
// division by zero.
engine::Routine CharacterMinimap::Shrink() {
    engine::Ref<engine::MinimapEntity> entity = m_MiniMapEntity;
    if (!entity) co_return;
    // Sampled once: the whole ping animates the size that applied at the shot, even if the icon
    // crosses the map's edge meanwhile.
    const bool off = entity->IsOffscreen();
    const float from = off ? m_InitialOffscreenSize : m_InitialSize;
    float elapsed = 0;
    while (elapsed < m_PingSeconds) {
        // The entity can disappear while the routine waits for the next frame, so it is tested
        // again after each wait.
        if (!entity) co_return;
        const float value = from * (1 - engine::Mathf::Clamp01(elapsed / m_PingSeconds));
        if (off)
            entity->SetOffscreenIconSize(value);
        else
            entity->SetIconSize(value);
        elapsed += engine::Time::DeltaTime();
        co_await engine::NextFrame{};
    }
    if (!entity) co_return;
    if (off) {
        entity->SetOffscreenIconSize(0);
        entity->SetIconSize(m_InitialSize);
    } else {
        entity->SetIconSize(0);
        entity->SetOffscreenIconSize(m_InitialOffscreenSize);
    }
}

// ---- MinimapMarkerController

void MinimapMarkerController::Awake() {
    if (!m_Character) m_Character = &GetGameObject();
    if (!m_CharacterManager) m_CharacterManager = m_Character->GetComponent<CharacterManager>();
    // Gives Invoke and CancelInvoke the name by which they reach DisableRenderer.
    RegisterMessage("DisableRenderer", [this] { DisableRenderer(); });
    m_UseToken = engine::EventBus::Register(m_Character.Get(), "OnUseAbilityStart", this,
                                            &MinimapMarkerController::OnUseAbilityStart);
    // ApplySide reads m_CurrentLayer, so the layer has to be stored first, here as in Update.
    m_CurrentLayer = m_Character->Layer();
    ApplySide();
}

void MinimapMarkerController::OnDestroy() {
    engine::EventBus::Unregister(m_UseToken);
    m_UseToken = 0;
}

void MinimapMarkerController::ApplySide() {
    m_IsEnemy = m_CurrentLayer == kEnemyLayer;
    engine::Renderer* renderer = m_Renderer.Get();
    if (!renderer) return;
    if (m_IsEnemy) {
        // A missing material leaves the renderer's current one in place.
        if (m_EnemyMaterial) renderer->SetSharedMaterial(m_EnemyMaterial);
        renderer->SetEnabled(false);
    } else if (m_FriendMaterial) {
        renderer->SetSharedMaterial(m_FriendMaterial);
    }
}

void MinimapMarkerController::DisableRenderer() {
    // The side is tested when the delay runs out, not when it was set, so a character that became
    // a friend in between keeps its marker.
    if (engine::Renderer* renderer = m_Renderer.Get(); renderer && m_IsEnemy) renderer->SetEnabled(false);
}

void MinimapMarkerController::OnUseAbilityStart(bool /*start*/, engine::kit::Use* ability) {
    engine::Renderer* renderer = m_Renderer.Get();
    if (!Reveals(ability) || !renderer) return;
    // A pending hide is dropped so that each shot restarts the full time. With 2 s shown, shots at
    // 0 s and 1.5 s hide the marker at 3.5 s, not at 2 s.
    if (renderer->Enabled()) CancelInvoke("DisableRenderer");
    renderer->SetEnabled(true);
    Invoke("DisableRenderer", m_ShownSeconds);
}

void MinimapMarkerController::Update() {
    const CharacterManager* hub = m_CharacterManager.Get();
    const engine::GameObject* character = m_Character.Get();
    // A layer changed during death is picked up in the first frame alive, because m_CurrentLayer
    // still holds the old one. Without a manager the character counts as alive.
    if (!character || (hub && hub->IsDead())) return;
    if (character->Layer() == m_CurrentLayer) return;
    m_CurrentLayer = character->Layer();
    ApplySide();
}

// ---- MiniMap

void MiniMap::Update() {
    const engine::Transform* followed = player.Get();
    if (!followed) return;
    // Yaw turns clockwise seen from above while a UI z rotation turns anticlockwise, hence the
    // minus sign. A yaw of 90 gives 0, a yaw of 0 gives 90.
    if (engine::Image* image = playerImage.Get())
        image->GetGameObject().GetTransform().SetRotation(
            engine::Quaternion::Euler(0, 0, 90 - followed->EulerAngles().y));
    // Positions are scaled by 1 / (2 * size): with size 50, x = 25 becomes 0.25. A size of 0 would
    // divide by zero and is skipped.
    if (material && size != 0) {
        const engine::Vector3 at = followed->Position() * (1.0f / (2 * size));
        material->SetVector("_PlayerPos", {at.x, at.y, at.z, 0});
    }
}

// ---- MinimapMarkerList

std::string MinimapMarkerList::Describe() const {
    const engine::MinimapView* map = engine::MinimapView::Current();
    std::string text;
    if (map)
        for (const engine::MinimapMarker& marker : map->Markers()) {
            // The enemy colour is tested first, so it wins if both colours are set alike. A colour
            // that fits neither side is listed as a plain marker.
            const char* side = SameColor(marker.color, m_EnemyColor)    ? "enemy"
                               : SameColor(marker.color, m_FriendColor) ? "friend"
                                                                        : "marker";
            std::string name;
            // The name is optional: an entity without a manager or character above it is listed by
            // side and position only.
            if (const engine::MinimapEntity* entity = marker.entity.Get())
                if (const auto* hub = entity->GetGameObject().GetComponentInParent<CharacterManager>();
                    hub && hub->Character())
                    name = " " + hub->Character()->Nickname();
            char at[64];
            // snprintf cuts an overlong number to the buffer instead of writing past it.
            std::snprintf(at, sizeof at, " (%.1f, %.1f)", static_cast<double>(marker.offset.x),
                          static_cast<double>(marker.offset.y));
            if (!text.empty()) text += "; ";
            text += side + name + at + (marker.offscreen ? " edge" : "");
        }
    return text.empty() ? "no markers" : text;
}

void MinimapMarkerList::LateUpdate() {
    engine::Text* text = m_Text.Get();
    if (!text) return;
    std::string shown = Describe();
    // The text is rebuilt every frame but assigned only when it differs, which spares the widget
    // needless updates.
    if (shown != text->GetText()) text->SetText(std::move(shown));
}

// ---- the character template's part

void AttachMinimapMarkers(engine::GameObject& root) {
    // Only the references between the new parts are wired here. The icon's CharacterManager and
    // the marker's are looked up in their Awake, and with no materials assigned ApplySide changes
    // only the renderer's visibility.
    auto& entity = root.AddComponent<engine::MinimapEntity>();
    auto& icon = root.AddComponent<CharacterMinimap>();
    icon.m_MiniMapEntity = &entity;
    engine::GameObject& marker = engine::GameObject::Create("MinimapMarker", &root);
    auto& renderer = marker.AddComponent<engine::MeshRenderer>();
    auto& world = root.AddComponent<MinimapMarkerController>();
    world.m_Renderer = &renderer;
    world.m_Character = &root;
}

}  // namespace zk
