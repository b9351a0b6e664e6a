/*
 * Answers asset loads, scene loads and unloads, size queries and downloads with queued jobs that
 * work on one shared state: the catalogue, the script of delays and failures, and the keys on the
 * device. A public call creates an operation state, gives it to a job and returns a handle to it;
 * the job's Tick later succeeds or fails that state. Every job but an unload first waits for the
 * initialisation, which the first request starts. Without a running engine the operation fails at
 * once and no job is queued.
 */
#include "engine/assets/Addressables.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/assets/AssetJobs.hpp"

namespace engine {

namespace {

// Only NotStarted makes an ordinary operation start the initialisation. After Failed, operations
// fail at the gate until InitializeAsync is called again.
enum class InitState { NotStarted, Running, Succeeded, Failed };

class InitJob;

struct System {
    AssetCatalogue catalogue;
    AssetScript script;
    std::set<std::string> downloaded;  // sized keys whose content is on the device
    InitState init = InitState::NotStarted;
    // Text of the last failed initialisation, quoted in the error of each operation that the gate
    // turns away.
    std::string initError;
    // Set while an initialisation is running, so that further InitializeAsync calls join it
    // instead of starting a second one.
    std::shared_ptr<InitJob> initJob;
    std::uint64_t loadsStarted = 0;
};

System& Sys() {
    static System system;
    return system;
}

// An entry without a size has nothing to fetch, so it counts as present without being listed in
// the set.
bool OnDevice(const AssetCatalogue::Entry& entry) {
    return entry.info.size <= 0 || Sys().downloaded.count(entry.key) != 0;
}

// The lookup keeps unknown and unsized keys out of the set; a key dropped by a catalogue change
// during a download is ignored here.
void MarkDownloaded(const std::string& key) {
    const AssetCatalogue::Entry* entry = Sys().catalogue.Find(key);
    if (entry && entry->info.size > 0) Sys().downloaded.insert(key);
}

// Being a template, it stores the exception with its own type, so a handler that rethrows it can
// still tell an InvalidKeyException from a RemoteProviderException.
template <typename E>
std::exception_ptr Error(E error) {
    return std::make_exception_ptr(std::move(error));
}

// True means that the operation has already been failed, and the caller must return without
// queueing a job.
bool NoEngine(detail::OperationStateBase& op) {
    if (Engine::TryCurrent()) return false;
    op.Fail(Error(AssetException("no engine is running")));
    return true;
}

// A job with one operation and the moment it was asked for.
class OperationJob : public detail::AssetJob {
public:
    // The delay counts from the request, not from the end of the initialisation: asked for at
    // frame 10 with a delay of 3 frames, a load held at the gate until frame 20 is due right then.
    explicit OperationJob(std::shared_ptr<detail::OperationStateBase> op)
        : m_Op(std::move(op)), m_StartFrame(detail::AssetJobs::Frame()), m_StartTime(detail::AssetJobs::Now()) {}
    void Abandon() override { m_Op->Abandon(); }
    void Fault(std::exception_ptr error) override { m_Op->Fail(std::move(error)); }

protected:
    // Both parts must have passed, and negative delays count as zero. Asked for at frame 10 and
    // 2.0 seconds, a delay of 3 frames and 0.5 seconds is due from frame 13 on, once the clock
    // also reads 2.5. The small tolerance absorbs rounding in the sum of seconds.
    [[nodiscard]] bool Due(const AssetDelay& delay) const {
        return detail::AssetJobs::Frame() >= m_StartFrame + std::max(0, delay.frames) &&
               detail::AssetJobs::Now() + 1e-9 >= m_StartTime + std::max(0.0, delay.seconds);
    }
    // Fails the operation; the job is over.
    bool Fail(std::exception_ptr error) {
        // The answer is true so that a Tick can fail and finish in one return statement.
        m_Op->Fail(std::move(error));
        return true;
    }

    std::shared_ptr<detail::OperationStateBase> m_Op;
    std::int64_t m_StartFrame;
    double m_StartTime;
};

// One initialisation shared by all who wait for it. It may have no waiters, when a load or another
// operation started it; those jobs watch the shared state through the gate instead.
class InitJob final : public detail::AssetJob {
public:
    InitJob() : m_StartFrame(detail::AssetJobs::Frame()), m_StartTime(detail::AssetJobs::Now()) {}

