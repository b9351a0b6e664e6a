/*
 * Hooks one image to APIRequest's class-wide GET and POST listeners; each callback holds a Ref and
 * tests it when called, so one that outlives this canvas does nothing instead of touching a
 * destroyed object.
 */
#include "backend/LoadingCanvas.hpp"

#include "backend/APIRequest.hpp"

namespace zk {

void LoadingCanvas::Show() {
    if (engine::Image* image = m_Image.Get()) image->SetEnabled(true);
}

void LoadingCanvas::Hide() {
    if (engine::Image* image = m_Image.Get()) image->SetEnabled(false);
}

void LoadingCanvas::Awake() {
    engine::Ref<LoadingCanvas> self(this);
    for (const char* verb : {"GET", "POST"}) {
        APIRequest::AddOnLoadListener(verb, [self] {
            if (LoadingCanvas* canvas = self.Get()) canvas->Show();
        });
        APIRequest::AddOnFinishListener(verb, [self] {
            if (LoadingCanvas* canvas = self.Get()) canvas->Hide();
        });
    }
}

void LoadingCanvas::OnDestroy() { APIRequest::Dispose(); }

}  // namespace zk
