#pragma once
// Ends the application; its Quit is wired to a control by the designers.
#include "engine/Application.hpp"
#include "framework/Core.hpp"

namespace zk {

class QuitApplication : public Core {
public:
    void Quit() { engine::Application::Quit(); }
};

}  // namespace zk