    void Join(std::shared_ptr<detail::OperationState<bool>> waiter) { m_Waiters.push_back(std::move(waiter)); }

    bool Tick() override {
        const AssetDelay& delay = Sys().script.initDelay;
        if (detail::AssetJobs::Frame() < m_StartFrame + std::max(0, delay.frames) ||
            detail::AssetJobs::Now() + 1e-9 < m_StartTime + std::max(0.0, delay.seconds))
            return false;
        System& sys = Sys();
        // The job leaves the shared state, and the outcome is recorded, before a waiter is
        // answered. An InitializeAsync made in response then sees the result, or starts a new
        // attempt after a failure, instead of joining a job that is over.
        sys.initJob.reset();
        if (auto failure = sys.script.TakeInitFailure()) {
            sys.init = InitState::Failed;
            sys.initError = *failure;
            for (auto& waiter : Waiters())
                waiter->Fail(Error(AssetException("the asset system failed to initialise: " + *failure)));
        } else {
            sys.init = InitState::Succeeded;
            sys.initError.clear();
            Log::Info("[assets] initialised (" + std::to_string(sys.catalogue.Size()) + " keys)");
            for (auto& waiter : Waiters()) waiter->Succeed(true);
        }
        return true;
    }
    void Abandon() override {
        System& sys = Sys();
        // Only the current job may put the state back. NotStarted lets the next operation begin
        // the initialisation again.
        if (sys.initJob.get() == this) {
            sys.initJob.reset();
            sys.init = InitState::NotStarted;
        }
        for (auto& waiter : Waiters()) waiter->Abandon();
    }
    void Fault(std::exception_ptr error) override {
        System& sys = Sys();
        // Tick may have cleared initJob before the error was thrown, so the reset is conditional
        // while the failure is recorded either way.
        if (sys.initJob.get() == this) sys.initJob.reset();
        sys.init = InitState::Failed;
        sys.initError = detail::ErrorText(error);
        for (auto& waiter : Waiters()) waiter->Fail(error);
    }

private:
    // Empties the list before the waiters are answered, so none is answered twice and a Join made
    // meanwhile cannot disturb the caller's loop.
    std::vector<std::shared_ptr<detail::OperationState<bool>>> Waiters() {
        std::vector<std::shared_ptr<detail::OperationState<bool>>> out;
        out.swap(m_Waiters);
        return out;
    }

    std::vector<std::shared_ptr<detail::OperationState<bool>>> m_Waiters;
    std::int64_t m_StartFrame;
    double m_StartTime;
};

// Starts an initialisation when none runs; the running one.
std::shared_ptr<InitJob> StartInit() {
    System& sys = Sys();
    if (sys.initJob) return sys.initJob;
    auto job = std::make_shared<InitJob>();
    // The state changes only once the queue has accepted the job; a refused job leaves it as it
    // was, and a later call can try again.
    if (!detail::AssetJobs::Add(job)) return nullptr;
    sys.initJob = job;
    sys.init = InitState::Running;
    return job;
}

// Wait makes a Tick return false and ask again next time; Failed ends the operation with
// NotInitialised.
enum class Gate { Wait, Ready, Failed };

// Operations wait for the initialisation (starting it when nobody has).
Gate InitGate() {
    System& sys = Sys();
    switch (sys.init) {
        case InitState::Succeeded: return Gate::Ready;
        case InitState::Failed: return Gate::Failed;
        case InitState::Running: return Gate::Wait;
        // Also reached when a running initialisation was abandoned: a job still waiting then
        // starts a new one. Its outcome is read on a later tick.
        case InitState::NotStarted: StartInit(); return Gate::Wait;
    }
    return Gate::Wait;
}

// The argument completes the sentence after "cannot": "load 'hero'" gives "cannot load 'hero': the
// asset system failed to initialise", followed by the stored reason.
std::exception_ptr NotInitialised(const std::string& what) {
    return Error(AssetException("cannot " + what + ": the asset system failed to initialise (" + Sys().initError + ")"));
}

// "atlas[sprite]" -> ("atlas", "sprite").
std::pair<std::string, std::string> SplitSubObject(const std::string& key) {
    // "atlas[sprite]" has 13 characters with the bracket at 5, so the second part starts at 6 and
    // is 13 - 5 - 2 = 6 long. A bracket at position 0 leaves the key whole, and "atlas[]" gives an
    // empty second part, which loads the atlas itself.
    if (key.size() > 2 && key.back() == ']') {
        auto open = key.find('[');
        if (open != std::string::npos && open > 0)
            return {key.substr(0, open), key.substr(open + 1, key.size() - open - 2)};
    }
    return {key, {}};
}

// Does all its work in a single tick once the gate is open and the delay has passed. The checks
// run from key to scripted failure to kind to type, and the first that does not hold decides the
// error.
class LoadJob final : public OperationJob {
public:
    LoadJob(std::string key, bool byReference, const std::type_info& type,
            std::shared_ptr<detail::OperationStateBase> op, detail::AssetDelivery deliver)
        : OperationJob(std::move(op)), m_Key(std::move(key)), m_ByReference(byReference), m_Type(type),
          m_Deliver(std::move(deliver)) {}

