/*
 * Ends an operation once, by success or failure: whichever call comes first settles the state,
 * then raises Completed.
 */
#include "engine/AsyncOperation.hpp"

#include "engine/Log.hpp"

namespace engine {

void AsyncOperation::Finish() {
    if (m_Done) return;
    m_Progress = 1.0f;
    m_Done = true;
    Completed.Invoke(*this);
}

void AsyncOperation::Fail(std::string error) {
    if (m_Done) return;
    m_Error = std::move(error);
    m_Done = true;
    Completed.Invoke(*this);
}

}  // namespace engine
