#pragma once
// The lazily created holder that loads the string table "UI" of the selected locale, once per holder, and
// announces it. It belongs to the scene that was active when it was created; once that scene has unloaded
// the next use creates a new holder, which loads the table again for the locale selected then.
#include <memory>
#include <string>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Routine.hpp"
#include "engine/Task.hpp"
#include "engine/localization/Localization.hpp"

namespace zk {

// The one string table of the game's texts.
inline constexpr const char* kUiStringTable = "UI";

class DynamicLocalizatorInitializer final : public engine::Behaviour {
public:
    static constexpr const char* kObjectName = "Dynamic Localiator Initializer";

    // The registered holder; without one (or when it is gone) a new object carrying a new holder is created
    // in the active scene and registered.
    static DynamicLocalizatorInitializer& Instance();
    // Flags of the registered holder (created when needed).
    static bool IsInitialized();
    static bool IsInitializing();
    // Starts the load routine on the registered holder (created when needed).
    static void Initialize();

    // Starts the load routine on this holder (as a task when its object is inactive, where routines cannot run).
    void Initialization();
    // The same load as an awaitable operation: the table taken, or nullptr when it could not be loaded.
    engine::Task<engine::StringTablePtr> InitializeInternalAsync();
    // Loaded: a table has been taken. Initializing: from creation until the first load has finished, and
    // while a load is in flight.
    [[nodiscard]] bool IsInitializedInternal() const { return m_Initialized; }
    [[nodiscard]] bool IsInitializingInternal() const { return !m_FirstLoadDone || m_Pending != nullptr; }

    // The table loaded by the last successful load (outlives the holders).
    [[nodiscard]] static const engine::StringTablePtr& LoadedStringTable() { return m_LoadedStringTable; }
    // Raised after each successful load.
    static engine::Event<> OnDynamicLocalizatorTableInitialized;

    // Loads the table of the now selected locale on the registered holder (created when needed), joining a
    // load of the same locale already in flight; answers the table taken, or nullptr when it could not be loaded.
    static engine::Task<engine::StringTablePtr> ReloadForSelectedLocale();
    // Forgets the class-wide tables of the holders and the localisers, as in a new process.
    static void ForgetLoadedTables();

protected:
    // Each time the holder becomes enabled: registers it when none is, and cancels a pending reset.
    void OnEnable() override;
    // Before the first update: runs the load routine.
    void Start() override;
    // When disabled or before destruction: arms the reset of the registration for the end of the next scene unload.
    void OnDisable() override;

private:
    struct PendingLoad {
        engine::Task<engine::StringTablePtr> task;
        std::string localeCode;
        bool finished = false;
    };

    static engine::Routine LoadRoutine(engine::Ref<DynamicLocalizatorInitializer> self);
    static engine::Task<engine::StringTablePtr> LoadAsync(engine::Ref<DynamicLocalizatorInitializer> self, bool reload);
    // The load in flight for the selected locale, or a new one.
    std::shared_ptr<PendingLoad> StartOrJoinLoad();
    // Takes the load's table once: not when a later locale has been selected meanwhile.
    void FinishLoad(PendingLoad& load);

    static DynamicLocalizatorInitializer* Registered();
    static void ArmReset();
    static void CancelReset();

    bool m_Initialized = false;
    bool m_FirstLoadDone = false;
    std::shared_ptr<PendingLoad> m_Pending;

    static engine::StringTablePtr m_LoadedStringTable;
};

}  // namespace zk