    bool Tick() override {
        switch (InitGate()) {
            case Gate::Wait: return false;
            case Gate::Failed: return Fail(NotInitialised("load '" + m_Key + "'"));
            case Gate::Ready: break;
        }
        if (!Due(Sys().script.loadDelay)) return false;
        const std::string requested = detail::TypeName(m_Type);
        const auto [main, sub] = SplitSubObject(m_Key);
        // The reference is judged and looked up by the part before the bracket, so a sprite inside
        // an atlas can be reached by reference too.
        if (m_ByReference && !AssetReference(main).RuntimeKeyIsValid())
            return Fail(Error(InvalidKeyException(m_Key, "the reference's runtime key '" + m_Key + "' is not valid")));
        const AssetCatalogue& catalogue = Sys().catalogue;
        // From here on entry->key is used for failures and download records, so a load by
        // reference and one by key share them.
        const AssetCatalogue::Entry* entry = m_ByReference ? catalogue.FindByGuid(main) : catalogue.Find(main);
        if (!entry)
            return Fail(Error(InvalidKeyException(
                m_Key, std::string("no asset is registered under the ") + (m_ByReference ? "reference '" : "key '") +
                           m_Key + "' (asked for a " + requested + ")")));
        // Comes before the kind and type checks: asking for a failing key with the wrong type
        // reports the download error.
        if (const std::string* error = Sys().script.LoadFailure(entry->key))
            return Fail(Error(RemoteProviderException("cannot download '" + entry->key + "': " + *error,
                                                      RemoteProviderResult{*error, 0, "assets://" + entry->key})));
        if (entry->kind == AssetCatalogue::Kind::Scene)
            return Fail(Error(InvalidKeyException(m_Key, "'" + entry->key + "' is a scene; load it with LoadSceneAsync")));
        std::shared_ptr<void> asset;
        if (!sub.empty()) {
            if (entry->kind != AssetCatalogue::Kind::SpriteAtlas || !entry->atlas)
                return Fail(Error(InvalidKeyException(m_Key, "'" + entry->key + "' is a " + entry->typeName +
                                                                 " and has no sub-object '" + sub + "'")));
            if (m_Type != typeid(Sprite))
                return Fail(Error(InvalidKeyException(m_Key, "'" + m_Key + "' is a sprite, not a " + requested)));
            auto sprite = entry->atlas->GetSprite(sub);
            if (!sprite)
                return Fail(Error(InvalidKeyException(m_Key, "the atlas '" + entry->key + "' has no sprite named '" +
                                                                 sub + "'")));
            asset = std::move(sprite);
        } else {
            // The types must match exactly; asking for a base class of the registered type is
            // refused. This check has to precede delivery, which receives an untyped pointer.
            if (std::type_index(m_Type) != entry->type)
                return Fail(Error(InvalidKeyException(m_Key, "'" + m_Key + "' is a " + entry->typeName + ", not a " +
                                                                 requested)));
            asset = entry->make();
        }
        // Loading counts as downloading, so later size queries leave this key out. It is recorded
        // before delivery, so code that reacts to the asset already finds it on the device.
        MarkDownloaded(entry->key);
        m_Deliver(std::move(asset));
        return true;
    }

private:
    std::string m_Key;
    bool m_ByReference;
    // A reference is enough, because type_info objects live until the program ends.
    const std::type_info& m_Type;
    detail::AssetDelivery m_Deliver;
};

// Works in two phases: until m_Record exists it waits for its turn and starts the load, afterwards
// it follows the scene manager's operation.
class SceneLoadJob final : public OperationJob {
public:
    // The base is initialised first and takes a copy of op, which is why m_Typed can move from it
    // afterwards.
    SceneLoadJob(std::shared_ptr<detail::OperationState<SceneInstance>> op, std::string key, bool byReference,
                 LoadSceneMode mode, bool activateOnLoad, int priority)
        : OperationJob(op), m_Typed(std::move(op)), m_Key(std::move(key)), m_ByReference(byReference), m_Mode(mode),
          m_ActivateOnLoad(activateOnLoad), m_Priority(priority) {}

