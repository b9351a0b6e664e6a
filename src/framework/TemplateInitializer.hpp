#pragma once
// Lookup tables held on templates and scenes (prize, hero, skin and quest icons) derive from
// TemplateInitializer; TemplateInitializeHandler builds a designer-set list of them one frame-end apart.
//
//   co_await handler->Initialize();   // every table of m_Initializers built, in list order
#include <vector>

#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/Task.hpp"
#include "framework/Core.hpp"

namespace zk {

class TemplateInitializer : public Core {
public:
    // Builds the table's maps.
    virtual void Initialize() = 0;
};

class TemplateInitializeHandler : public Core {
public:
    // Designer-set.
    std::vector<engine::Ref<TemplateInitializer>> m_Initializers;

    // A routine on this handler calls Initialize() of each table in list order, waiting until the end of the
    // frame after each, and then completes the task. It never fails: a table that is gone is passed over, one
    // that throws is logged and the next one follows. The handler must be active (else: an error line, and
    // the task completes at once).
    engine::Task<void> Initialize();

private:
    static engine::Routine InitializeAll(engine::Ref<TemplateInitializeHandler> self,
                                         engine::TaskCompletionSource<void> done);
};

}  // namespace zk
