/*
 * Writes the application's version into the label on waking, or logs an error with the object's
 * path when none is set.
 */
#include "framework/ZentrikVersion.hpp"

#include "engine/Application.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

namespace zk {

void ZentrikVersion::Awake() {
    engine::Text* label = m_VersionText.Get();
    if (!label) {
        engine::Log::Error("[version] '" + GetGameObject().Path() + "': no version label is set");
        return;
    }
    label->SetText(engine::Application::Version());
}

}  // namespace zk