    bool Tick() override {
        if (!m_Record) {
            switch (InitGate()) {
                case Gate::Wait: return false;
                case Gate::Failed: return Fail(NotInitialised("load the scene '" + m_Key + "'"));
                case Gate::Ready: break;
            }
            if (!Due(Sys().script.loadDelay)) return false;
            // Start has already failed the operation, so the job is finished.
            if (!Start()) return true;
        }
        const std::shared_ptr<AsyncOperation>& operation = m_Record->operation;
        // Capped so that a progress of 1.0 shows as 0.99 until the operation has really succeeded.
        m_Op->SetPercentComplete(std::min(operation->Progress(), 0.99f));
        if (operation->IsDone()) {
            if (operation->Failed())
                return Fail(Error(AssetException("the scene '" + m_Key + "' did not load: " + operation->Error())));
            m_Typed->Succeed(SceneInstance(m_Record));
            return true;
        }
        // With activation held back, 0.9 counts as loaded. The handle succeeds with an instance
        // that is not active yet, and the record keeps the operation for its later activation.
        if (!m_ActivateOnLoad && operation->Progress() >= 0.9f) {
            m_Typed->Succeed(SceneInstance(m_Record));
            return true;
        }
        return false;
    }

private:
    // Hands the scene to the scene manager; false when the operation failed instead.
    bool Start() {
        const AssetCatalogue& catalogue = Sys().catalogue;
        const AssetCatalogue::Entry* entry = m_ByReference ? catalogue.FindByGuid(m_Key) : catalogue.Find(m_Key);
        if (!entry) {
            Fail(Error(InvalidKeyException(m_Key, std::string("no scene is registered under the ") +
                                                      (m_ByReference ? "reference '" : "key '") + m_Key + "'")));
            return false;
        }
        // Kind is checked before the scripted failure here, the opposite of LoadJob: a key that is
        // no scene reports that even when its download would fail.
        if (entry->kind != AssetCatalogue::Kind::Scene) {
            Fail(Error(InvalidKeyException(m_Key, "'" + m_Key + "' is a " + entry->typeName + ", not a scene")));
            return false;
        }
        if (const std::string* error = Sys().script.LoadFailure(entry->key)) {
            Fail(Error(RemoteProviderException("cannot download '" + entry->key + "': " + *error,
                                               RemoteProviderResult{*error, 0, "assets://" + entry->key})));
            return false;
        }
        // The key passed here is what the completion handler below compares with each scene's
        // name.
        auto operation = Engine::Current().Scenes().LoadSceneAsync(entry->key, entry->scene, m_Mode);
        operation->priority = m_Priority;
        operation->SetAllowSceneActivation(m_ActivateOnLoad);
        m_Record = std::make_shared<detail::SceneRecord>();
        m_Record->key = entry->key;
        m_Record->operation = operation;
        // The scene just activated is the newest loaded scene of that name.
        std::weak_ptr<detail::SceneRecord> weak = m_Record;
        // The record holds the operation, so a strong pointer in this handler would tie the two in
        // a cycle and neither would be freed. If the record is gone by then, nobody needs the
        // handle.
        operation->Completed.Add([weak](AsyncOperation& done) {
            auto record = weak.lock();
            if (!record || done.Failed()) return;
            auto scenes = Engine::Current().Scenes().LoadedScenes();
            for (auto it = scenes.rbegin(); it != scenes.rend(); ++it) {
                if ((*it)->Name() == record->key) {
                    record->sceneHandle = (*it)->Handle();
                    record->activated = true;
                    return;
                }
            }
        });
        // Recorded as soon as the load is handed over, not when the scene is ready.
        MarkDownloaded(entry->key);
        return true;
    }

