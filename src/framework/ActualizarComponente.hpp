#pragma once
// Keeps an image's sprite in step with a flag: every frame the image on m_Componente shows
// m_SpriteVerdadero while m_Comprobante is set, else m_SpriteFalso.
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "framework/Core.hpp"

namespace zk {

class ActualizarComponente : public Core {
public:
    // Designer-set: the object carrying the image, and the two sprites (by sprite id).
    engine::Ref<engine::GameObject> m_Componente;
    std::string m_SpriteVerdadero;
    std::string m_SpriteFalso;
    bool m_Comprobante = true;

protected:
    // Every frame: sets the image's sprite from the flag.
    void Update() override;

private:
    bool m_Reported = false;
};

}  // namespace zk
