/*
 * Loads the string table of the selected locale and hands it to the localisers, through one
 * registered component that is created on demand. The routine and the task path share
 * StartOrJoinLoad and FinishLoad, so overlapping callers for one locale wait on a single request
 * whose table is taken once. The registration is class-wide: disabling a holder arms a
 * scene-unload handler that clears it, and a holder enabled while none is registered claims it and
 * disarms that handler. The loaded tables are static and outlast the holders, while the progress
 * flags belong to each holder.
 */
#include "framework/DynamicLocalizatorInitializer.hpp"

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "framework/DynamicLocalizator.hpp"

namespace zk {

namespace {

// The registration and its pending reset, class-wide.
struct Registration {
    engine::Ref<DynamicLocalizatorInitializer> holder;
    bool registered = false;
    bool resetArmed = false;
    // The token means something only on the engine that issued it, so the two are kept together
    // and compared in CancelReset.
    engine::Engine* resetEngine = nullptr;
    engine::EventToken resetToken = 0;
};

// A function-local static is built on first use, so the registration does not depend on the order
// in which static objects of different source files are constructed.
Registration& R() {
    static Registration registration;
    return registration;
}

std::string SelectedCode() {
    auto locale = engine::Localization::SelectedLocale();
    return locale ? locale->code : std::string();
}

}  // namespace

engine::StringTablePtr DynamicLocalizatorInitializer::m_LoadedStringTable;
engine::Event<> DynamicLocalizatorInitializer::OnDynamicLocalizatorTableInitialized;

DynamicLocalizatorInitializer* DynamicLocalizatorInitializer::Registered() {
    if (!R().registered) return nullptr;
    DynamicLocalizatorInitializer* holder = R().holder.Get();
    // A holder destroyed without a scene unload (or about to be) counts as none.
    return holder && !holder->IsDestroying() ? holder : nullptr;
}

DynamicLocalizatorInitializer& DynamicLocalizatorInitializer::Instance() {
    if (DynamicLocalizatorInitializer* holder = Registered()) return *holder;
    engine::GameObject& object = engine::GameObject::Create(kObjectName);
    auto& holder = object.AddComponent<DynamicLocalizatorInitializer>();
    // Registering here as well as in OnEnable means the result does not depend on when OnEnable
    // runs for the new component.
    R().holder = &holder;
    R().registered = true;
    return holder;
}

bool DynamicLocalizatorInitializer::IsInitialized() { return Instance().IsInitializedInternal(); }

bool DynamicLocalizatorInitializer::IsInitializing() { return Instance().IsInitializingInternal(); }

void DynamicLocalizatorInitializer::Initialize() { Instance().Initialization(); }

void DynamicLocalizatorInitializer::Initialization() {
    if (GetGameObject().IsLive() && !IsDestroying())
        StartRoutine(LoadRoutine(this));
    else
        engine::Forget(LoadAsync(this, false));
}

engine::Task<engine::StringTablePtr> DynamicLocalizatorInitializer::InitializeInternalAsync() {
    return LoadAsync(this, false);
}

engine::Task<engine::StringTablePtr> DynamicLocalizatorInitializer::ReloadForSelectedLocale() {
    return LoadAsync(&Instance(), true);
}

// Static with a Ref rather than a member coroutine: the component can be destroyed while the
// routine is suspended, so self is tested again after the wait before any member is touched.
engine::Routine DynamicLocalizatorInitializer::LoadRoutine(engine::Ref<DynamicLocalizatorInitializer> self) {
    if (!self) co_return;
    if (!self->m_Initialized) {
        std::shared_ptr<PendingLoad> load = self->StartOrJoinLoad();
        // A named awaiter: g++ 12 destroys a temporary holding captures twice inside co_await.
        engine::WaitUntil loaded{[load] { return load->task.IsCompleted(); }};
        co_await loaded;
        if (!self) co_return;
        self->FinishLoad(*load);
    }
    // Set after a failed load too: the holder then reports neither initializing nor initialized.
    self->m_FirstLoadDone = true;
}

engine::Task<engine::StringTablePtr> DynamicLocalizatorInitializer::LoadAsync(
    engine::Ref<DynamicLocalizatorInitializer> self, bool reload) {
    if (!self) co_return nullptr;
    // With "en" loaded and "fr" now selected, a plain call skips this block and answers the "en"
    // table; reload enters it and requests "fr".
    if (!self->m_Initialized || reload) {
        std::shared_ptr<PendingLoad> load = self->StartOrJoinLoad();
        engine::StringTablePtr table = co_await load->task;
        if (!self) co_return nullptr;  // the holder went with its scene: nothing is taken
        self->FinishLoad(*load);
    }
    self->m_FirstLoadDone = true;
    co_return self->m_Initialized ? m_LoadedStringTable : nullptr;
}

std::shared_ptr<DynamicLocalizatorInitializer::PendingLoad> DynamicLocalizatorInitializer::StartOrJoinLoad() {
    std::string code = SelectedCode();
    // Joining needs the same locale. If "fr" is selected while "en" is in flight, a new load
    // replaces m_Pending; the "en" load lives on through the pointers its waiters hold, and
    // FinishLoad later declines its table.
    if (m_Pending && !m_Pending->finished && m_Pending->localeCode == code) return m_Pending;
    auto load = std::make_shared<PendingLoad>();
    load->localeCode = code;
    load->task = engine::Localization::GetTableAsync(kUiStringTable, code);
    m_Pending = load;
    return load;
}

void DynamicLocalizatorInitializer::FinishLoad(PendingLoad& load) {
    // Several waiters can share one load; the first to resume takes the table and the rest return
    // here, so the event is raised once per load.
    if (load.finished) return;
    load.finished = true;
    engine::StringTablePtr table = load.task.IsCompletedSuccessfully() ? load.task.Result() : nullptr;
    // An overtaken load must not clear the newer one, which would otherwise no longer be joinable
    // or count as initializing.
    if (m_Pending.get() == &load) m_Pending.reset();  // `load` stays alive: the caller holds it
    // A load overtaken by a later locale choice must not put the older language back.
    if (!table || load.localeCode != SelectedCode()) return;
    m_LoadedStringTable = table;
    DynamicLocalizator::m_LoadedStringTable = table;
    m_Initialized = true;
    // Raised last, so that handlers already see both tables and the initialized flag.
    OnDynamicLocalizatorTableInitialized.Invoke();
}

void DynamicLocalizatorInitializer::ForgetLoadedTables() {
    m_LoadedStringTable.reset();
    DynamicLocalizator::m_LoadedStringTable.reset();
    DynamicLocalizator::m_Initialized = false;
}

void DynamicLocalizatorInitializer::OnEnable() {
    if (Registered()) return;
    R().holder = this;
    R().registered = true;
    CancelReset();
}

// If Initialize ran before this, the second run joins the pending load of the same locale or finds
// the holder initialized and ends.
void DynamicLocalizatorInitializer::Start() { Initialization(); }

void DynamicLocalizatorInitializer::OnDisable() { ArmReset(); }

void DynamicLocalizatorInitializer::ArmReset() {
    Registration& r = R();
    engine::Engine* engine = engine::Engine::TryCurrent();
    // One subscription at a time: a second one would overwrite the token needed to remove the
    // first.
    if (r.resetArmed || !engine) return;
    r.resetArmed = true;
    r.resetEngine = engine;
    // The handler captures nothing and works through R(), so it does not need the holder that
    // armed it to exist still.
    r.resetToken = engine->Scenes().SceneUnloaded.Add([](engine::Scene&) {
        R().holder.Reset();
        R().registered = false;
        CancelReset();
    });
}

void DynamicLocalizatorInitializer::CancelReset() {
    Registration& r = R();
    if (!r.resetArmed) return;
    // The subscription is only touched on the engine it was made on (an engine shut down takes it along).
    if (r.resetEngine && r.resetEngine == engine::Engine::TryCurrent())
        r.resetEngine->Scenes().SceneUnloaded.Remove(r.resetToken);
    // Cleared even when the engine has changed, so that ArmReset can subscribe again on the new
    // one.
    r.resetArmed = false;
    r.resetEngine = nullptr;
    r.resetToken = 0;
}

}  // namespace zk