    // The same state as m_Op: the base pointer serves failure and progress, this one carries the
    // typed result.
    std::shared_ptr<detail::OperationState<SceneInstance>> m_Typed;
    std::string m_Key;
    bool m_ByReference;
    LoadSceneMode m_Mode;
    bool m_ActivateOnLoad;
    int m_Priority;
    std::shared_ptr<detail::SceneRecord> m_Record;
};

class SceneUnloadJob final : public OperationJob {
public:
    SceneUnloadJob(std::shared_ptr<detail::OperationState<SceneInstance>> op, SceneInstance instance)
        : OperationJob(op), m_Typed(std::move(op)), m_Instance(std::move(instance)) {
        // The unload begins with the request, not on the first tick; Launch has checked by then
        // that an engine exists. Without a scene m_Operation stays null, which Tick turns into a
        // failure.
        if (Scene* scene = m_Instance.GetScene()) m_Operation = Engine::Current().Scenes().UnloadSceneAsync(*scene);
    }

    bool Tick() override {
        if (!m_Operation) {
            const std::string what = m_Instance.IsValid() ? "the scene '" + m_Instance.Key() + "'" : "an empty scene instance";
            return Fail(Error(AssetException("cannot unload " + what + ": it is not loaded (never activated, or unloaded already)")));
        }
        if (!m_Operation->IsDone()) return false;
        if (m_Operation->Failed())
            return Fail(Error(AssetException("the scene '" + m_Instance.Key() + "' did not unload: " + m_Operation->Error())));
        m_Typed->Succeed(m_Instance);
        return true;
    }

private:
    std::shared_ptr<detail::OperationState<SceneInstance>> m_Typed;
    SceneInstance m_Instance;
    std::shared_ptr<AsyncOperation> m_Operation;
};

std::exception_ptr UnknownLabel(const std::string& label) {
    return Error(InvalidKeyException(label, "no label or key named '" + label + "' is in the catalogue"));
}

// Adds up what a download of the label would still have to fetch.
class SizeJob final : public OperationJob {
public:
    SizeJob(std::shared_ptr<detail::OperationState<std::int64_t>> op, std::string label)
        : OperationJob(op), m_Typed(std::move(op)), m_Label(std::move(label)) {}

    bool Tick() override {
        switch (InitGate()) {
            case Gate::Wait: return false;
            case Gate::Failed: return Fail(NotInitialised("get the download size of '" + m_Label + "'"));
            case Gate::Ready: break;
        }
        if (!Due(Sys().script.sizeQueryDelay)) return false;
        if (auto failure = Sys().script.TakeSizeQueryFailure())
            return Fail(Error(AssetException("cannot get the download size of '" + m_Label + "': " + *failure)));
        auto entries = Sys().catalogue.EntriesOf(m_Label);
        // An unknown label is an error, while a known one with everything on the device succeeds
        // with 0.
        if (entries.empty()) return Fail(UnknownLabel(m_Label));
        std::int64_t bytes = 0;
        // Sizes 100, 250 and 0 with the first already on the device give 250.
        for (const auto* entry : entries)
            if (!OnDevice(*entry)) bytes += entry->info.size;
        m_Typed->Succeed(bytes);
        return true;
    }

private:
    std::shared_ptr<detail::OperationState<std::int64_t>> m_Typed;
    std::string m_Label;
};

// Simulates a transfer: Begin lists the missing keys, then each later frame Step turns the elapsed
// frames and seconds into bytes until the total or the scripted failure point is reached.
class DownloadJob final : public OperationJob {
public:
    DownloadJob(std::shared_ptr<detail::OperationState<bool>> op, std::string label)
        : OperationJob(op), m_Typed(std::move(op)), m_Label(std::move(label)) {}

