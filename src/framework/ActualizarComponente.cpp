/*
 * Looks the image up afresh every frame and writes the sprite id the flag selects, so a changed
 * flag or target takes effect at the next Update.
 */
#include "framework/ActualizarComponente.hpp"

#include "engine/Log.hpp"
#include "engine/ui/Widgets.hpp"

namespace zk {

void ActualizarComponente::Update() {
    engine::GameObject* target = m_Componente.Get();
    engine::Image* image = target ? target->GetComponent<engine::Image>() : nullptr;
    if (!image) {
        // Once per component: the check runs every frame.
        if (!m_Reported)
            engine::Log::Error("[ui] ActualizarComponente on '" + GetGameObject().Path() +
                               "': no object with an image is set; nothing to update");
        m_Reported = true;
        return;
    }
    // Finding an image re-arms the report: losing it again later logs one new error.
    m_Reported = false;
    image->SetSpriteId(m_Comprobante ? m_SpriteVerdadero : m_SpriteFalso);
}

}  // namespace zk
