#pragma once
// A behaviour tree asset: a named builder of a task tree and the default values of its blackboard. Each
// owner runs its own tasks, built from the asset: Instantiate() gives a fresh copy of the asset, Init()
// builds its tasks ahead of time (a pool of prepared trees does this at load), and the first owner it is
// given to takes those tasks; later owners get tasks newly built.
#include <functional>
#include <memory>
#include <string>

#include "engine/ai/Blackboard.hpp"
#include "engine/ai/TreeTask.hpp"

namespace engine::ai {

using TreeBuilder = std::function<std::unique_ptr<TreeTask>()>;

class ExternalBehaviorTree {
public:
    ExternalBehaviorTree(std::string name, TreeBuilder builder)
        : m_Name(std::move(name)), m_Builder(std::move(builder)) {}

    [[nodiscard]] const std::string& Name() const { return m_Name; }
    // Defaults copied into each owner's blackboard when it takes its tasks.
    Blackboard& Variables() { return m_Variables; }
    [[nodiscard]] const Blackboard& Variables() const { return m_Variables; }

    // A new asset with the same builder and defaults, not initialised.
    [[nodiscard]] std::shared_ptr<ExternalBehaviorTree> Instantiate() const;
    // Builds the tasks now, once; false (and an error line) when the builder gives none.
    bool Init();
    // Built and not yet taken by an owner.
    [[nodiscard]] bool IsInitialized() const { return m_Prepared != nullptr; }

    // The tasks for a new owner: the prepared ones the first time, then newly built ones; nullptr (and an
    // error line) when the builder gives none.
    std::unique_ptr<TreeTask> TakeRoot();

private:
    std::unique_ptr<TreeTask> Build() const;

    std::string m_Name;
    TreeBuilder m_Builder;
    Blackboard m_Variables;
    std::unique_ptr<TreeTask> m_Prepared;
};

}  // namespace engine::ai