    bool Tick() override {
        if (!m_Started) {
            switch (InitGate()) {
                case Gate::Wait: return false;
                case Gate::Failed: return Fail(NotInitialised("download '" + m_Label + "'"));
                case Gate::Ready: break;
            }
            return Begin();
        }
        // At most one step per frame, and none in the frame of Begin, since no frames have passed
        // to earn bytes.
        if (detail::AssetJobs::Frame() <= m_LastFrame) return false;
        Step();
        // Tested before success, so a failure set at the last byte wins. The point is clamped to
        // the total: with 300 bytes to fetch and a failure after 500, it strikes at 300.
        if (m_Failure && m_Downloaded >= std::min(m_Total, std::max<std::int64_t>(0, m_Failure->afterBytes)))
            return Fail(FailureError());
        if (m_Downloaded >= m_Total) {
            m_Typed->Succeed(true);
            return true;
        }
        return false;
    }

private:
    struct Item {
        std::string key;
        std::int64_t size;
    };

    // Lists what is missing; true when there is nothing to fetch (done) or the label is unknown.
    bool Begin() {
        auto entries = Sys().catalogue.EntriesOf(m_Label);
        if (entries.empty()) return Fail(UnknownLabel(m_Label));
        for (const auto* entry : entries) {
            // Keys that arrived before an earlier failure are left out, so a new attempt fetches
            // only the rest.
            if (OnDevice(*entry)) continue;
            m_Items.push_back({entry->key, entry->info.size});
            m_Total += entry->info.size;
        }
        m_Op->SetDownloadStatus(m_Total, 0);
        if (m_Total == 0) {
            m_Typed->Succeed(true);
            return true;
        }
        // Asked for only when there is something to fetch; a download that has nothing to do
        // leaves the scripted failure untouched.
        m_Failure = Sys().script.TakeDownloadFailure(m_Label);
        m_Started = true;
        m_LastFrame = detail::AssetJobs::Frame();
        m_LastTime = detail::AssetJobs::Now();
        return false;
    }

    void Step() {
        const AssetScript& script = Sys().script;
        const std::int64_t frame = detail::AssetJobs::Frame();
        const double now = detail::AssetJobs::Now();
        // The two rates add up: 100 bytes per frame and 50 per second over 2 frames and 0.5
        // seconds give 200 + 25 = 225. Negative rates and a clock that went back count as zero.
        double bytes = static_cast<double>(std::max<std::int64_t>(0, script.downloadBytesPerFrame)) *
                           static_cast<double>(frame - m_LastFrame) +
                       std::max(0.0, script.downloadBytesPerSecond) * std::max(0.0, now - m_LastTime);
        // With neither rate set, the whole download arrives in one step.
        if (script.downloadBytesPerFrame <= 0 && script.downloadBytesPerSecond <= 0)
            bytes = static_cast<double>(m_Total);
        m_LastFrame = frame;
        m_LastTime = now;
        // Fractions are kept for the next step, or slow rates would never move: at 0.4 bytes a
        // step the carry goes 0.4, 0.8, 1.2, and the third step yields one byte and keeps 0.2.
        m_Carry += bytes;
        double whole = std::floor(m_Carry);
        m_Carry -= whole;
        // Limited to the total while still a double, because converting a huge value to a 64-bit
        // integer would be undefined.
        std::int64_t target = m_Downloaded + static_cast<std::int64_t>(std::min(whole, static_cast<double>(m_Total)));
        target = std::min(target, m_Total);
        // Holds the count at the failure point. The inner maximum keeps it from moving backwards
        // when that point lies below what has already arrived.
        if (m_Failure) target = std::min(target, std::max(m_Downloaded, m_Failure->afterBytes));
        m_Downloaded = target;
        // Whole keys reach the device as their last byte arrives.
        std::int64_t end = 0;
        // Keys arrive in list order: with sizes 100 and 200 and 150 bytes in, only the first is
        // complete. Marking it again on later steps changes nothing.
        for (const Item& item : m_Items) {
            end += item.size;
            if (end <= m_Downloaded) MarkDownloaded(item.key);
        }
        m_Op->SetDownloadStatus(m_Total, m_Downloaded);
    }

    std::exception_ptr FailureError() const {
        // The key whose bytes were arriving.
        std::string key = m_Items.empty() ? m_Label : m_Items.back().key;
        std::int64_t end = 0;
        for (const Item& item : m_Items) {
            end += item.size;
            // The comparison is strict: with sizes 100 and 200 and exactly 100 bytes in, the
            // second key is named. When everything has arrived, the last key stays.
            if (end > m_Downloaded) {
                key = item.key;
                break;
            }
        }
        if (m_Failure->kind == DownloadFailure::Kind::Other)
            return Error(AssetException("the download of '" + m_Label + "' failed: " + m_Failure->error));
        std::string text = "cannot download '" + key + "' of '" + m_Label + "'";
        if (!m_Failure->error.empty()) text += ": " + m_Failure->error;
        // A code of 0 is left out of the text but still passed on in the result.
        if (m_Failure->responseCode != 0) text += " (response code " + std::to_string(m_Failure->responseCode) + ")";
        return Error(RemoteProviderException(text, RemoteProviderResult{m_Failure->error, m_Failure->responseCode,
                                                                    "assets://" + key}));
    }

    std::shared_ptr<detail::OperationState<bool>> m_Typed;
    std::string m_Label;
    bool m_Started = false;
    std::vector<Item> m_Items;
    std::int64_t m_Total = 0;
    std::int64_t m_Downloaded = 0;
    // The part of a byte left over between steps, at least 0 and below 1.
    double m_Carry = 0;
    std::optional<DownloadFailure> m_Failure;
    std::int64_t m_LastFrame = 0;
    double m_LastTime = 0;
};

// Queues a job for an operation whose handle the caller returns in either case; without an engine
// that handle already holds the error.
template <typename Job, typename State, typename... Args>
void Launch(const std::shared_ptr<State>& op, Args&&... args) {
    if (NoEngine(*op)) return;
    // Ahead of the job, so that a first operation is not a frame later than the next ones.
    if (Sys().init == InitState::NotStarted) StartInit();
    detail::AssetJobs::Add(std::make_shared<Job>(op, std::forward<Args>(args)...));
}

}  // namespace

namespace detail {

void StartAssetLoad(const std::string& key, bool byReference, const std::type_info& type,
                    std::shared_ptr<OperationStateBase> state, AssetDelivery deliver) {
    // Counted before the engine check, so a load that fails at once is included. Scene loads do
    // not pass through here and are not counted.
    ++Sys().loadsStarted;
    if (NoEngine(*state)) return;
    if (Sys().init == InitState::NotStarted) StartInit();
    AssetJobs::Add(std::make_shared<LoadJob>(key, byReference, type, std::move(state), std::move(deliver)));
}

}  // namespace detail

void Addressables::SetCatalogue(AssetCatalogue catalogue) {
    Sys().catalogue = std::move(catalogue);
    // The records belong to the old catalogue; a sized key that appears in both must count as
    // missing again. Jobs that have not looked up their key yet will use the new catalogue.
    Sys().downloaded.clear();
}

const AssetCatalogue& Addressables::Catalogue() { return Sys().catalogue; }

// Jobs read the script while they tick, so a change also affects operations already waiting.
AssetScript& Addressables::Script() { return Sys().script; }

void Addressables::Reset() {
    // Comes first, because an abandoned initialisation writes to the shared state; the lines below
    // then clear whatever the jobs left.
    detail::AssetJobs::AbandonAll();
    System& sys = Sys();
    sys.catalogue = AssetCatalogue();
    sys.script = AssetScript();
    sys.downloaded.clear();
    sys.init = InitState::NotStarted;
    sys.initError.clear();
    sys.initJob.reset();
    sys.loadsStarted = 0;
}

AsyncOperationHandle<bool> Addressables::InitializeAsync() {
    auto op = std::make_shared<detail::OperationState<bool>>("InitializeAsync");
    if (NoEngine(*op)) return AsyncOperationHandle<bool>(op);
    // A finished initialisation answers at once. Otherwise the call joins the running one or
    // starts it, which after a failure means a new attempt.
    if (Sys().init == InitState::Succeeded) {
        op->Succeed(true);
    } else if (auto job = StartInit()) {
        job->Join(op);
    }
    return AsyncOperationHandle<bool>(op);
}

bool Addressables::IsInitialized() { return Sys().init == InitState::Succeeded; }

AsyncOperationHandle<SceneInstance> Addressables::LoadSceneAsync(const std::string& key, LoadSceneMode mode,
                                                                 bool activateOnLoad, int priority) {
    auto op = std::make_shared<detail::OperationState<SceneInstance>>("LoadSceneAsync('" + key + "')");
    Launch<SceneLoadJob>(op, key, false, mode, activateOnLoad, priority);
    return AsyncOperationHandle<SceneInstance>(op);
}

AsyncOperationHandle<SceneInstance> Addressables::LoadSceneAsync(const AssetReference& reference, LoadSceneMode mode,
                                                                 bool activateOnLoad, int priority) {
    // The reference's key is looked up by GUID; the true passed to the job below selects that.
    const std::string key = reference.RuntimeKey();
    auto op = std::make_shared<detail::OperationState<SceneInstance>>("LoadSceneAsync(reference '" + key + "')");
    Launch<SceneLoadJob>(op, key, true, mode, activateOnLoad, priority);
    return AsyncOperationHandle<SceneInstance>(op);
}

AsyncOperationHandle<SceneInstance> Addressables::UnloadSceneAsync(const SceneInstance& scene) {
    auto op = std::make_shared<detail::OperationState<SceneInstance>>("UnloadSceneAsync('" + scene.Key() + "')");
    Launch<SceneUnloadJob>(op, scene);
    return AsyncOperationHandle<SceneInstance>(op);
}

AsyncOperationHandle<std::int64_t> Addressables::GetDownloadSizeAsync(const std::string& label) {
    auto op = std::make_shared<detail::OperationState<std::int64_t>>("GetDownloadSizeAsync('" + label + "')");
    Launch<SizeJob>(op, label);
    return AsyncOperationHandle<std::int64_t>(op);
}

AsyncOperationHandle<bool> Addressables::DownloadDependenciesAsync(const std::string& label, bool autoReleaseHandle) {
    auto op = std::make_shared<detail::OperationState<bool>>("DownloadDependenciesAsync('" + label + "')");
    // Set before the launch, so that an operation that fails right there already carries the
    // setting.
    op->SetAutoRelease(autoReleaseHandle);
    Launch<DownloadJob>(op, label);
    return AsyncOperationHandle<bool>(op);
}

// Takes a single key, not a label: an unknown one gives false, a registered one without a size
// gives true.
bool Addressables::IsDownloaded(const std::string& key) {
    const AssetCatalogue::Entry* entry = Sys().catalogue.Find(key);
    return entry && OnDevice(*entry);
}

void Addressables::SetDownloaded(const std::string& labelOrKey, bool downloaded) {
    auto entries = Sys().catalogue.EntriesOf(labelOrKey);
    if (entries.empty()) {
        Log::Error("[assets] SetDownloaded: no label or key named '" + labelOrKey + "' is in the catalogue");
        return;
    }
    for (const auto* entry : entries) {
        // Unsized entries count as present in any case, so they are kept out of the set and
        // marking them as missing has no effect.
        if (entry->info.size <= 0) continue;
        if (downloaded) Sys().downloaded.insert(entry->key);
        else Sys().downloaded.erase(entry->key);
    }
}

std::uint64_t Addressables::LoadsStarted() { return Sys().loadsStarted; }

std::size_t Addressables::OperationsInFlight() { return detail::AssetJobs::Count(); }

}  // namespace engine
